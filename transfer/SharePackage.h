// The share package: "信息.txt", the attachment copies and the ZIP built from
// them in the share folder, and the whole share procedure that sends it.
//
// The info file is GBK text with CR LF after every line: the contact phone,
// the message, the source, then the lines of the custom formula file the
// request carries unchanged: the shared formula's line alone (SharedFormulaLines),
// never the user's other formulas. Attachments that exist are copied under their own names (a
// later one of the same name wins); missing ones are left out silently. The
// package is named after the contact phone and holds the files the share
// wrote, nothing else of the share folder. ShareFormula runs the
// procedure and returns the server's reply; the share folder is gone
// afterwards whether it succeeded or not.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

struct TShareRequest
{
    QString contactPhone;
    QString message;            // the editor's EditMemo text, as typed
    QString source;             // the editor's EditFormulaSourth text, as typed
    QStringList attachments;    // full paths, in list order
    QStringList customFormulaLines;
};

// The line of the custom file that stores formula id (the last one, as the
// file reads), as the one line a share sends. Throws OmbrolexError when the
// file holds no line of that id.
QStringList SharedFormulaLines(const QStringList &customLines, const QString &id);

// The attachments as the package holds them: existing files only, a later
// one of the same name in place of an earlier one, and one named like the
// info file or the package itself sent as "附件_<name>" so it neither
// replaces the one nor is lost beside the other.
struct TShareAttachment
{
    QString source; // full path
    QString name;   // in the package
};
QList<TShareAttachment> ShareAttachments(const TShareRequest &request);

// What the user is asked before anything is sent: the formula's line, the
// phone number when there is one, the message, the source and each
// attachment that will go with its size.
QString ShareConfirmationText(const TShareRequest &request);

// The info file's bytes.
QByteArray ShareInfoFileBytes(const TShareRequest &request);

// The package's file name: the contact phone + ".zip". Characters a file
// name cannot hold become "_", so the package always stays in the folder.
QString SharePackageFileName(const QString &contactPhone);

// Steps 2 to 4 in an existing, empty share folder; returns the package path.
// The package holds exactly the info file and the attachment copies this
// wrote, whatever else lies in the folder; a link is never followed.
// Throws OmbrolexError.
QString BuildSharePackage(const TShareRequest &request, const QString &shareFolder);

// The whole share: folder made anew in tempFolder, package built, uploaded
// to url, folder removed. Returns the reply text; throws OmbrolexError.
QString ShareFormula(const TShareRequest &request, const QString &url, const QString &tempFolder,
                     int transferTimeoutMs);
