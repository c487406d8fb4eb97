#include "SharePackage.h"

#include "OmbrolexError.h"
#include "FormulaUpload.h"
#include "ShareFolder.h"
#include "ZipArchiveWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringEncoder>

namespace {

const QString InfoFileName = QStringLiteral("信息.txt");

} // namespace

QByteArray ShareInfoFileBytes(const TShareRequest &request)
{
    QString text = QStringLiteral("手机=") + request.contactPhone + QStringLiteral("\r\n")
                   + QStringLiteral("留言=") + request.message + QStringLiteral("\r\n")
                   + QStringLiteral("出处=") + request.source + QStringLiteral("\r\n");
    for (const QString &line : request.customFormulaLines)
        text += line + QStringLiteral("\r\n");
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}

QString SharePackageFileName(const QString &contactPhone)
{
    QString name = contactPhone;
    for (QChar &c : name) {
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

    for (const QString &attachment : request.attachments) {
        const QFileInfo source(attachment);
        if (!source.isFile())
            continue;
        const QString copy = folder.filePath(source.fileName());
        QFile::remove(copy);
        QFile::copy(attachment, copy);
    }

    const QString packagePath = folder.filePath(SharePackageFileName(request.contactPhone));
    const QList<TZipEntrySource> entries = FolderZipEntries(shareFolder, packagePath);
    WriteZipArchive(packagePath, entries);
    return packagePath;
}

QString ShareFormula(const TShareRequest &request, const QString &url, const QString &tempFolder,
                     int transferTimeoutMs)
{
    TShareFolder folder(tempFolder);
    const QString packagePath = BuildSharePackage(request, folder.path());
    const QString reply = UploadSharedFormula(packagePath, url, transferTimeoutMs);
    folder.remove();
    return reply;
}
