// ombrolex-publish run as the publisher runs it: the user's own files are
// never packed, and no version is signed that is not newer than the last one
// signed with the same key.
#include "support/FileBytes.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The defaults stand for a run that did not finish in 30 seconds, so a check for exit code 0 or 1
// fails on it.
struct Run
{
    int exitCode = -1;
    QString errors;
};

// Only the exit code and the trimmed standard error are kept, decoded as UTF-8; standard output is
// dropped.
Run publish(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(OMBROLEX_PUBLISH_PROGRAM), arguments);
    if (!process.waitForFinished(30000))
        return {};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardError()).trimmed()};
}

} // namespace

class TestPublishTool : public QObject
{
    Q_OBJECT

private slots:
    void refusesToPackTheUsersOwnFiles_data();
    void refusesToPackTheUsersOwnFiles();
    void signsOnlyNewerVersions_data();
    void signsOnlyNewerVersions();
};

// The second row is in upper case, so the tool must match the user's file names without regard to
// letter case.
void TestPublishTool::refusesToPackTheUsersOwnFiles_data()
{
    QTest::addColumn<QString>("file");

    QTest::newRow("the custom formula file") << QStringLiteral("自定义暴雨强度公式.txt");
    QTest::newRow("the settings file, letter case aside") << QStringLiteral("OPTIONS.INI");
}

// The release folder holds a program file and one of the user's files; packing must end with exit
// code 1, name that file, and leave no zip behind.
void TestPublishTool::refusesToPackTheUsersOwnFiles()
{
    QFETCH(QString, file);

    QTemporaryDir release;
    putFile(release.filePath(QStringLiteral("Ombrolex")), "program");
    putFile(release.filePath(file), "the publisher's own copy");
    QTemporaryDir out;
    const QString zip = out.filePath(QStringLiteral("update.zip"));

    const Run run = publish({QStringLiteral("package"), release.path(), zip});

    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.errors.contains(file + QStringLiteral(", a file of the user's own")), qPrintable(run.errors));
    QVERIFY(!QFileInfo::exists(zip));
}

// The rows show versions compared as decimal numbers: 1.10 reads as 1.1, which is below 1.9, and
// 1.100 equals 1.10, so neither is newer.
void TestPublishTool::signsOnlyNewerVersions_data()
{
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("next");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("a newer version is signed") << "1.10" << "1.11" << true;
    QTest::newRow("the same version again is refused") << "1.10" << "1.10" << false;
    QTest::newRow("1.10 after 1.9 is refused (a smaller number)") << "1.9" << "1.10" << false;
    QTest::newRow("1.100 after 1.10 is refused (the same number)") << "1.10" << "1.100" << false;
    QTest::newRow("a version that is no number is refused") << "1.10" << "1.11a" << false;
}

// A fresh key signs last first, which must record last and a newline beside the key; signing next
// then either rewrites both the signature and the record, or fails with exit code 1 and leaves
// both unchanged byte for byte.
void TestPublishTool::signsOnlyNewerVersions()
{
    QFETCH(QString, last);
    QFETCH(QString, next);
    QFETCH(bool, accepted);

    QTemporaryDir folder;
    const QString key = folder.filePath(QStringLiteral("update-signing.key"));
    const QString zip = folder.filePath(QStringLiteral("update.zip"));
    putFile(zip, "a package");
    QCOMPARE(publish({QStringLiteral("keygen"), key}).exitCode, 0);
    QCOMPARE(publish({QStringLiteral("sign"), key, zip, last}).exitCode, 0);
    // Kept so that a refused signing can be shown to leave the .sig untouched.
    const QByteArray firstSignature = fileBytes(zip + QStringLiteral(".sig"));
    QCOMPARE(fileBytes(key + QStringLiteral(".last-version")), last.toUtf8() + '\n');

    const Run run = publish({QStringLiteral("sign"), key, zip, next});

    QCOMPARE(run.exitCode, accepted ? 0 : 1);
    if (accepted) {
        QVERIFY(fileBytes(zip + QStringLiteral(".sig")).contains("version=" + next.toUtf8()));
        QCOMPARE(fileBytes(key + QStringLiteral(".last-version")), next.toUtf8() + '\n');
    } else {
        QVERIFY2(run.errors.contains(next + QStringLiteral(" is no")), qPrintable(run.errors));
        QCOMPARE(fileBytes(zip + QStringLiteral(".sig")), firstSignature);
        QCOMPARE(fileBytes(key + QStringLiteral(".last-version")), last.toUtf8() + '\n');
    }
}

QTEST_GUILESS_MAIN(TestPublishTool)
#include "tst_publishtool.moc"
