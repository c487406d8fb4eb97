// Start-up and shut-down of the real main window on the offscreen platform.

#include "app/widgets/MessageBoxes.h"
#include "app/UnitStormCalc.h"
#include "app/OmbrolexApplication.h"
#include "app/TerminationSignals.h"
#include "data/IniFile.h"
#include "support/CatalogueFixture.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

struct Message
{
    MessageBoxes::Kind kind;
    QString caption;
    QString text;
};

class TestStartup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void firstStartListsProvincesAndCleansUp();
    void openingFailures_data();
    void openingFailures();
    void pictureFolderIsSeededOnce();
    void creationFailureLeavesTheListsEmpty();
    void errorAtFirstIdleSkipsTheRest();
    void terminationSignalShutsDownCleanly();
    void unsavableSettingsStillDeleteTheCatalogue();

private:
    QString catalogue(const QStringList &options = {QStringLiteral("value"), QStringLiteral("1.10"),
                                                    QStringLiteral("2026-01-01")});

    std::unique_ptr<QTemporaryDir> m_appDir;
    std::unique_ptr<QTemporaryDir> m_settingsDir;
    std::unique_ptr<CatalogueFixture> m_fixture;
    QList<Message> m_messages;
};

void TestStartup::initTestCase()
{
    OmbrolexApplication::installFontSubstitutes();
    MessageBoxes::setSink([this](MessageBoxes::Kind kind, const QString &caption, const QString &text) {
        m_messages.append({kind, caption, text});
    });
}

void TestStartup::init()
{
    m_appDir = std::make_unique<QTemporaryDir>();
    m_settingsDir = std::make_unique<QTemporaryDir>();
    m_fixture = std::make_unique<CatalogueFixture>();
    m_messages.clear();
}

void TestStartup::cleanup()
{
    m_fixture.reset();
}

QString TestStartup::catalogue(const QStringList &options)
{
    return m_fixture
        ->storm({CatalogueFixture::stormHeader(),
                 CatalogueFixture::stormRow(1, QStringLiteral("湖北"), QStringLiteral("武汉"), 4386, QStringLiteral("9.686"),
                                            QStringLiteral("0.887"), {}, QStringLiteral("11.23"), QStringLiteral("0.658")),
                 CatalogueFixture::stormRow(2, QStringLiteral("北京"), QStringLiteral("北京"), 4369, QStringLiteral("2001"),
                                            QStringLiteral("0.811"), {}, QStringLiteral("8"), QStringLiteral("0.711")),
                 CatalogueFixture::stormRow(3, QStringLiteral("Zhejiang"), QStringLiteral("Hangzhou"), 4369,
                                            QStringLiteral("1"), QStringLiteral("0"), {}, QStringLiteral("1"), QStringLiteral("1")),
                 CatalogueFixture::stormRow(4, QStringLiteral("anhui"), QStringLiteral("Hefei"), 4369,
                                            QStringLiteral("1"), QStringLiteral("0"), {}, QStringLiteral("1"), QStringLiteral("1"))})
        .options(options)
        .build();
}

void TestStartup::firstStartListsProvincesAndCleansUp()
{
    const TAppPaths paths = TAppPaths::under(m_appDir->path(), m_settingsDir->path());
    QString temporaryPath;
    {
        TFormStormCalc window(paths, catalogue());
        QVERIFY(QDir(m_settingsDir->path() + QStringLiteral("/nubexora/Hyetora")).exists());
        temporaryPath = window.TempDatabasePath();
        QVERIFY(QFile::exists(temporaryPath));
        QCOMPARE(window.EditRepeatYear->text(), QStringLiteral("2"));
        QCOMPARE(window.EditStormTime->text(), QStringLiteral("10"));
        QCOMPARE(window.EditFlowK->text(), QStringLiteral("1"));
        QCOMPARE(window.EditFlowArea->text(), QStringLiteral("500"));
        QCOMPARE(window.EditRunoffCoefficient->text(), QStringLiteral("0.65"));

        window.show();
        // A 459 x 591 client area centred on the desktop; no maximise button.
        const int dpi = window.logicalDpiX();
        QCOMPARE(window.centralWidget()->size(), QSize(459 * dpi / 96, 591 * dpi / 96));
        const QRect desktop = window.screen()->availableGeometry();
        const QRect outer = window.frameGeometry();
        QCOMPARE(outer.topLeft(), QPoint(desktop.left() + (desktop.width() - outer.width()) / 2,
                                         desktop.top() + (desktop.height() - outer.height()) / 2));
        QVERIFY(window.windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(!(window.windowFlags() & Qt::WindowMaximizeButtonHint));
        QTRY_VERIFY(window.isStarted());
        QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.value(0).text));
        QCOMPARE(window.windowTitle(), QStringLiteral("霁川衡流(Ver1.10)"));
        QStringList listed;
        for (int i = 0; i < window.ListBoxProvince->count(); ++i)
            listed << window.ListBoxProvince->item(i)->text();
        // Case-insensitive: "anhui" sorts before "Zhejiang".
        QCOMPARE(listed.size(), 4);
        QVERIFY(listed.indexOf(QStringLiteral("anhui")) < listed.indexOf(QStringLiteral("Zhejiang")));
    }
    QVERIFY2(!QFile::exists(temporaryPath), "the temporary catalogue must be deleted at exit");
}

void TestStartup::openingFailures_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");

    QTest::newRow("temporary file gone") << QStringLiteral("missing") << QStringLiteral("信息")
                                         << QStringLiteral("程序文件损坏，请重新下载新程序文件！");
    QTest::newRow("catalogue that will not decipher") << QStringLiteral("garbage") << QStringLiteral("错误")
                                                      << QStringLiteral("出错：file is encrypted or is not a database");
    QTest::newRow("another data version closes quietly") << QStringLiteral("version") << QString() << QString();
}

void TestStartup::openingFailures()
{
    QFETCH(QString, failure);
    QFETCH(QString, caption);
    QFETCH(QString, text);

    QString resource;
    if (failure == QLatin1String("version")) {
        resource = catalogue({QStringLiteral("value"), QStringLiteral("1.09"), QStringLiteral("old")});
    } else {
        resource = m_appDir->filePath(QStringLiteral("garbage.db"));
        QFile file(resource);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(8192, 'x'));
    }
    TFormStormCalc window(TAppPaths::under(m_appDir->path(), m_settingsDir->path()), resource);
    if (failure == QLatin1String("missing"))
        QFile::remove(window.TempDatabasePath());
    window.show();
    QTRY_VERIFY(window.isStarted());
    if (text.isEmpty()) {
        QVERIFY(m_messages.isEmpty());
    } else {
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages.first().kind, MessageBoxes::Kind::Error);
        QCOMPARE(m_messages.first().caption, caption);
        QCOMPARE(m_messages.first().text, text);
    }
    // Each of these ends the program.
    QTRY_VERIFY(!window.isVisible());
}

void TestStartup::pictureFolderIsSeededOnce()
{
    const QDir app(m_appDir->path());
    QVERIFY(app.mkpath(QStringLiteral("update/res/area")));
    QFile picture(app.filePath(QStringLiteral("update/res/area/北京.png")));
    QVERIFY(picture.open(QIODevice::WriteOnly));
    picture.write("png");
    picture.close();

    const QString resource = catalogue();
    {
        TFormStormCalc window(TAppPaths::under(m_appDir->path(), m_settingsDir->path()), resource);
    }
    QVERIFY(QFile::exists(app.filePath(QStringLiteral("res/area/北京.png"))));
    QVERIFY(!app.exists(QStringLiteral("update")));

    // With "res" present, "update" is left alone whatever it holds.
    QVERIFY(app.mkpath(QStringLiteral("update/res/new")));
    {
        TFormStormCalc window(TAppPaths::under(m_appDir->path(), m_settingsDir->path()), resource);
    }
    QVERIFY(app.exists(QStringLiteral("update/res/new")));
    QVERIFY(!app.exists(QStringLiteral("res/new")));
}

// Without the catalogue the creation ends before the idle handler: the
// window opens, the error is shown, the catalogue is never opened.
void TestStartup::creationFailureLeavesTheListsEmpty()
{
    const QString resource = m_appDir->filePath(QStringLiteral("no-catalogue"));
    TFormStormCalc window(TAppPaths::under(m_appDir->path(), m_settingsDir->path()), resource);
    window.show();
    QTRY_COMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.first().kind, MessageBoxes::Kind::Error);
    QCOMPARE(m_messages.first().caption, QCoreApplication::applicationName());
    QCOMPARE(m_messages.first().text, resource + QStringLiteral(": No such file or directory"));
    QTest::qWait(50);
    QVERIFY(!window.isStarted());
    QVERIFY(window.isVisible());
    QCOMPARE(window.ListBoxProvince->count(), 0);
    QVERIFY(window.windowTitle().isEmpty());
}

// The first city's formula cannot be evaluated: the error is shown once,
// the last-used inputs are not restored and the caption is not set.
void TestStartup::errorAtFirstIdleSkipsTheRest()
{
    const TAppPaths paths = TAppPaths::under(m_appDir->path(), m_settingsDir->path());
    QVERIFY(paths.createOptionsFolder());
    TIniFile(paths.OptionsIniPath).WriteString(QStringLiteral("LASTDATA"), QStringLiteral("降雨历时"), QStringLiteral("15"));
    const QString resource =
        m_fixture
            ->storm({CatalogueFixture::stormHeader(),
                     CatalogueFixture::stormRow(1, QStringLiteral("北京"), QStringLiteral("北京"), 4369, QStringLiteral("x"),
                                                QStringLiteral("0.811"), {}, QStringLiteral("8"), QStringLiteral("0.711"))})
            .options({QStringLiteral("value"), QStringLiteral("1.10"), QStringLiteral("2026-01-01")})
            .build();
    TFormStormCalc window(paths, resource);
    window.show();
    QTRY_VERIFY(window.isStarted());
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.first().caption, QStringLiteral("错误"));
    QCOMPARE(m_messages.first().text, QStringLiteral("出错：无法识别的数值!"));
    QCOMPARE(window.ListBoxCity->currentItem()->text(), QStringLiteral("北京"));
    QCOMPARE(window.EditStormTime->text(), QStringLiteral("10"));
    QVERIFY(window.windowTitle().isEmpty());
    QVERIFY(window.isVisible());
}

void TestStartup::terminationSignalShutsDownCleanly()
{
    const TAppPaths paths = TAppPaths::under(m_appDir->path(), m_settingsDir->path());
    auto window = std::make_unique<TFormStormCalc>(paths, catalogue());
    const QString temporaryPath = window->TempDatabasePath();
    TerminationSignals::closeOnTermination(window.get());
    window->show();
    QTRY_VERIFY(window->isStarted());
    QCOMPARE(::raise(SIGTERM), 0);
    QTRY_VERIFY(!window->isVisible());
    window.reset();
    QVERIFY(!QFile::exists(temporaryPath));
    QVERIFY(QFile::exists(paths.OptionsIniPath));
}

// Saving the settings fails when a folder stands where the file goes; the
// error is shown and the temporary catalogue is deleted all the same.
void TestStartup::unsavableSettingsStillDeleteTheCatalogue()
{
    const TAppPaths paths = TAppPaths::under(m_appDir->path(), m_settingsDir->path());
    QString temporaryPath;
    {
        TFormStormCalc window(paths, catalogue());
        temporaryPath = window.TempDatabasePath();
        window.show();
        QTRY_VERIFY(window.isStarted());
        QVERIFY(QDir().mkpath(paths.OptionsIniPath));
        m_messages.clear();
    }
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.first().caption, QCoreApplication::applicationName());
    QCOMPARE(m_messages.first().text, QStringLiteral("无法读取文件“%1”：file to open is a directory")
                                          .arg(QDir::toNativeSeparators(paths.OptionsIniPath)));
    QVERIFY(!QFile::exists(temporaryPath));
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
