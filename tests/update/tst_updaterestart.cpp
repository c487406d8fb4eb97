// The whole update on the system the tests run on: a program in a folder
// with a Chinese name installs a signed package over itself, the new program
// file starts, and once the old program has ended nothing of it is left
// (on Windows that last step is the batch file's, after the old one ends).
#include "support/FileBytes.h"
#include "support/FolderDigests.h"
#include "InstalledFiles.h"
#include "UpdateSignature.h"
#include "ZipArchiveWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestUpdateRestart : public QObject
{
    Q_OBJECT

private slots:
    void theRunningProgramIsReplacedAfterItEnds();
    void aSwapKilledAtAnyStepIsRepairedAtTheNextStart();
};

namespace {

// Version 1.10 of the updating program in a folder of its own with a manual
// and a file 1.11 drops, and the signed package of 1.11 waiting in it, which
// brings a new manual and a new file.
class InterruptibleFolder
{
public:
    explicit InterruptibleFolder(const TUpdateKeyPair &keys)
    {
        const QString updatingProgram = QStringLiteral(OMBROLEX_UPDATING_PROGRAM);
        programName = QFileInfo(updatingProgram).fileName();
        appDir = m_root.filePath(QStringLiteral("霁川衡流")) + u'/';
        QDir().mkpath(appDir);
        QFile::copy(updatingProgram, appDir + programName);
        putFile(appDir + QStringLiteral("说明.txt"), "manual 1.10");
        putFile(appDir + QStringLiteral("旧文件.txt"), "dropped by 1.11");
        putFile(appDir + QStringLiteral("update.ini"),
                gbk(programName + QStringLiteral("\r\n说明.txt\r\n旧文件.txt\r\nupdate.ini\r\n")));

        QTemporaryDir release;
        newProgram = fileBytes(updatingProgram) + "\n1.11\n";
        putFile(release.filePath(programName), newProgram);
        QFile::setPermissions(release.filePath(programName), QFile::permissions(updatingProgram));
        putFile(release.filePath(QStringLiteral("说明.txt")), "manual 1.11");
        putFile(release.filePath(QStringLiteral("新文件.txt")), "new in 1.11");
        putFile(release.filePath(QStringLiteral("update.ini")),
                gbk(programName + QStringLiteral("\r\n说明.txt\r\n新文件.txt\r\nupdate.ini\r\n")));
        const QString package = appDir + QStringLiteral("update/update.zip");
        QDir().mkpath(QFileInfo(package).absolutePath());
        WriteZipArchive(package, FolderZipEntries(release.path()));
        putFile(package + QStringLiteral(".sig"),
                SignUpdatePackage(package, QStringLiteral("1.11"), keys.secretKeyHex).toText());
    }

    // Runs the program; the exit it came to and what it printed.
    QProcess::ExitStatus run(const QStringList &arguments, int killAtStep, QByteArray *output = nullptr) const
    {
        QProcess process;
        process.setWorkingDirectory(appDir);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (killAtStep > 0)
            environment.insert(QStringLiteral("OMBROLEX_KILL_AT_STEP"), QString::number(killAtStep));
        process.setProcessEnvironment(environment);
        process.start(appDir + programName, arguments);
        if (!process.waitForFinished(60000))
            qWarning() << process.errorString();
        if (output)
            *output = process.readAllStandardOutput().trimmed();
        return process.exitStatus();
    }

    // The program folder without the update folder and what a started
    // program writes.
    QMap<QString, QByteArray> files() const
    {
        QMap<QString, QByteArray> digests = folderDigests(appDir, QStringLiteral("update"));
        digests.remove(QStringLiteral("started.txt"));
        return digests;
    }

    QString programName;
    QString appDir;
    QByteArray newProgram;

private:
    QTemporaryDir m_root;
};

} // namespace

void TestUpdateRestart::aSwapKilledAtAnyStepIsRepairedAtTheNextStart()
{
#ifdef Q_OS_WIN
    QSKIP("the swap's steps are counted through the C library's rename() and link()");
#endif
    const TUpdateKeyPair keys = GenerateUpdateKeyPair();
    const QStringList install = {QStringLiteral("install"), QString::fromLatin1(keys.publicKeyHex)};
    QMap<QString, QByteArray> whollyNew;
    {
        InterruptibleFolder reference(keys);
        QCOMPARE(reference.run(install, 0), QProcess::NormalExit);
        whollyNew = reference.files();
        QCOMPARE(fileBytes(reference.appDir + reference.programName), reference.newProgram);
    }

    int step = 1;
    for (;; ++step) {
        InterruptibleFolder folder(keys);
        const QMap<QString, QByteArray> whollyOld = folder.files();
        if (folder.run(install, step) == QProcess::NormalExit)
            break; // the swap has fewer steps: it ran to its end
        QByteArray said;
        QCOMPARE(folder.run({QStringLiteral("repair")}, 0, &said), QProcess::NormalExit);
        const QMap<QString, QByteArray> repaired = folder.files();
        if (said == "completed")
            QCOMPARE(repaired, whollyNew);
        else if (said == "rolled back")
            QCOMPARE(repaired, whollyOld);
        else
            QFAIL(qPrintable(QStringLiteral("killed after step %1, the repair said \"%2\"")
                                 .arg(step)
                                 .arg(QString::fromUtf8(said))));
        // Whichever it was, the program starts again from its place.
        QCOMPARE(folder.run({}, 0), QProcess::NormalExit);
        QVERIFY(QFileInfo::exists(folder.appDir + QStringLiteral("started.txt")));
    }
    // Every file's steps were interrupted once: two for each of the three it
    // replaces, one for each it adds or drops.
    QVERIFY2(step > 8, qPrintable(QString::number(step)));
}

void TestUpdateRestart::theRunningProgramIsReplacedAfterItEnds()
{
    const QString updatingProgram = QStringLiteral(OMBROLEX_UPDATING_PROGRAM);
    const QString programName = QFileInfo(updatingProgram).fileName();
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString appDir = root.filePath(QStringLiteral("霁川衡流 程序")) + u'/';
    QVERIFY(QDir().mkpath(appDir));
    const QString program = appDir + programName;
    QVERIFY(QFile::copy(updatingProgram, program));

    // The new version: the same program with bytes after its end, which no
    // loader reads, so that the file in place tells which version it is.
    QTemporaryDir release;
    const QByteArray newProgram = fileBytes(updatingProgram) + "\n1.11\n";
    putFile(release.filePath(programName), newProgram);
    QVERIFY(QFile::setPermissions(release.filePath(programName), QFile::permissions(updatingProgram)));
    putFile(release.filePath(QStringLiteral("update.ini")), gbk(programName + QStringLiteral("\r\nupdate.ini\r\n")));
    const QString package = appDir + QStringLiteral("update/update.zip");
    QVERIFY(QDir().mkpath(QFileInfo(package).absolutePath()));
    WriteZipArchive(package, FolderZipEntries(release.path()));
    const TUpdateKeyPair keys = GenerateUpdateKeyPair();
    putFile(package + QStringLiteral(".sig"), SignUpdatePackage(package, QStringLiteral("1.11"), keys.secretKeyHex).toText());

    QProcess running;
    running.setWorkingDirectory(appDir);
    running.start(program, {QStringLiteral("install"), QString::fromLatin1(keys.publicKeyHex)});
    QVERIFY2(running.waitForFinished(60000), qPrintable(running.errorString()));
    QVERIFY2(running.exitStatus() == QProcess::NormalExit && running.exitCode() == 0,
             running.readAllStandardError().constData());
#ifdef Q_OS_WIN
    // A running program file cannot be deleted there: the batch file must.
    QVERIFY(running.readAllStandardOutput().contains("update.bat"));
#endif

    // The new program file was started from its place.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(appDir + QStringLiteral("started.txt")), 30000);
    QCOMPARE(QString::fromUtf8(fileBytes(appDir + QStringLiteral("started.txt"))), QDir::toNativeSeparators(program));
    QCOMPARE(fileBytes(program), newProgram);
    // The old file (set aside while it ran) is gone, and so is the batch.
    const QStringList expected = {programName, InstalledFilesManifestName, QStringLiteral("started.txt"),
                                  QStringLiteral("update.ini")};
    auto folder = [&] {
        QStringList names = QDir(appDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        names.sort(Qt::CaseInsensitive);
        return names;
    };
    QStringList sortedExpected = expected;
    sortedExpected.sort(Qt::CaseInsensitive);
    QTRY_COMPARE_WITH_TIMEOUT(folder(), sortedExpected, 30000);
}

QTEST_GUILESS_MAIN(TestUpdateRestart)
#include "tst_updaterestart.moc"
