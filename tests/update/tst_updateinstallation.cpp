// Installing signed update packages into a temporary program folder, and
// refusing bad ones with the folder left byte for byte as it was.
#include "OmbrolexError.h"
#include "support/FileBytes.h"
#include "support/FolderDigests.h"
#include "InstalledFiles.h"
#include "UpdateBatch.h"
#include "UpdateDownload.h"
#include "UpdateLock.h"
#include "UpdateInstallation.h"
#include "UpdateSignature.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <optional>

#include <zip.h>

namespace {

// One file for writePackage: its name, its bytes and the Unix mode stored in the archive.
struct PackageEntry
{
    QString name;
    QByteArray bytes;
    // Octal Unix mode: 0100644 is a regular file readable by everyone, 0100755 makes it
    // executable, and the tests use 0120777 for a symbolic link.
    quint32 unixMode = 0100644;
    bool gbkName = false; // as a Chinese Windows zipper stores it: GBK, no UTF-8 flag
};

// Written entry by entry with libzip, so that names a packer would refuse
// ("../x", "/x", links) can be made.
void writePackage(const QString &path, const QList<PackageEntry> &entries)
{
    int error = 0;
    // ZIP_TRUNCATE starts a fresh archive even when a package already lies at this path.
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    // QVERIFY returns from this function when it fails, so no entry is added to a null archive.
    QVERIFY(archive);
    for (const PackageEntry &entry : entries) {
        // The source points at entry.bytes without copying it (freep 0); libzip reads the bytes
        // only at zip_close, while the caller's list is still alive.
        zip_source_t *source = zip_source_buffer(archive, entry.bytes.constData(), zip_uint64_t(entry.bytes.size()), 0);
        const zip_int64_t index =
            entry.gbkName ? zip_file_add(archive, gbk(entry.name).constData(), source, ZIP_FL_ENC_CP437)
                          : zip_file_add(archive, entry.name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        QVERIFY2(index >= 0, zip_strerror(archive));
        // The Unix mode goes into the high 16 bits of the external attributes, tagged as coming
        // from Unix.
        zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, entry.unixMode << 16);
    }
    // zip_close is where the archive is actually written.
    QVERIFY2(zip_close(archive) == 0, zip_strerror(archive));
}

// The file list of the running 1.10 as its update.ini holds it, with backslash separators.
const QStringList OldList = {QStringLiteral("Ombrolex"), QStringLiteral("ombrolex-calc"),
                             QStringLiteral("软件说明书.pdf"), QStringLiteral("res\\北京.jpg"),
                             QStringLiteral("旧文件.txt"), QStringLiteral("update.ini")};

// The update.ini of 1.11: it drops 旧文件.txt, adds res\重庆.jpg and has an empty line, which
// installation tolerates.
const QString NewList = QStringLiteral("Ombrolex\r\nombrolex-calc\r\n软件说明书.pdf\r\nres\\北京.jpg\r\n"
                                       "res\\重庆.jpg\r\n\r\nupdate.ini\r\n");

// A package that installs cleanly; refusesPackages edits it by position, where index 4 is
// res/重庆.jpg and the last entry is update.ini.
QList<PackageEntry> goodEntries()
{
    return {{QStringLiteral("Ombrolex"), "new program", 0100755},
            {QStringLiteral("ombrolex-calc"), "new calc", 0100755},
            {QStringLiteral("软件说明书.pdf"), "new manual"},
            {QStringLiteral("res/北京.jpg"), "new beijing"},
            {QStringLiteral("res/重庆.jpg"), "new chongqing"},
            {QStringLiteral("update.ini"), gbk(NewList)}};
}

// The running version 1.10 as it lies in its folder, with the user's own
// picture and formula file beside it.
class ProgramFolder
{
public:
    // Lays out 1.10 with files in and out of its list, a user picture and the custom formula file,
    // and makes a fresh key pair.
    ProgramFolder()
    {
        putFile(path(QStringLiteral("Ombrolex")), "old program");
        putFile(path(QStringLiteral("ombrolex-calc")), "old calc");
        putFile(path(QStringLiteral("软件说明书.pdf")), "old manual");
        putFile(path(QStringLiteral("res/北京.jpg")), "old beijing");
        putFile(path(QStringLiteral("res/我的.jpg")), "the user's own picture");
        putFile(path(QStringLiteral("旧文件.txt")), "dropped by the new version");
        // The user's custom formula file, named in no list; the tests require it to survive every
        // update byte for byte.
        putFile(path(QStringLiteral("自定义暴雨强度公式.txt")), gbk(QStringLiteral("50001|北京|北京|1|1|1|0|1|1\r\n")));
        // The old update.ini is written as GBK with CRLF between names and no final line end.
        putFile(path(QStringLiteral("update.ini")), gbk(OldList.join(QStringLiteral("\r\n"))));
        // A new key pair for each folder, so a signature made with another pair never verifies
        // against this folder's public key.
        keys = GenerateUpdateKeyPair();
    }

    QString path(const QString &relative) const { return QDir(m_dir.path()).filePath(relative); }
    // The folder path with a trailing slash, the form folderDigests and TUpdateInstallation are
    // given.
    QString appDir() const { return m_dir.path() + u'/'; }

    // Builds the installer from the folder, its main program and the file list the running version
    // claims, verifying with this folder's public key; tests pass other lists to model other
    // running versions.
    TUpdateInstallation installation(const QStringList &oldList = OldList) const
    {
        TUpdateInstallation installation({appDir(), path(QStringLiteral("Ombrolex")), oldList}, keys.publicKeyHex);
        return installation;
    }

    // Writes update/update.zip and, unless sign is false, the detached signature update.zip.sig; a
    // non-empty secretKey signs with someone else's key.
    void placePackage(const QList<PackageEntry> &entries, const QString &signedVersion, bool sign = true,
                      const QByteArray &secretKey = {})
    {
        const QString package = path(QStringLiteral("update/update.zip"));
        QDir().mkpath(QFileInfo(package).absolutePath());
        writePackage(package, entries);
        if (!sign)
            return;
        const TUpdateSignature signature =
            SignUpdatePackage(package, signedVersion, secretKey.isEmpty() ? keys.secretKeyHex : secretKey);
        putFile(package + QStringLiteral(".sig"), signature.toText());
    }

    TUpdateKeyPair keys;

private:
    QTemporaryDir m_dir;
};

// A stage callback that never cancels.
auto goOn = [](TUpdateInstallation::Stage) { return true; };

} // namespace

class TestUpdateInstallation : public QObject
{
    Q_OBJECT

private slots:
    void installsASignedPackage();
    void stopsAfterTheStageTheUserCancelled();
    void refusesPackages_data();
    void refusesPackages();
    void writesTheBatchFile_data();
    void writesTheBatchFile();
    void aFailedFileLeavesTheProgramFolderAsItWas_data();
    void aFailedFileLeavesTheProgramFolderAsItWas();
    void aDecompressionBombIsStoppedAndCleanedUp();
    void keepsThePicturesTheUserAddedOrChanged_data();
    void keepsThePicturesTheUserAddedOrChanged();
    void replacesAndRemovesWhatTheInstallerRecorded_data();
    void replacesAndRemovesWhatTheInstallerRecorded();
    void aPackageSwappedAfterItsCheckIsNeverUnpacked();
    void aPictureCopiedInWithItsDateIsKeptWithoutARecord();
    void theLoserOfTwoUpdatesSaysAnotherIsRunning();
    void readsGbkNamesWithoutTheUtf8Flag();
};

// A complete install of 1.11 over 1.10, checking every listed file, the user's files, removals and
// cleanup.
void TestUpdateInstallation::installsASignedPackage()
{
    ProgramFolder folder;
    folder.placePackage(goodEntries(), QStringLiteral("1.11"));
    TUpdateInstallation installation = folder.installation();
    QStringList started;
    installation.setProgramStarter([&](const QString &program) { started << program; });
    QList<TUpdateInstallation::Stage> stages;

    // The arguments are the advertised version, the running version and a callback called at each
    // stage; returning false from it stops the install.
    const TUpdateInstallResult result = installation.install(QStringLiteral("1.11"), QStringLiteral("1.10"),
                                                             [&](TUpdateInstallation::Stage stage) {
                                                                 stages << stage;
                                                                 return true;
                                                             });

    QVERIFY(result.completed);
    // A complete install passes through four stages.
    QCOMPARE(stages.size(), 4);
    // Once installed, the new main program is started exactly once through the injected starter,
    // never as a real process.
    QCOMPARE(started, QStringList{folder.path(QStringLiteral("Ombrolex"))});
    QCOMPARE(fileBytes(folder.path(QStringLiteral("Ombrolex"))), QByteArray("new program"));
#ifndef Q_OS_WIN
    // The package's Unix mode survives (Windows tells programs by their name).
    QVERIFY(QFileInfo(folder.path(QStringLiteral("Ombrolex"))).isExecutable());
#endif
    QCOMPARE(fileBytes(folder.path(QStringLiteral("ombrolex-calc"))), QByteArray("new calc"));
    QCOMPARE(fileBytes(folder.path(QStringLiteral("软件说明书.pdf"))), QByteArray("new manual"));
    QCOMPARE(fileBytes(folder.path(QStringLiteral("res/北京.jpg"))), QByteArray("new beijing"));
    QCOMPARE(fileBytes(folder.path(QStringLiteral("res/重庆.jpg"))), QByteArray("new chongqing"));
    QCOMPARE(fileBytes(folder.path(QStringLiteral("update.ini"))), gbk(NewList));
    // A file in neither list is the user's and stays untouched.
    QCOMPARE(fileBytes(folder.path(QStringLiteral("res/我的.jpg"))), QByteArray("the user's own picture"));
    QCOMPARE(fileBytes(folder.path(QStringLiteral("自定义暴雨强度公式.txt"))),
             gbk(QStringLiteral("50001|北京|北京|1|1|1|0|1|1\r\n")));
    // Listed by 1.10 and not by 1.11, so it is removed.
    QVERIFY(!QFileInfo::exists(folder.path(QStringLiteral("旧文件.txt"))));
    // No backup of the program and no update folder remain after success.
    QVERIFY(!QFileInfo::exists(folder.path(QStringLiteral("Ombrolex.old"))));
    QVERIFY(!QFileInfo::exists(folder.path(QStringLiteral("update"))));
}

// The callback allows Verified only, so the install stops at the next stage with the program
// folder unchanged outside update.
void TestUpdateInstallation::stopsAfterTheStageTheUserCancelled()
{
    ProgramFolder folder;
    folder.placePackage(goodEntries(), QStringLiteral("1.11"));
    // Digests skip the update subfolder, the one place the install works in before it touches the
    // program.
    const QMap<QString, QByteArray> before = folderDigests(folder.appDir(), QStringLiteral("update"));
    TUpdateInstallation installation = folder.installation();
    installation.setProgramStarter([](const QString &) { QFAIL("a program was started"); });

    const TUpdateInstallResult result = installation.install(
        QStringLiteral("1.11"), QStringLiteral("1.10"),
        [](TUpdateInstallation::Stage stage) { return stage == TUpdateInstallation::Stage::Verified; });

    QVERIFY(!result.completed);
    QCOMPARE(folderDigests(folder.appDir(), QStringLiteral("update")), before);
    // The unpacked files stay in update/, but the package itself is deleted.
    QCOMPARE(fileBytes(folder.path(QStringLiteral("update/Ombrolex"))), QByteArray("new program"));
    QVERIFY(!QFileInfo::exists(folder.path(QStringLiteral("update/update.zip"))));
}

// Each row names one change made to a good package; an empty message means only the
// invalid-archive prefix is checked.
void TestUpdateInstallation::refusesPackages_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("signedVersion");
    QTest::addColumn<QString>("advertisedVersion");
    QTest::addColumn<QString>("message");

    QTest::newRow("a package changed after signing")
        << "tamper" << "1.11" << "1.11" << QStringLiteral("更新包不完整或已被改动（校验值与签名不符），不能安装");
    QTest::newRow("a package signed with another key")
        << "other key" << "1.11" << "1.11" << QStringLiteral("更新包的签名无效，不是发布者发布的，不能安装");
    QTest::newRow("a package without a signature")
        << "unsigned" << "1.11" << "1.11" << QStringLiteral("更新包没有发布者的签名，不能安装");
    // Rolling back is refused even when properly signed: 1.05 is below 1.10.
    QTest::newRow("an older signed version cannot roll back")
        << "" << "1.05" << "1.05" << QStringLiteral("更新包的版本 1.05 不比正在使用的版本 1.10 新，不能安装");
    // 1.100 equals the running 1.10 as a number, so it is no update.
    QTest::newRow("the running version signed again is no update")
        << "" << "1.100" << "1.100" << QStringLiteral("更新包的版本 1.100 不比正在使用的版本 1.10 新，不能安装");
    QTest::newRow("a signed version other than the advertised one")
        << "" << "1.11" << "1.12" << QStringLiteral("更新包签名的版本 1.11 与服务器公布的版本 1.12 不一致，不能安装");
    // Each of the next three rows adds an entry whose name would land outside the update folder,
    // and the message quotes it as stored.
    QTest::newRow("an entry climbing out with ../")
        << "../evil.txt" << "1.11" << "1.11" << QStringLiteral("更新包无法安装：其中的“../evil.txt”会解压到更新文件夹之外");
    QTest::newRow("an entry with an absolute path")
        << "/tmp/evil.txt" << "1.11" << "1.11"
        << QStringLiteral("更新包无法安装：其中的“/tmp/evil.txt”会解压到更新文件夹之外");
    QTest::newRow("an entry with a drive")
        << "C:\\evil.txt" << "1.11" << "1.11"
        << QStringLiteral("更新包无法安装：其中的“C:\\evil.txt”会解压到更新文件夹之外");
    QTest::newRow("a symbolic link")
        << "link" << "1.11" << "1.11" << QStringLiteral("更新包无法安装：其中的“res/link”是符号链接");
    // "ombrolex" and "Ombrolex" differ only in case and count as the same name.
    QTest::newRow("two entries whose names differ only in case")
        << "duplicate" << "1.11" << "1.11" << QStringLiteral("更新包无法安装：其中的“ombrolex”出现了不止一次");
    QTest::newRow("no update.ini")
        << "no list" << "1.11" << "1.11" << QStringLiteral("更新包无法安装：缺少文件清单 update.ini");
    // Index 4, res/重庆.jpg, is removed while update.ini still lists it.
    QTest::newRow("a listed file missing from the package")
        << "missing file" << "1.11" << "1.11"
        << QStringLiteral("更新包无法安装：update.ini 列出的“res\\重庆.jpg”不在更新包中");
    // Even when listed, the user's own files may not be written by a package.
    QTest::newRow("a package that would overwrite the custom formula file")
        << "custom file" << "1.11" << "1.11"
        << QStringLiteral("更新包无法安装：其中的“自定义暴雨强度公式.txt”是用户自己的文件，更新不能改写它");
    QTest::newRow("a package that would overwrite the settings")
        << "options" << "1.11" << "1.11"
        << QStringLiteral("更新包无法安装：其中的“Options.ini”是用户自己的文件，更新不能改写它");
    // Names Windows resolves to the settings file.
    QTest::newRow("the settings with a trailing dot")
        << "options:options.ini." << "1.11" << "1.11"
        << QStringLiteral("更新包无法安装：其中的“options.ini.”是用户自己的文件，更新不能改写它");
    QTest::newRow("the custom formula file with trailing dots and spaces")
        << "options:自定义暴雨强度公式.txt. ." << "1.11" << "1.11"
        << QStringLiteral("更新包无法安装：其中的“自定义暴雨强度公式.txt. .”是用户自己的文件，更新不能改写它");
    // An 8.3 short name is refused for its form alone, whatever it may point to.
    QTest::newRow("the settings by their 8.3 short name")
        << "options:OPTION~1.INI" << "1.11" << "1.11"
        << QStringLiteral("更新包无法安装：其中的“OPTION~1.INI”是 Windows 短文件名的形式，在 Windows 上可能指向别的文件");
    // Drops the main program and also removes it from update.ini, so its absence is the only
    // fault.
    QTest::newRow("a package without the main program")
        << "no program" << "1.11" << "1.11" << QStringLiteral("更新包无法安装：其中没有主程序“Ombrolex”");
    QTest::newRow("a file that is no ZIP archive")
        << "not zip" << "1.11" << "1.11" << QString();
}

void TestUpdateInstallation::refusesPackages()
{
    QFETCH(QString, change);
    QFETCH(QString, signedVersion);
    QFETCH(QString, advertisedVersion);
    QFETCH(QString, message);

    ProgramFolder folder;
    QList<PackageEntry> entries = goodEntries();
    // Mode 0120777 stores a symbolic link whose bytes are its target, the custom formula file two
    // levels up.
    if (change == u"link")
        entries.append({QStringLiteral("res/link"), "../../自定义暴雨强度公式.txt", 0120777});
    else if (change == u"duplicate")
        entries.append({QStringLiteral("ombrolex"), "shadow"});
    else if (change == u"no list")
        entries.removeLast();
    else if (change == u"missing file")
        entries.removeAt(4);
    else if (change == u"custom file" || change.startsWith(u"options")) {
        // "options" gives Options.ini, "options:NAME" gives NAME after the 8-character prefix, and
        // "custom file" gives the formula file.
        const QString name = change == u"options"           ? QStringLiteral("Options.ini")
                             : change.startsWith(u"options:") ? change.mid(8)
                                                              : QStringLiteral("自定义暴雨强度公式.txt");
        entries.append({name, "the publisher's copy"});
        entries.last().bytes = gbk(QStringLiteral("50001|上海|上海|1|1|1|0|1|1\r\n"));
        // entries[5] is still update.ini, rewritten to list the extra name, so the protected name
        // is the only fault.
        entries[5].bytes = gbk(NewList + name + QStringLiteral("\r\n"));
    } else if (change == u"no program") {
        // removeFirst drops Ombrolex; entries.last() is update.ini.
        entries.removeFirst();
        entries.last().bytes = gbk(QString(NewList).remove(QStringLiteral("Ombrolex\r\n")));
    }
    else if (change.contains(u'/') || change.contains(u'\\'))
        entries.append({change, "outside"});
    // A foreign pair is made for every row, but only the "other key" row signs with it.
    const TUpdateKeyPair other = GenerateUpdateKeyPair();
    folder.placePackage(entries, signedVersion, change != u"unsigned",
                        change == u"other key" ? other.secretKeyHex : QByteArray());
    const QString package = folder.path(QStringLiteral("update/update.zip"));
    if (change == u"tamper") {
        QByteArray bytes = fileBytes(package);
        // Flips the low bit of byte 40 after signing, so the digest no longer matches the
        // signature.
        bytes[40] = char(bytes[40] ^ 0x01);
        putFile(package, bytes);
    } else if (change == u"not zip") {
        putFile(package, "not a zip archive at all");
        putFile(package + QStringLiteral(".sig"),
                SignUpdatePackage(package, signedVersion, folder.keys.secretKeyHex).toText());
    }
    // Taken after the package is placed, so the comparison shows that the refusal changed nothing
    // in the program folder.
    const QMap<QString, QByteArray> before = folderDigests(folder.appDir(), QStringLiteral("update"));

    TUpdateInstallation installation = folder.installation();
    installation.setProgramStarter([](const QString &) { QFAIL("a program was started"); });
    try {
        installation.install(advertisedVersion, QStringLiteral("1.10"), goOn);
        QFAIL("the package was installed");
    } catch (const OmbrolexError &error) {
        if (message.isEmpty())
            QVERIFY2(error.message().startsWith(QStringLiteral("更新包无法安装：不是有效的压缩包")),
                     qPrintable(error.message()));
        else
            QCOMPARE(error.message(), message);
    }
    QCOMPARE(folderDigests(folder.appDir(), QStringLiteral("update")), before);
    // A refused package and its signature are deleted, and the update folder is left empty.
    QVERIFY(!QFileInfo::exists(package));
    QVERIFY(!QFileInfo::exists(package + QStringLiteral(".sig")));
    QCOMPARE(QDir(folder.path(QStringLiteral("update"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList());
    // The parent of the program folder, where "../evil.txt" would have landed, must not gain the
    // file.
    QVERIFY(!QFileInfo::exists(QFileInfo(folder.appDir()).dir().filePath(QStringLiteral("evil.txt"))));
}

void TestUpdateInstallation::writesTheBatchFile_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QString>("expected");
    // A Windows program path, used only as text for UpdateBatchBytes; the file test maps it into a
    // temporary folder.
    const QString program = QStringLiteral("C:/Program Files/霁川衡流/Ombrolex2024v1.10.exe");
    // chcp 65001 switches the console to UTF-8, which the Chinese-name row relies on.
    const QString head = QStringLiteral("@echo off\r\nchcp 65001 >nul\r\nset tries=0\r\n");
    // For each file: delete it, and while it still exists wait about a second with ping and retry,
    // giving up after 120 tries; %~dp0 is the batch file's own folder.
    auto tries = [](int n, const QString &file) {
        const QString quoted = QStringLiteral("\"%~dp0") + file + u'"';
        return QStringLiteral(":try%1\r\n"
                              "del /f %2 2>nul\r\n"
                              "if not exist %2 goto done%1\r\n"
                              "set /a tries+=1\r\n"
                              "if %tries% geq 120 goto end\r\n"
                              "ping -n 2 127.0.0.1 >nul\r\n"
                              "goto try%1\r\n"
                              ":done%1\r\n")
            .arg(n)
            .arg(quoted);
    };
    // After the last file the journal is deleted and then the batch deletes itself; reaching 120
    // tries jumps to :end and skips the journal.
    const QString tail = QStringLiteral("del \"%~dp0update-journal.txt\" 2>nul\r\n:end\r\ndel \"%~f0\"\r\n");
    QTest::newRow("the program file") << QStringList{program}
                                      << head + tries(1, QStringLiteral("Ombrolex2024v1.10.exe")) + tail;
    // A library path with backslashes becomes relative to the folder,
    // bin\Qt6Core.dll.ombrolex-old.
    QTest::newRow("and a library it had loaded")
        << QStringList{program, QStringLiteral("C:\\Program Files\\霁川衡流\\bin\\Qt6Core.dll.ombrolex-old")}
        << head + tries(1, QStringLiteral("Ombrolex2024v1.10.exe"))
               + tries(2, QStringLiteral("bin\\Qt6Core.dll.ombrolex-old")) + tail;
    QTest::newRow("a Chinese file name, in UTF-8")
        << QStringList{QStringLiteral("C:/Program Files/霁川衡流/霁川衡流.exe.ombrolex-old")}
        << head + tries(1, QStringLiteral("霁川衡流.exe.ombrolex-old")) + tail;
}

void TestUpdateInstallation::writesTheBatchFile()
{
    QFETCH(QStringList, paths);
    QFETCH(QString, expected);
    const QString appDir = QStringLiteral("C:/Program Files/霁川衡流/");
    // The bytes are UTF-8, compared as text.
    QCOMPARE(QString::fromUtf8(UpdateBatchBytes(appDir, paths)), expected);
    QTemporaryDir folder;
    QStringList inFolder;
    for (const QString &path : paths)
        inFolder << QString(path).replace(u'\\', u'/').replace(appDir, folder.path() + u'/');
    // Writes update.bat into the given folder and returns its path; the file holds exactly the
    // bytes above.
    const QString batch = WriteUpdateBatch(folder.path() + u'/', inFolder);
    QCOMPARE(QFileInfo(batch).fileName(), QStringLiteral("update.bat"));
    QCOMPARE(fileBytes(batch), expected.toUtf8());
}

namespace {

// The package's files as they are listed, each a row for the faults below.
const QStringList ListedFiles = {QStringLiteral("Ombrolex"), QStringLiteral("ombrolex-calc"),
                                 QStringLiteral("软件说明书.pdf"), QStringLiteral("res/北京.jpg"),
                                 QStringLiteral("res/重庆.jpg"), QStringLiteral("update.ini")};

// Finds the files beside target whose names start with its name and a dot and that were not in the
// snapshot, for example a new res/北京.jpg.something.
QStringList newFilesBeside(const QString &target, const QMap<QString, QByteArray> &before, const QString &appDir)
{
    QStringList found;
    const QFileInfo file(target);
    for (const QFileInfo &entry : file.dir().entryInfoList(QDir::Files)) {
        // Made relative so it can be looked up among the snapshot's keys.
        const QString relative = QDir(appDir).relativeFilePath(entry.filePath());
        if (entry.fileName().startsWith(file.fileName() + u'.') && !before.contains(relative))
            found << entry.filePath();
    }
    return found;
}

} // namespace

// Twelve rows: a copy fault and a swap fault for each of the six listed files.
void TestUpdateInstallation::aFailedFileLeavesTheProgramFolderAsItWas_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("file");

    for (const QString &file : ListedFiles) {
        // What the issue saw: the unpacked file is a folder, so its copy fails.
        QTest::newRow(qPrintable(QStringLiteral("the copy of %1 fails").arg(file))) << "copy" << file;
        // The staged file vanishes before it can be renamed into place, after
        // the files before it were swapped in already.
        QTest::newRow(qPrintable(QStringLiteral("putting %1 in place fails").arg(file))) << "swap" << file;
    }
}

void TestUpdateInstallation::aFailedFileLeavesTheProgramFolderAsItWas()
{
    QFETCH(QString, fault);
    QFETCH(QString, file);

    ProgramFolder folder;
    folder.placePackage(goodEntries(), QStringLiteral("1.11"));
    const QMap<QString, QByteArray> before = folderDigests(folder.appDir(), QStringLiteral("update"));
    TUpdateInstallation installation = folder.installation();
    QStringList started;
    installation.setProgramStarter([&](const QString &program) { started << program; });

    try {
        installation.install(QStringLiteral("1.11"), QStringLiteral("1.10"), [&](TUpdateInstallation::Stage stage) {
            // At Unpacked the file is replaced by a non-empty folder, so copying it fails.
            if (fault == u"copy" && stage == TUpdateInstallation::Stage::Unpacked) {
                const QString unpacked = folder.path(QStringLiteral("update/") + file);
                QFile::remove(unpacked);
                QDir().mkpath(unpacked + QStringLiteral("/in the way"));
            }
            if (fault == u"swap" && stage == TUpdateInstallation::Stage::Staged) {
                // At Staged exactly one new sibling must exist; any other count cancels the
                // install, which the QFAIL below then reports.
                const QStringList staged = newFilesBeside(folder.path(file), before, folder.appDir());
                if (staged.size() != 1)
                    return false;
                // Removing the staged file makes its rename fail after earlier files were already
                // swapped, so the rollback is what is being tested.
                QFile::remove(staged.first());
            }
            return true;
        });
        QFAIL("the installation reported success");
    } catch (const OmbrolexError &error) {
        // The error names the failed file in curly quotes and ends with the fixed sentence saying
        // nothing was installed.
        QVERIFY2(error.message().contains(u'“' + file + u'”'), qPrintable(error.message()));
        QVERIFY2(error.message().endsWith(QStringLiteral("更新没有安装，程序文件夹保持原样。")),
                 qPrintable(error.message()));
    }
    // Files swapped in before the failure were restored, so the digests match the snapshot again.
    QCOMPARE(folderDigests(folder.appDir(), QStringLiteral("update")), before);
    // After a rollback no program is started.
    QVERIFY(started.isEmpty());
    // The update folder's digests are empty: nothing staged or unpacked is left.
    QCOMPARE(folderDigests(folder.path(QStringLiteral("update"))), (QMap<QString, QByteArray>()));
}

void TestUpdateInstallation::aDecompressionBombIsStoppedAndCleanedUp()
{
    ProgramFolder folder;
    QList<PackageEntry> entries = goodEntries();
    // 64 MiB of zeros packs into a few dozen KB.
    entries[4].bytes = QByteArray(64 * 1024 * 1024, '\0');
    folder.placePackage(entries, QStringLiteral("1.11"));
    // The compressed package stays below 1 MiB, so only the unpacked size can give it away.
    QVERIFY(QFileInfo(folder.path(QStringLiteral("update/update.zip"))).size() < 1024 * 1024);
    const QMap<QString, QByteArray> before = folderDigests(folder.appDir(), QStringLiteral("update"));
    TUpdateInstallation installation = folder.installation();
    // The 16 MiB limit lies below the 64 MiB entry, and the message reports it as 16 MB.
    installation.setUnpackedSizeLimit(16 * 1024 * 1024);
    installation.setProgramStarter([](const QString &) { QFAIL("a program was started"); });

    try {
        installation.install(QStringLiteral("1.11"), QStringLiteral("1.10"), goOn);
        QFAIL("the package was installed");
    } catch (const OmbrolexError &error) {
        QCOMPARE(error.message(), QStringLiteral("更新包无法安装：解压后超过 16 MB，不是正常的更新包"));
    }
    QCOMPARE(folderDigests(folder.appDir(), QStringLiteral("update")), before);
    // The partly unpacked update folder is removed entirely.
    QVERIFY(!QFileInfo::exists(folder.path(QStringLiteral("update"))));
}

void TestUpdateInstallation::keepsThePicturesTheUserAddedOrChanged_data()
{
    QTest::addColumn<bool>("recorded");

    QTest::newRow("told by the record of the last installation") << true;
    QTest::newRow("told by the time of change without a record") << false;
}

void TestUpdateInstallation::keepsThePicturesTheUserAddedOrChanged()
{
    QFETCH(bool, recorded);

    ProgramFolder folder;
    QStringList runningList = OldList;
    // Installs 1.11 first so the installer writes its record; the running list is then 1.11's own.
    if (recorded) {
        // Version 1.11 installed by this installer, which keeps the record.
        folder.placePackage(goodEntries(), QStringLiteral("1.11"));
        TUpdateInstallation first = folder.installation();
        first.setProgramStarter([](const QString &) {});
        QVERIFY(first.install(QStringLiteral("1.11"), QStringLiteral("1.10"), goOn).completed);
        // SkipEmptyParts drops the empty line NewList contains.
        runningList = NewList.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    } else {
        // Without a record, 重庆 is placed and listed by the running version but known from no
        // record.
        putFile(folder.path(QStringLiteral("res/重庆.jpg")), "old chongqing");
        runningList << QStringLiteral("res\\重庆.jpg");
    }
    // The user edits the Beijing picture (a day later) and has added one of a
    // name the next version also brings.
    putFile(folder.path(QStringLiteral("res/北京.jpg")), "the user's beijing");
    QFile edited(folder.path(QStringLiteral("res/北京.jpg")));
    QVERIFY(edited.open(QIODevice::ReadWrite));
    // Dated a day ahead, later than the program file, so the change time marks the picture as
    // edited.
    QVERIFY(edited.setFileTime(QDateTime::currentDateTime().addDays(1), QFileDevice::FileModificationTime));
    edited.close();

    // Version 1.12 brings both pictures anew and drops Chongqing's.
    const QString list = QStringLiteral("Ombrolex\r\nres\\北京.jpg\r\nres\\我的.jpg\r\nupdate.ini\r\n");
    folder.placePackage({{QStringLiteral("Ombrolex"), "program 1.12", 0100755},
                         {QStringLiteral("res/北京.jpg"), "beijing 1.12"},
                         {QStringLiteral("res/我的.jpg"), "the publisher's picture"},
                         {QStringLiteral("update.ini"), gbk(list)}},
                        QStringLiteral("1.12"));
    TUpdateInstallation installation = folder.installation(runningList);
    installation.setProgramStarter([](const QString &) {});

    // The running version is now 1.11.
    const TUpdateInstallResult result = installation.install(QStringLiteral("1.12"), QStringLiteral("1.11"), goOn);

    QVERIFY(result.completed);
    // Kept files are relative paths with forward slashes: the edited Beijing picture and the
    // user's own file of a name the package also brings.
    QCOMPARE(result.keptFiles, (QStringList{QStringLiteral("res/北京.jpg"), QStringLiteral("res/我的.jpg")}));
    QCOMPARE(fileBytes(folder.path(QStringLiteral("Ombrolex"))), QByteArray("program 1.12"));
    QCOMPARE(fileBytes(folder.path(QStringLiteral("res/北京.jpg"))), QByteArray("the user's beijing"));
    QCOMPARE(fileBytes(folder.path(QStringLiteral("res/我的.jpg"))), QByteArray("the user's own picture"));
    // Without the record a dropped picture may be the user's: it stays.
    QCOMPARE(QFileInfo::exists(folder.path(QStringLiteral("res/重庆.jpg"))), !recorded);
    // The custom formula file is untouched in both rows.
    QCOMPARE(fileBytes(folder.path(QStringLiteral("自定义暴雨强度公式.txt"))),
             gbk(QStringLiteral("50001|北京|北京|1|1|1|0|1|1\r\n")));
}

void TestUpdateInstallation::replacesAndRemovesWhatTheInstallerRecorded_data()
{
    QTest::addColumn<QString>("dropped");

    // Each row names one installed file that the next version drops.
    QTest::newRow("a Qt library") << QStringLiteral("Qt6Svg.dll");
    QTest::newRow("a Qt plugin") << QStringLiteral("plugins/imageformats/qgif.dll");
    QTest::newRow("a Qt translation") << QStringLiteral("translations/qt_zh_TW.qm");
}

// A Windows package as the installer laid it out: the built-in list names the
// programs only, the record every file. The next version changes one Qt DLL
// and drops another file; a file the user put beside them is no business of
// the update.
void TestUpdateInstallation::replacesAndRemovesWhatTheInstallerRecorded()
{
    QFETCH(QString, dropped);

    ProgramFolder folder;
    const QStringList installed = {QStringLiteral("Ombrolex"), QStringLiteral("Qt6Core.dll"), QStringLiteral("Qt6Svg.dll"),
                                   QStringLiteral("plugins/imageformats/qgif.dll"),
                                   QStringLiteral("translations/qt_zh_TW.qm")};
    QList<TInstalledFiles::Entry> record;
    for (const QString &path : installed) {
        // Ombrolex already exists from ProgramFolder, so it is not rewritten here, but it is still
        // hashed into the record.
        if (path != QStringLiteral("Ombrolex"))
            putFile(folder.path(path), "installed " + path.toUtf8());
        // Each record entry is a relative path and the SHA-256 of the file on disk.
        record.append({path, FileSha256Hex(folder.path(path))});
    }
    putFile(folder.path(InstalledFilesManifestName), TInstalledFiles::bytes(record));
    // A user file beside the plugins, named in no record and no list.
    putFile(folder.path(QStringLiteral("plugins/imageformats/notes.txt")), "the user's notes");

    QStringList next = installed;
    next.removeOne(dropped);
    next << QStringLiteral("update.ini");
    QList<PackageEntry> entries;
    for (const QString &path : next) {
        if (path != QStringLiteral("update.ini"))
            entries.append({path, "next " + path.toUtf8()});
    }
    // update.ini lists the next files with backslashes, joined by CRLF and encoded as GBK.
    entries.append({QStringLiteral("update.ini"), gbk(QStringList(next).replaceInStrings(QStringLiteral("/"), QStringLiteral("\\")).join(QStringLiteral("\r\n")))});
    folder.placePackage(entries, QStringLiteral("1.11"));
    // The built-in list names only the program and update.ini, so replacing and removing the DLLs
    // must come from the record.
    TUpdateInstallation installation = folder.installation({QStringLiteral("Ombrolex"), QStringLiteral("update.ini")});
    installation.setProgramStarter([](const QString &) {});

    QVERIFY(installation.install(QStringLiteral("1.11"), QStringLiteral("1.10"), goOn).completed);

    // Removed because the record names it and the next version does not bring it.
    QVERIFY2(!QFileInfo::exists(folder.path(dropped)), qPrintable(dropped + QStringLiteral(" is still there")));
    QCOMPARE(fileBytes(folder.path(QStringLiteral("Qt6Core.dll"))), QByteArray("next Qt6Core.dll"));
    for (const QString &path : next) {
        if (path != QStringLiteral("update.ini"))
            QCOMPARE(fileBytes(folder.path(path)), "next " + path.toUtf8());
    }
    // The user's notes, named nowhere, stay.
    QCOMPARE(fileBytes(folder.path(QStringLiteral("plugins/imageformats/notes.txt"))), QByteArray("the user's notes"));
    QCOMPARE(fileBytes(folder.path(QStringLiteral("自定义暴雨强度公式.txt"))),
             gbk(QStringLiteral("50001|北京|北京|1|1|1|0|1|1\r\n")));
    // The new record names what is there now, and only that.
    QStringList recorded = TInstalledFiles::read(folder.appDir()).paths();
    recorded.sort();
    next.sort();
    // Sorted both ways: the new record names exactly the next files, update.ini included.
    QCOMPARE(recorded, next);
}

void TestUpdateInstallation::aPackageSwappedAfterItsCheckIsNeverUnpacked()
{
#ifdef Q_OS_WIN
    QSKIP("Windows refuses to replace a file that is open: the race cannot be staged there");
#endif
    ProgramFolder folder;
    const QString package = folder.path(QStringLiteral("update/update.zip"));
    QTemporaryDir other;
    // A package identical to the good one except for the main program's bytes, and never signed.
    const QString unsigned_ = other.filePath(QStringLiteral("update.zip"));
    QList<PackageEntry> entries = goodEntries();
    // Only the main program differs, so its bytes after the install tell which package was
    // unpacked.
    entries[0].bytes = "an unsigned program";
    writePackage(unsigned_, entries);
    folder.placePackage(goodEntries(), QStringLiteral("1.11"));
    TUpdateInstallation installation = folder.installation();
    installation.setProgramStarter([](const QString &) {});

    // What the attacker's race does: the checked package replaced by name
    // the moment its digest matched.
    const TUpdateInstallResult result = installation.install(
        QStringLiteral("1.11"), QStringLiteral("1.10"), [&](TUpdateInstallation::Stage stage) {
            // Right after Verified the name is atomically pointed at the unsigned package by
            // renaming a .swap copy over it.
            if (stage == TUpdateInstallation::Stage::Verified) {
                QFile::remove(package + QStringLiteral(".swap"));
                QFile::copy(unsigned_, package + QStringLiteral(".swap"));
                std::filesystem::rename(QFile::encodeName(package + QStringLiteral(".swap")).toStdString(),
                                        QFile::encodeName(package).toStdString());
            }
            return true;
        });

    // The install completes with the signed program bytes, so what is unpacked is what was
    // verified, not whatever the name points to later.
    QVERIFY(result.completed);
    QCOMPARE(fileBytes(folder.path(QStringLiteral("Ombrolex"))), QByteArray("new program"));
}

void TestUpdateInstallation::aPictureCopiedInWithItsDateIsKeptWithoutARecord()
{
    ProgramFolder folder;
    // The user's photo copied over the shipped picture with its date kept
    // (cp -p, Windows Explorer): older than the program file.
    putFile(folder.path(QStringLiteral("res/北京.jpg")), "the user's photo of beijing");
    QFile photo(folder.path(QStringLiteral("res/北京.jpg")));
    QVERIFY(photo.open(QIODevice::ReadWrite));
    // Three years back, older than the program file, so the change time cannot tell it is the
    // user's.
    QVERIFY(photo.setFileTime(QDateTime::currentDateTime().addYears(-3), QFileDevice::FileModificationTime));
    photo.close();
    // A picture the same in both versions needs no copy.
    putFile(folder.path(QStringLiteral("res/重庆.jpg")), "new chongqing");
    QStringList runningList = OldList;
    // The running version lists 重庆 as its own.
    runningList << QStringLiteral("res\\重庆.jpg");
    folder.placePackage(goodEntries(), QStringLiteral("1.11"));
    TUpdateInstallation installation = folder.installation(runningList);
    installation.setProgramStarter([](const QString &) {});

    const TUpdateInstallResult result = installation.install(QStringLiteral("1.11"), QStringLiteral("1.10"), goOn);

    QVERIFY(result.completed);
    // Without a record the user's differing picture is kept as a 用户版 copy, and the new version's
    // picture takes the original name.
    QCOMPARE(result.usersCopies, QStringList{QStringLiteral("res/北京用户版.jpg")});
    QCOMPARE(fileBytes(folder.path(QStringLiteral("res/北京用户版.jpg"))), QByteArray("the user's photo of beijing"));
    QCOMPARE(fileBytes(folder.path(QStringLiteral("res/北京.jpg"))), QByteArray("new beijing"));
    // 重庆 already held the new bytes, so no copy is made for it.
    QVERIFY(!QFileInfo::exists(folder.path(QStringLiteral("res/重庆用户版.jpg"))));
    // The copy is the user's, not the program's: the record leaves it out.
    QVERIFY(!fileBytes(folder.path(QStringLiteral("installed-files.sha256"))).contains("用户版"));
}

void TestUpdateInstallation::theLoserOfTwoUpdatesSaysAnotherIsRunning()
{
    ProgramFolder folder;
    folder.placePackage(goodEntries(), QStringLiteral("1.11"));
    // Taken before the lock exists, to show below that releasing it restores the folder.
    const QMap<QString, QByteArray> before = folderDigests(folder.appDir());
    // The other update, as a second copy of the program holds it.
    std::optional<TUpdateLock> other(std::in_place, folder.appDir());
    // The lock changes the folder, so the comparisons while it is held use this second snapshot.
    const QMap<QString, QByteArray> whileRunning = folderDigests(folder.appDir());

    TUpdateInstallation installation = folder.installation();
    installation.setProgramStarter([](const QString &) { QFAIL("a program was started"); });
    try {
        installation.install(QStringLiteral("1.11"), QStringLiteral("1.10"), goOn);
        QFAIL("the package was installed");
    } catch (const OmbrolexError &error) {
        // Refused at once with the lock message.
        QCOMPARE(error.message(), QStringLiteral("另一个更新正在进行，请等它结束后再试"));
    }
    // Not even the package was touched: it may be the other one's.
    QCOMPARE(folderDigests(folder.appDir()), whileRunning);
    TUpdateDownload second;
    try {
        // A second download is refused with the same message while the lock is held, and the
        // folder stays as it was.
        second.start(QStringLiteral("http://127.0.0.1:9/update.zip"), folder.path(QStringLiteral("update/update.zip")));
        QFAIL("a second download started");
    } catch (const OmbrolexError &error) {
        QCOMPARE(error.message(), QStringLiteral("另一个更新正在进行，请等它结束后再试"));
    }
    QCOMPARE(folderDigests(folder.appDir()), whileRunning);
    other.reset();
    // Releasing the lock restores the folder to its state before the lock.
    QCOMPARE(folderDigests(folder.appDir()), before);
    // With the lock free, the install starts and the callback cancels at the first stage, so it
    // returns without completing instead of throwing.
    QVERIFY(installation.install(QStringLiteral("1.11"), QStringLiteral("1.10"), [](TUpdateInstallation::Stage) {
        return false;
    }).completed == false);
    // A cancelled install also leaves no lock file behind.
    QVERIFY(!QFileInfo::exists(folder.path(QStringLiteral("update.lock"))));
}

void TestUpdateInstallation::readsGbkNamesWithoutTheUtf8Flag()
{
    ProgramFolder folder;
    QList<PackageEntry> entries = goodEntries();
    // Every name is stored as GBK without the UTF-8 flag, update.ini included.
    for (PackageEntry &entry : entries)
        entry.gbkName = true;
    folder.placePackage(entries, QStringLiteral("1.11"));
    const QByteArray zip = fileBytes(folder.path(QStringLiteral("update/update.zip")));
    // The raw archive contains the GBK bytes of the name, so the names were stored unconverted.
    QVERIFY(zip.contains(gbk(QStringLiteral("软件说明书.pdf"))));
    TUpdateInstallation installation = folder.installation();
    installation.setProgramStarter([](const QString &) {});

    QVERIFY(installation.install(QStringLiteral("1.11"), QStringLiteral("1.10"), goOn).completed);

    // Both Chinese names, at the top level and under res/, were decoded and installed in the right
    // place.
    QCOMPARE(fileBytes(folder.path(QStringLiteral("软件说明书.pdf"))), QByteArray("new manual"));
    QCOMPARE(fileBytes(folder.path(QStringLiteral("res/重庆.jpg"))), QByteArray("new chongqing"));
}

QTEST_GUILESS_MAIN(TestUpdateInstallation)
#include "tst_updateinstallation.moc"
