/*
 * Builds and sends a formula share. The request's text goes into a GBK info file, attachments are
 * copied beside it under names that cannot clash with it or the package, and all are zipped into a
 * package named after the contact phone. ShareFormula runs these steps in a temporary share
 * folder, uploads the package and removes the folder. ShareConfirmationText lists the same lines
 * and attachments for the user.
 */
#include "SharePackage.h"

#include "OmbrolexError.h"
#include "FormulaUpload.h"
#include "ShareFolder.h"
#include "ZipArchiveWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSet>
#include <QStringEncoder>

namespace {

const QString InfoFileName = QStringLiteral("信息.txt");

} // namespace

QByteArray ShareInfoFileBytes(const TShareRequest &request)
{
    // Three key=value lines with CRLF endings, then each formula line as it is.
    QString text = QStringLiteral("手机=") + request.contactPhone + QStringLiteral("\r\n")
                   + QStringLiteral("留言=") + request.message + QStringLiteral("\r\n")
                   + QStringLiteral("出处=") + request.source + QStringLiteral("\r\n");
    for (const QString &line : request.customFormulaLines)
        text += line + QStringLiteral("\r\n");
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}

QStringList SharedFormulaLines(const QStringList &customLines, const QString &id)
{
    const QString wanted = id.trimmed();
    // Searched from the end, so with two lines for id 12 the later one is sent; an empty id never
    // matches and ends in the exception.
    for (auto it = customLines.crbegin(); it != customLines.crend(); ++it) {
        // The id is the text before the first '|', trimmed.
        if (!wanted.isEmpty() && it->section(u'|', 0, 0).trimmed() == wanted)
            return {*it};
    }
    throw OmbrolexError(QStringLiteral("要分享的公式 %1 不在自定义公式文件中，没有发送").arg(wanted));
}

namespace {

QString sizeText(qint64 bytes)
{
    if (bytes < 1024)
        return QStringLiteral("%1 字节").arg(bytes);
    if (bytes < 1024 * 1024)
        return QStringLiteral("%1 KB").arg(double(bytes) / 1024, 0, 'f', 1);
    return QStringLiteral("%1 MB").arg(double(bytes) / (1024 * 1024), 0, 'f', 1);
}

} // namespace

QList<TShareAttachment> ShareAttachments(const TShareRequest &request)
{
    QList<TShareAttachment> attachments;
    QHash<QString, qsizetype> byName;
    for (const QString &path : request.attachments) {
        const QFileInfo file(path);
        // Paths that are not regular files, missing ones included, are left out without notice.
        if (!file.isFile())
            continue;
        // A later path with the same file name replaces the earlier one's source but keeps its
        // place, leaving one entry per file name.
        const qsizetype at = byName.value(file.fileName(), -1);
        if (at >= 0) {
            attachments[at].source = path;
            continue;
        }
        byName.insert(file.fileName(), attachments.size());
        attachments.append({path, file.fileName()});
    }
    // Letter case aside, as the receiving Windows sees names.
    QSet<QString> taken = {InfoFileName.toCaseFolded(), SharePackageFileName(request.contactPhone).toCaseFolded()};
    for (const TShareAttachment &attachment : std::as_const(attachments))
        taken.insert(attachment.name.toCaseFolded());
    // Only attachments named like the info file or the package are renamed. The prefix is added
    // until the name is free: 信息.txt becomes 附件_信息.txt, or 附件_附件_信息.txt when that name was
    // attached too.
    for (TShareAttachment &attachment : attachments) {
        const QString folded = attachment.name.toCaseFolded();
        if (folded != InfoFileName.toCaseFolded()
            && folded != SharePackageFileName(request.contactPhone).toCaseFolded())
            continue;
        QString renamed = attachment.name;
        do
            renamed = QStringLiteral("附件_") + renamed;
        while (taken.contains(renamed.toCaseFolded()));
        taken.insert(renamed.toCaseFolded());
        attachment.name = renamed;
    }
    return attachments;
}

QString ShareConfirmationText(const TShareRequest &request)
{
    QString text = QStringLiteral("分享将把以下内容发送给发布者：\n\n");
    for (const QString &line : request.customFormulaLines)
        text += QStringLiteral("公式：%1\n").arg(line);
    // An empty phone is left out; message and source always appear.
    if (!request.contactPhone.isEmpty())
        text += QStringLiteral("手机：%1\n").arg(request.contactPhone);
    text += QStringLiteral("留言：%1\n").arg(request.message);
    text += QStringLiteral("出处：%1\n").arg(request.source);

    // Computed by the same ShareAttachments that BuildSharePackage calls, with sizes read from the
    // source files now.
    const QList<TShareAttachment> attachments = ShareAttachments(request);
    if (attachments.isEmpty())
        text += QStringLiteral("附件：无\n");
    for (const TShareAttachment &attachment : attachments)
        text += QStringLiteral("附件：%1（%2）\n").arg(attachment.name, sizeText(QFileInfo(attachment.source).size()));
    text += QStringLiteral("\n自定义公式文件中的其他公式不会发送。确定发送吗？");
    return text;
}

QString SharePackageFileName(const QString &contactPhone)
{
    QString name = contactPhone;
    for (QChar &c : name) {
        // Control characters and those Windows forbids in names become '_', so "138:00" gives
        // "138_00.zip".
        if (c.unicode() < 0x20 || QStringLiteral("\\/:*?\"<>|").contains(c))
            c = u'_';
    }
    if (name == u"." || name == u"..")
        name = QString(name.size(), u'_');
    return name + QStringLiteral(".zip");
}

QString BuildSharePackage(const TShareRequest &request, const QString &shareFolder)
{
    const QDir folder(shareFolder);
    const QString infoPath = folder.filePath(InfoFileName);
    QSaveFile info(infoPath);
    const QByteArray bytes = ShareInfoFileBytes(request);
    // Unbuffered, so that a full disk fails the write rather than the commit.
    if (!info.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || info.write(bytes) != bytes.size()
        || !info.commit())
        throw OmbrolexError(QStringLiteral("分享信息文件“%1”无法写入：%2")
                                .arg(QDir::toNativeSeparators(infoPath), info.errorString()));

    QList<TZipEntrySource> entries = {{InfoFileName, infoPath}};
    for (const TShareAttachment &attachment : ShareAttachments(request)) {
        const QString copy = folder.filePath(attachment.name);
        // QFile::copy does not overwrite, so any file of that name is removed first.
        QFile::remove(copy);
        if (!QFile::copy(attachment.source, copy))
            throw OmbrolexError(QStringLiteral("附件“%1”无法复制到分享文件夹，没有发送")
                                    .arg(QDir::toNativeSeparators(attachment.source)));
        entries.append({attachment.name, copy});
    }
    // Only what was written here, and nothing that became a link meanwhile.
    for (const TZipEntrySource &entry : std::as_const(entries)) {
        const QFileInfo written(entry.filePath);
        // isSymLink is checked because QFileInfo::isFile follows links.
        if (written.isSymLink() || !written.isFile())
            throw OmbrolexError(QStringLiteral("分享文件夹中的“%1”被换成了链接或其他东西，没有发送").arg(entry.name));
    }

    const QString packagePath = folder.filePath(SharePackageFileName(request.contactPhone));
    WriteZipArchive(packagePath, entries);
    return packagePath;
}

QString ShareFormula(const TShareRequest &request, const QString &url, const QString &tempFolder,
                     int transferTimeoutMs)
{
    // If building or uploading throws, the TShareFolder destructor removes the folder; remove here
    // reports a failure after success.
    TShareFolder folder(tempFolder);
    const QString packagePath = BuildSharePackage(request, folder.path());
    const QString reply = UploadSharedFormula(packagePath, url, transferTimeoutMs);
    folder.remove();
    return reply;
}
