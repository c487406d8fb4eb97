// What the update endpoint answers, read into a newest-version offer.
//
// The body is cut at "@@@@", its CR LF pairs become "|" and the rest is read
// as "|"-delimited items (a leading double quote starts a quoted item):
// version, package address, then one change note per item. Versions compare
// as decimal numbers, so "1.100" equals "1.10" and "1.2" is newer.
#pragma once

#include <QString>
#include <QStringList>

struct TUpdateOffer
{
    QString versionText;  // item 0, trimmed
    double version = 0;
    QString downZipUrl;   // item 1, trimmed (ini_DownZipURL)
    QStringList notes;    // items 2 onward, as they stand

    // The notes as the memo shows them: each followed by CR LF.
    QString whatNewText() const;
};

// The items of a delimited text the way the check reads them.
QStringList SplitDelimitedItems(const QString &text);

// Throws OmbrolexError when the body has no "@@@@", fewer than two items
// before it, or a version item that is not a number.
TUpdateOffer ParseUpdateCheckResponse(const QByteArray &body);

// A decimal version number with "." as the point; false when the text is
// not one.
bool ParseVersionNumber(const QString &text, double *value);

// Whether the offered version is newer than the running one, as numbers.
bool IsNewerVersion(double offered, const QString &runningVersion);
