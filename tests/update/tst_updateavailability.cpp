// When the update command may start a check, and the notice it shows when
// not: a build for a package manager, or a program folder the user cannot
// write (/proc, which refuses new files even to root).

#include "AppPaths.h"
#include "UpdateAvailability.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

class TestUpdateAvailability : public QObject
{
    Q_OBJECT

private slots:
    void updateRunsForAWritableOnlineBuild();
    void updateIsRefused_data();
    void updateIsRefused();
};

void TestUpdateAvailability::updateRunsForAWritableOnlineBuild()
{
    QTemporaryDir appDir;
    QTemporaryDir home;
    QCOMPARE(OnlineUpdateRefusal(TAppPaths::under(appDir.path(), home.path(), home.path()), true), QString());
}

void TestUpdateAvailability::updateIsRefused_data()
{
    QTest::addColumn<bool>("builtWithOnlineUpdate");
    QTest::addColumn<bool>("readOnlyProgram");
    QTest::addColumn<QString>("notice");

    const QString packaged =
        QStringLiteral("本程序由系统的软件包管理器安装和更新，不在线更新。请用软件包管理器检查更新（例如 sudo apt upgrade）。");
    QTest::newRow("a package manager's build leaves updates to it") << false << false << packaged;
    QTest::newRow("a package manager's build in a read-only folder says the same") << false << true << packaged;
    QTest::newRow("a read-only program folder is never half replaced")
        << true << true
        << QStringLiteral("程序文件夹 %1 不可写入，无法在线更新。请以能写入该文件夹的用户运行本程序后再检查更新。")
               .arg(QDir::toNativeSeparators(QStringLiteral("/proc/self/")));
}

void TestUpdateAvailability::updateIsRefused()
{
    QFETCH(bool, builtWithOnlineUpdate);
    QFETCH(bool, readOnlyProgram);
    QFETCH(QString, notice);

    QTemporaryDir appDir;
    QTemporaryDir home;
    const QString program = readOnlyProgram ? QStringLiteral("/proc/self") : appDir.path();
    QCOMPARE(OnlineUpdateRefusal(TAppPaths::under(program, home.path(), home.path()), builtWithOnlineUpdate), notice);
}

QTEST_GUILESS_MAIN(TestUpdateAvailability)
#include "tst_updateavailability.moc"
