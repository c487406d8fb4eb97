// ombrolex-publish: the publisher's side of the online update.
//
//   keygen KEYFILE                      new signing key pair: the secret key
//                                       into KEYFILE (owner-only), the public
//                                       key printed for OMBROLEX_UPDATE_PUBLIC_KEY
//   package RELEASEDIR ZIP [--program NAME]
//                                       update.zip from the release folder with
//                                       its update.ini (NAME listed first)
//   sign KEYFILE ZIP VERSION            ZIP.sig for that version, which must be
//                                       newer than the last one signed with the
//                                       key (kept in KEYFILE.last-version)
//   response VERSION ZIPURL [NOTE...]   the text the update endpoint answers
#include "OmbrolexError.h"
#include "UpdateCheckResponse.h"
#include "UpdateSignature.h"
#include "UserOwnFiles.h"
#include "ZipArchiveWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

namespace {

// Printed to stderr whenever main matches none of the command forms.
const char Usage[] =
    "usage:\n"
    "  ombrolex-publish keygen KEYFILE\n"
    "  ombrolex-publish package RELEASEDIR ZIP [--program NAME]\n"
    "  ombrolex-publish sign KEYFILE ZIP VERSION\n"
    "  ombrolex-publish response VERSION ZIPURL [NOTE...]\n";

// QSaveFile writes to a temporary file and replaces path only on commit, so any failure throws and
// leaves an earlier file at path as it was.
void save(const QString &path, const QByteArray &bytes, QFileDevice::Permissions permissions = {})
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw OmbrolexError(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    // An empty permission set skips this step; otherwise the bytes are written only after the
    // owner-only permissions are in place.
    if (permissions && !file.setPermissions(permissions))
        throw OmbrolexError(QStringLiteral("cannot restrict %1: %2").arg(path, file.errorString()));
    // A short write and a failed commit both throw, and the uncommitted temporary file is
    // discarded.
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw OmbrolexError(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
}

// Refuses an existing key file, since installed programs hold the old public key and would reject
// packages signed with a new one.
int keygen(const QString &keyFile)
{
    if (QFileInfo::exists(keyFile))
        throw OmbrolexError(QStringLiteral("%1 exists already; a new key would orphan every installed program").arg(keyFile));
    const TUpdateKeyPair pair = GenerateUpdateKeyPair();
    // The secret key is stored as hex with a trailing newline; sign() trims it off again when
    // reading.
    save(keyFile, pair.secretKeyHex + '\n', QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The public key goes only to stdout, never to a file.
    std::printf("%s\n", pair.publicKeyHex.constData());
    return 0;
}

int package(const QString &releaseDir, const QString &zipPath, const QString &program)
{
    if (!QFileInfo(releaseDir).isDir())
        throw OmbrolexError(QStringLiteral("%1 is not a folder").arg(releaseDir));
    QList<TZipEntrySource> entries = FolderZipEntries(releaseDir, zipPath);
    // An update that carried them would overwrite every user's own.
    for (const TZipEntrySource &entry : entries) {
        if (IsUserOwnFile(entry.name))
            throw OmbrolexError(QStringLiteral("%1 holds %2, a file of the user's own; remove it from the release folder")
                                    .arg(releaseDir, entry.name));
    }
    // Compared case-insensitively, so an UPDATE.INI in the folder is dropped as well; the list
    // written below takes its place.
    entries.removeIf([](const TZipEntrySource &entry) { return entry.name.compare(u"update.ini", Qt::CaseInsensitive) == 0; });
    // The match is exact and case-sensitive against the entry name, so a program in a subfolder
    // must be given with its '/' path.
    if (!program.isEmpty()) {
        const auto found = std::find_if(entries.begin(), entries.end(),
                                        [&](const TZipEntrySource &entry) { return entry.name == program; });
        if (found == entries.end())
            throw OmbrolexError(QStringLiteral("%1 holds no %2").arg(releaseDir, program));
        const TZipEntrySource first = *found;
        entries.erase(found);
        // Moving rather than copying keeps each name in the list once.
        entries.prepend(first);
    }

    QString list;
    for (const TZipEntrySource &entry : entries)
        list += QString(entry.name).replace(u'/', u'\\') + QStringLiteral("\r\n");
    list += QStringLiteral("update.ini\r\n");
    QStringEncoder encoder("GBK");
    const QByteArray listBytes = encoder.encode(list);
    QStringDecoder decoder("GBK");
    // Both checks are needed: the encoder flags characters GBK lacks, and decoding back must give
    // the same text, so no list is written whose names differ from the zip entries.
    if (encoder.hasError() || decoder.decode(listBytes) != list)
        throw OmbrolexError(QStringLiteral("a file name cannot be written in GBK; rename it"));

    // The scratch folder and its update.ini are removed when scratch goes out of scope, after
    // WriteZipArchive has read them.
    QTemporaryDir scratch;
    const QString listPath = QDir(scratch.path()).filePath(QStringLiteral("update.ini"));
    save(listPath, listBytes);
    entries.append({QStringLiteral("update.ini"), listPath});
    WriteZipArchive(zipPath, entries);
    // The count leaves out the appended update.ini, e.g. 12 entries print "11 files and
    // update.ini".
    std::printf("%s: %lld files and update.ini\n", qPrintable(zipPath), static_cast<long long>(entries.size() - 1));
    return 0;
}

// The version last signed with a key, kept beside it: the installed programs
// refuse a version that is not newer than theirs, so signing one would only
// help an attacker replay an old package, and a slip such as 1.9 after 1.10
// (smaller as a number) would strand every user.
QString lastVersionPath(const QString &keyFile)
{
    // For example "publisher.key" gives "publisher.key.last-version".
    return keyFile + QStringLiteral(".last-version");
}

// The version is parsed before the record is looked at, so a malformed version fails even on the
// first signing; with no record yet, any parseable version passes.
void checkNewerThanLastSigned(const QString &keyFile, const QString &version)
{
    double number = 0;
    if (!ParseVersionNumber(version, &number))
        throw OmbrolexError(QStringLiteral("%1 is no version number (a decimal number such as 1.11)").arg(version));
    QFile record(lastVersionPath(keyFile));
    if (!record.exists())
        return;
    if (!record.open(QIODevice::ReadOnly))
        throw OmbrolexError(QStringLiteral("cannot read %1: %2").arg(record.fileName(), record.errorString()));
    const QString last = QString::fromUtf8(record.readAll()).trimmed();
    double lastNumber = 0;
    if (!ParseVersionNumber(last, &lastNumber))
        throw OmbrolexError(QStringLiteral("%1 holds no version number; mend it by hand").arg(record.fileName()));
    // Written as a negated greater-than so an equal version is refused too; 1.9 against a recorded
    // 1.10 passes, because 1.10 reads as 1.1.
    if (!(number > lastNumber))
        throw OmbrolexError(QStringLiteral("version %1 is not newer than %2, the last version signed with this key; "
                                           "versions compare as decimal numbers (1.9 > 1.10), see docs/publishing.md")
                                .arg(version, last));
}

int sign(const QString &keyFile, const QString &zipPath, const QString &version)
{
    // The check runs before the key is read or anything is written, so a refused version leaves
    // both the .sig and the record unchanged.
    checkNewerThanLastSigned(keyFile, version);
    QFile key(keyFile);
    if (!key.open(QIODevice::ReadOnly))
        throw OmbrolexError(QStringLiteral("cannot read %1: %2").arg(keyFile, key.errorString()));
    // trimmed() strips the newline that keygen appended to the hex key.
    const TUpdateSignature signature = SignUpdatePackage(zipPath, version, key.readAll().trimmed());
    save(zipPath + QStringLiteral(".sig"), signature.toText());
    // The record changes only after the .sig is committed; if that save throws, the old version
    // stays recorded.
    save(lastVersionPath(keyFile), version.toUtf8() + '\n');
    std::printf("%s.sig: version %s, sha256 %s\n", qPrintable(zipPath), qPrintable(version),
                signature.sha256Hex.constData());
    return 0;
}

// Items without |, ", CR, LF or @@@@ pass unchanged; others are wrapped in double quotes with
// inner quotes doubled, e.g. a|b becomes "a|b". @@@@ is refused even inside quotes, since
// response() uses it to end the text.
QString quotedItem(const QString &item)
{
    if (!item.contains(u'|') && !item.contains(u'"') && !item.contains(u'\r') && !item.contains(u'\n')
        && !item.contains(QStringLiteral("@@@@")))
        return item;
    if (item.contains(QStringLiteral("@@@@")))
        throw OmbrolexError(QStringLiteral("an item cannot hold @@@@"));
    return u'"' + QString(item).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

int response(const QStringList &items)
{
    QStringList quoted;
    for (const QString &item : items)
        quoted << quotedItem(item);
    // Items are joined by |, then @@@@ ends the text, e.g. VERSION 1.2, a URL and one note print
    // as 1.2|URL|note@@@@.
    QTextStream(stdout) << quoted.join(u'|') << "@@@@" << Qt::endl;
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // mid(1) drops the program name; value(0) yields an empty command when no argument is given,
    // which matches no form.
    const QStringList arguments = app.arguments().mid(1);
    const QString command = arguments.value(0);
    // Each form is chosen by command and exact argument count; anything else, such as package with
    // a flag other than --program, falls through to the usage text and exit code 2.
    try {
        if (command == u"keygen" && arguments.size() == 2)
            return keygen(arguments.at(1));
        if (command == u"package" && arguments.size() == 3)
            return package(arguments.at(1), arguments.at(2), {});
        if (command == u"package" && arguments.size() == 5 && arguments.at(3) == u"--program")
            return package(arguments.at(1), arguments.at(2), arguments.at(4));
        if (command == u"sign" && arguments.size() == 4)
            return sign(arguments.at(1), arguments.at(2), arguments.at(3));
        // VERSION and ZIPURL are required; any further arguments become notes.
        if (command == u"response" && arguments.size() >= 3)
            return response(arguments.mid(1));
    } catch (const OmbrolexError &error) {
        std::fprintf(stderr, "ombrolex-publish: %s\n", error.what());
        return 1;
    }
    std::fputs(Usage, stderr);
    return 2;
}
