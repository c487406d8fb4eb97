// The whole update on the system the tests run on: a program in a folder
// with a Chinese name installs a signed package over itself, the new program
// file starts, and once the old program has ended nothing of it is left
// (on Windows that last step is the batch file's, after the old one ends).
#include "support/FileBytes.h"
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
};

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
