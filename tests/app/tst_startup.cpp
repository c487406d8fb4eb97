// Start-up and shut-down of the real main window on the offscreen platform.

#include "MessageBoxes.h"
#include "UnitStormCalc.h"
#include "OmbrolexApplication.h"
#include "TerminationSignals.h"
#include "IniFile.h"
#include "support/CatalogueFixture.h"
#include "support/FileBytes.h"
#include "support/FileSizeLimit.h"
#include "support/SystemReasons.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QStringEncoder>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace Qt::StringLiterals;

// One captured message box, holding its kind, caption and text as handed to the sink set in
// initTestCase. Tests compare these fields instead of showing real dialogs.
struct Message
{
    MessageBoxes::Kind kind;
    QString caption;
    QString text;
};

// Each test builds a real TFormStormCalc over two temporary folders. init replaces those folders,
// the fixture and the captured messages before every test, so nothing one test writes is seen by
// the next.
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
    void failedStartLeavesTheSavedStateAlone_data();
    void failedStartLeavesTheSavedStateAlone();
    void fullDiskAtShutDown_data();
    void fullDiskAtShutDown();
    void customFileThatDoesNotLoadLeavesTheCatalogue();

private:
    // Builds a four-row storm catalogue through the fixture. The default options carry version
    // 1.10, which the window shows in its title. openingFailures passes 1.09 instead to reach the
    // quiet other-version close.
    QString catalogue(const QStringList &options = {QStringLiteral("value"), QStringLiteral("1.10"),
                                                    QStringLiteral("2026-01-01")});

    // Stands for the program folder, while m_settingsDir is the settings root; both go to
    // TAppPaths::under in every test.
    std::unique_ptr<QTemporaryDir> m_appDir;
    std::unique_ptr<QTemporaryDir> m_settingsDir;
    std::unique_ptr<CatalogueFixture> m_fixture;
    // Filled only by the sink. Some tests clear it midway so that only boxes shown at shut-down
    // are counted.
    QList<Message> m_messages;
};

void TestStartup::initTestCase()
{
    // The font substitutes and the sink are installed once for the whole run. The lambda captures
    // this, so boxes from any window created in any test land in m_messages.
    OmbrolexApplication::installFontSubstitutes();
    MessageBoxes::setSink([this](MessageBoxes::Kind kind, const QString &caption, const QString &text) {
        m_messages.append({kind, caption, text});
    });
}

void TestStartup::init()
{
    // Replacing the pointer destroys the previous QTemporaryDir, which removes everything the last
    // test left in it.
    m_appDir = std::make_unique<QTemporaryDir>();
    m_settingsDir = std::make_unique<QTemporaryDir>();
    m_fixture = std::make_unique<CatalogueFixture>();
    m_messages.clear();
}

void TestStartup::cleanup()
{
    // Only the fixture is dropped here; the folders live on until the next init replaces them.
    m_fixture.reset();
}

QString TestStartup::catalogue(const QStringList &options)
{
    // Two rows use Chinese place names and two use Latin names in mixed case. The Latin rows let
    // firstStartListsProvincesAndCleansUp check case-insensitive sorting.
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
        // The window lives in its own block so its destructor has run before the last check that
        // the temporary catalogue was deleted.
        TFormStormCalc window(paths, catalogue());
        // Constructing the window, without showing it, is enough to create the settings folder,
        // copy the catalogue and fill the default inputs.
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
        // The expected size scales with the logical DPI using integer division. At 96 dpi it is
        // 459 x 591; at 120 dpi it is 459*120/96 = 573 by 591*120/96 = 738.
        QCOMPARE(window.centralWidget()->size(), QSize(459 * dpi / 96, 591 * dpi / 96));
        const QRect desktop = window.screen()->availableGeometry();
        const QRect outer = window.frameGeometry();
        // The frame, not the client area, is centred. For example, on a 1920-wide desktop starting
        // at 0 with a 500-wide frame, left is (1920-500)/2 = 710.
        QCOMPARE(outer.topLeft(), QPoint(desktop.left() + (desktop.width() - outer.width()) / 2,
                                         desktop.top() + (desktop.height() - outer.height()) / 2));
        QVERIFY(window.windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(!(window.windowFlags() & Qt::WindowMaximizeButtonHint));
        // isStarted turns true only once the event loop has run the start-up, so QTRY_VERIFY spins
        // the loop until it does or times out.
        QTRY_VERIFY(window.isStarted());
        // On failure, prints the first captured message, if any, so the cause is visible.
        QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.value(0).text));
        QCOMPARE(window.windowTitle(), QStringLiteral("霁川衡流(Ver1.10)"));
        QStringList listed;
        for (int i = 0; i < window.ListBoxProvince->count(); ++i)
            listed << window.ListBoxProvince->item(i)->text();
        // Case-insensitive: "anhui" sorts before "Zhejiang".
        QCOMPARE(listed.size(), 4);
        // Only the relative order is checked. Case-sensitive ordering would put "Zhejiang" before
        // "anhui", because uppercase letters sort first.
        QVERIFY(listed.indexOf(QStringLiteral("anhui")) < listed.indexOf(QStringLiteral("Zhejiang")));
    }
    QVERIFY2(!QFile::exists(temporaryPath), "the temporary catalogue must be deleted at exit");
}

void TestStartup::openingFailures_data()
{
    // failure picks how opening goes wrong. caption and text give the expected box; an empty text
    // means no box at all.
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
    // A well-formed catalogue whose version option differs from the program's.
    if (failure == QLatin1String("version")) {
        resource = catalogue({QStringLiteral("value"), QStringLiteral("1.09"), QStringLiteral("old")});
    } else {
        // 8192 bytes of 'x' form a file that is not a database. The "missing" row uses the same
        // file, but its temporary copy is removed before show, so opening fails on the absent copy
        // first.
        resource = m_appDir->filePath(QStringLiteral("garbage.db"));
        QFile file(resource);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(8192, 'x'));
    }
    TFormStormCalc window(TAppPaths::under(m_appDir->path(), m_settingsDir->path()), resource);
    // Removed between construction and show. The constructor has already made the copy, and the
    // start-up after show then finds it gone.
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
    // Seeds update/res/area with a single picture. The program folder has no res yet, so the
    // seeding path is taken.
    QVERIFY(app.mkpath(QStringLiteral("update/res/area")));
    QFile picture(app.filePath(QStringLiteral("update/res/area/北京.png")));
    QVERIFY(picture.open(QIODevice::WriteOnly));
    picture.write("png");
    picture.close();

    // Built once and reused, so both windows open the same catalogue file.
    const QString resource = catalogue();
    {
        // Construction alone, without show, must seed the folder.
        TFormStormCalc window(TAppPaths::under(m_appDir->path(), m_settingsDir->path()), resource);
    }
    // The picture now sits under res and update is gone, so the content was moved rather than
    // copied.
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
    // This path is never created, so the constructor cannot copy the catalogue.
    const QString resource = m_appDir->filePath(QStringLiteral("no-catalogue"));
    TFormStormCalc window(TAppPaths::under(m_appDir->path(), m_settingsDir->path()), resource);
    window.show();
    QTRY_COMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.first().kind, MessageBoxes::Kind::Error);
    QCOMPARE(m_messages.first().caption, QCoreApplication::applicationName());
    // The text is "<path>: <reason>", with the reason taken from MissingFileReason so the check
    // does not depend on the platform's wording.
    QCOMPARE(m_messages.first().text, resource + QStringLiteral(": ") + MissingFileReason());
    // Gives the event loop time to run any pending start-up; isStarted staying false shows it
    // never ran.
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
    // A saved duration of 15 is written before the window opens. The later check that the field
    // still reads the default 10 shows it was not restored.
    TIniFile(paths.OptionsIniPath).WriteString(QStringLiteral("LASTDATA"), QStringLiteral("降雨历时"), QStringLiteral("15"));
    // A single city whose formula field holds "x" where the other rows hold a number, so
    // evaluation fails on the first city.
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
    // The quoted formula is cut short with an ellipsis, and the box names the first offending
    // character.
    QCOMPARE(m_messages.first().text, QStringLiteral("出错：无法识别的数值!：“x*(1+0.811*(10g2))/(10+8)^(0.7…”第1个字符“x”"));
    // The first city is still selected even though its calculation failed.
    QCOMPARE(window.ListBoxCity->currentItem()->text(), QStringLiteral("北京"));
    QCOMPARE(window.EditStormTime->text(), QStringLiteral("10"));
    QVERIFY(window.windowTitle().isEmpty());
    QVERIFY(window.isVisible());
}

void TestStartup::terminationSignalShutsDownCleanly()
{
    const TAppPaths paths = TAppPaths::under(m_appDir->path(), m_settingsDir->path());
    // Held by a unique_ptr so it can be destroyed at a chosen point on the non-Windows path.
    auto window = std::make_unique<TFormStormCalc>(paths, catalogue());
    const QString temporaryPath = window->TempDatabasePath();
    // Ties termination signals to closing this window.
    TerminationSignals::closeOnTermination(window.get());
    window->show();
    QTRY_VERIFY(window->isStarted());
#ifdef Q_OS_WIN
    // Log-off: Qt says aboutToQuit as it does on WM_ENDSESSION, and Windows
    // then ends the process; the window is never destroyed.
    const int aboutToQuit = QCoreApplication::staticMetaObject.indexOfSignal("aboutToQuit()");
    // Invokes aboutToQuit directly through the meta-object. The checks below then run while the
    // window still exists, so the deletion and the save must come from that signal, not from the
    // destructor.
    qApp->qt_metacall(QMetaObject::InvokeMetaMethod, aboutToQuit, nullptr);
#else
    // raise returns 0 when the signal was delivered; the handler must then close the window
    // through the event loop.
    QCOMPARE(::raise(SIGTERM), 0);
    QTRY_VERIFY(!window->isVisible());
    window.reset();
#endif
    // Whichever path ran, the temporary catalogue is gone and the settings file exists.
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
        // A directory created at the settings file's path after start-up makes the save at
        // destruction fail.
        QVERIFY(QDir().mkpath(paths.OptionsIniPath));
        // Drops anything from start-up so that only the box shown at destruction is counted.
        m_messages.clear();
    }
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.first().caption, QCoreApplication::applicationName());
    // The path in the message uses native separators.
    QCOMPARE(m_messages.first().text, QStringLiteral("无法读取文件“%1”：这不是普通文件。请把它删除或改名，再重新启动程序。")
                                          .arg(QDir::toNativeSeparators(paths.OptionsIniPath)));
    QVERIFY(!QFile::exists(temporaryPath));
}

namespace {

// The user's saved state: a place only the custom file lists, and inputs
// and a switch unlike the defaults.
const QString SavedState = QStringLiteral("[LASTDATA]\r\n省=江苏\r\n市=南京\r\n公式编号=1\r\n重现期=5\r\n降雨历时=20\r\n"
                                          "流量校正系数=1.2\r\n汇水面积=800\r\n综合径流系数=0.7\r\n"
                                          "[OPTIONS]\r\n显示适用范围图示=0\r\n");

// Keeps an environment variable for one scope.
class EnvironmentVariable
{
public:
    // Records both the old value and whether the variable was set at all, because a variable set
    // to an empty value is not the same as an unset one.
    EnvironmentVariable(const char *name, const QByteArray &value)
        : m_name(name), m_old(qgetenv(name)), m_wasSet(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
    }
    ~EnvironmentVariable()
    {
        // Restores the old value, or removes the variable if it was not set before.
        if (m_wasSet)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // Stores the pointer, not a copy, so the string must outlive this object.
    const char *m_name;
    QByteArray m_old;
    bool m_wasSet;
};

} // namespace

// However start-up fails, closing the window must not put the defaults over
// the user's saved state; what the user changes afterwards is saved.
void TestStartup::failedStartLeavesTheSavedStateAlone_data()
{
    // failure picks the broken step. typedDuration, when not empty, is typed after start-up and
    // must be saved. In message, %1 is filled with shownFolder.
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("typedDuration"); // typed after start-up, or empty
    QTest::addColumn<QString>("message");       // the first message shown; %1 the temporary folder

    // The message prefixes the missing file's path, so %1 is the program folder and the name
    // follows it.
    QTest::newRow("catalogue missing from the program") << u"no catalogue"_s << QString()
                                                        << u"%1/no-catalogue: "_s + MissingFileReason();
    QTest::newRow("temporary folder that does not exist")
        << u"no temporary folder"_s << QString()
        << u"临时文件夹“%1”不存在，无法存放公式数据库。请检查临时文件夹的设置后重新启动程序。"_s;
    QTest::newRow("temporary folder full")
        << u"full temporary folder"_s << QString()
        << u"无法把公式数据库写入临时文件夹“%1”：文件太大。请检查该文件夹（是否已满、能否写入）后重新启动程序。"_s;
    QTest::newRow("catalogue that will not decipher")
        << u"garbage"_s << QString() << u"出错：file is encrypted or is not a database"_s;
    // This row and the next share a failure. The second types a duration after the failed start,
    // to check that edits made afterwards are still saved.
    QTest::newRow("first formula that cannot be evaluated")
        << u"bad formula"_s << QString() << u"出错：无法识别的数值!：“x*(1+0.811*(10g2))/(10+8)^(0.7…”第1个字符“x”"_s;
    QTest::newRow("first formula that cannot be evaluated, then a duration typed")
        << u"bad formula"_s << u"15"_s << u"出错：无法识别的数值!：“x*(1+0.811*(10g2))/(10+8)^(0.7…”第1个字符“x”"_s;
    // The third line of the custom file has two fields where nine are needed.
    QTest::newRow("custom file that does not load, holding the saved place")
        << u"bad custom file"_s << QString()
        << u"出错：自定义公式文件“%1”第3行只有2个字段，公式行应有9个以“|”分隔的字段。请修改或删除这一行。"_s;
}

void TestStartup::failedStartLeavesTheSavedStateAlone()
{
    QFETCH(QString, failure);
    QFETCH(QString, typedDuration);
    QFETCH(QString, message);

    // The full-folder row needs a per-process file-size limit and is skipped where none is
    // available.
    if (failure == u"full temporary folder"_s)
        SKIP_WITHOUT_FILE_SIZE_LIMIT();
    const TAppPaths paths = TAppPaths::under(m_appDir->path(), m_settingsDir->path());
    QVERIFY(paths.createOptionsFolder());
    // The settings are stored as GBK bytes and compared byte for byte at the end, so any rewrite
    // shows up.
    const QByteArray saved = gbk(SavedState);
    putFile(paths.OptionsIniPath, saved);
    // A separate folder set as the temporary folder for construction; it must be empty at the end.
    QTemporaryDir temporaryFolder;

    QString resource = catalogue();
    QString shownFolder = temporaryFolder.path();
    if (failure == u"no catalogue"_s) {
        resource = m_appDir->filePath(u"no-catalogue"_s);
        shownFolder = m_appDir->path();
    } else if (failure == u"no temporary folder"_s) {
        // The message shows this folder with native separators. For the full-folder row it shows
        // the folder's path exactly as QTemporaryDir gives it.
        shownFolder = QDir::toNativeSeparators(temporaryFolder.filePath(u"gone"_s));
    } else if (failure == u"garbage"_s) {
        resource = m_appDir->filePath(u"garbage.db"_s);
        putFile(resource, QByteArray(8192, 'x'));
    } else if (failure == u"bad formula"_s) {
        resource = m_fixture
                       ->storm({CatalogueFixture::stormHeader(),
                                CatalogueFixture::stormRow(1, u"北京"_s, u"北京"_s, 4369, u"x"_s, u"0.811"_s, {},
                                                           u"8"_s, u"0.711"_s)})
                       .options({u"value"_s, u"1.10"_s, u"2026-01-01"_s})
                       .build();
    } else if (failure == u"bad custom file"_s) {
        putFile(paths.CustomFormulaPath, gbk(u"// 我的公式\r\n50001|江苏|南京|4369|2001|0.811||8|0.711\r\n50002|江苏\r\n"_s));
        shownFolder = QDir::toNativeSeparators(paths.CustomFormulaPath);
    }

    std::unique_ptr<TFormStormCalc> window;
    {
        // The variable is set only around construction, because the constructor is what copies the
        // catalogue into the temporary folder; it is restored before show.
        const QString folder = failure == u"no temporary folder"_s ? temporaryFolder.filePath(u"gone"_s)
                                                                    : temporaryFolder.path();
        EnvironmentVariable tmpdir(TemporaryFolderVariable(), QFile::encodeName(folder));
        if (failure == u"full temporary folder"_s) {
            // A limit of zero bytes during construction makes writing the temporary copy fail with
            // "file too large".
            FileSizeLimit full(0);
            window = std::make_unique<TFormStormCalc>(paths, resource);
        } else {
            window = std::make_unique<TFormStormCalc>(paths, resource);
        }
    }
    window->show();
    // Waits for the first box. Only the first is compared, since a failed start may show more than
    // one.
    QTRY_VERIFY(!m_messages.isEmpty());
    QCOMPARE(m_messages.first().text, message.arg(shownFolder));
    // A short wait so any further queued start-up work has run before typing or closing.
    QTest::qWait(20);
    if (!typedDuration.isEmpty()) {
        // Typing is only tried in the row where start-up completes despite the bad formula.
        QVERIFY(window->isStarted());
        window->EditStormTime->setText(typedDuration);
    }
    const QString temporaryPath = window->TempDatabasePath();
    window.reset();

    // Untouched bytes are expected unless a duration was typed. In that case only "降雨历时=20"
    // changes, for example to "降雨历时=15".
    const QByteArray expected =
        typedDuration.isEmpty() ? saved : gbk(QString(SavedState).replace(u"降雨历时=20"_s, u"降雨历时="_s + typedDuration));
    QCOMPARE(fileBytes(paths.OptionsIniPath), expected);
    QVERIFY(temporaryPath.isEmpty() || !QFile::exists(temporaryPath));
    QCOMPARE(QDir(temporaryFolder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
}

// The settings file of more than 4 KB cannot be saved at exit: the error box
// says why, the old file stays whole, the temporary catalogue goes. The limit
// counts from the size of the new file.
void TestStartup::fullDiskAtShutDown_data()
{
    // Each name is turned into a byte limit by FileSizeLimitFor, together with the size of the
    // file the program writes.
    QTest::addColumn<QString>("limit");

    QTest::newRow("disk full") << u"full"_s;
    QTest::newRow("disk fills after 4 KB") << u"4 KB"_s;
    QTest::newRow("disk fills one byte short") << u"one short"_s;
}

void TestStartup::fullDiskAtShutDown()
{
    QFETCH(QString, limit);
    SKIP_WITHOUT_FILE_SIZE_LIMIT();

    const TAppPaths paths = TAppPaths::under(m_appDir->path(), m_settingsDir->path());
    QVERIFY(paths.createOptionsFolder());
    // In GBK, each history line takes 17, 18 or 19 bytes depending on the number of digits. The
    // 400 lines add 10*17 + 90*18 + 300*19 = 7490 bytes, well over 4096.
    QString text = SavedState + u"[历史]\r\n"_s;
    for (int i = 0; i < 400; ++i)
        text += u"记录%1=武汉 5 20\r\n"_s.arg(i);
    const QByteArray old = gbk(text);
    QVERIFY(old.size() > 4096);
    const QString resource = catalogue();

    // The limit covers only destruction, so only the shut-down save is constrained and start-up
    // runs normally.
    auto startAndStop = [&](rlim_t bytes) {
        auto window = std::make_unique<TFormStormCalc>(paths, resource);
        window->show();
        QTRY_VERIFY(window->isStarted());
        const QString temporaryPath = window->TempDatabasePath();
        {
            FileSizeLimit fileSizeLimit(bytes);
            window.reset();
        }
        QVERIFY(!QFile::exists(temporaryPath));
    };

    // A first run with room gives the size of the file the program writes.
    putFile(paths.OptionsIniPath, old);
    // An unlimited run measures the size of the file the program writes, which the limits are then
    // based on.
    startAndStop(RLIM_INFINITY);
    const qint64 newSize = QFileInfo(paths.OptionsIniPath).size();
    // The program's save differs from the old bytes, so a save really happens at exit.
    QVERIFY(fileBytes(paths.OptionsIniPath) != old);
    // Puts the old bytes back so the limited run starts from the same file.
    putFile(paths.OptionsIniPath, old);
    m_messages.clear();

    startAndStop(FileSizeLimitFor(limit, newSize));
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.first().caption, QCoreApplication::applicationName());
    QCOMPARE(m_messages.first().text,
             u"无法写入文件“%1”：文件太大"_s.arg(QDir::toNativeSeparators(paths.OptionsIniPath)));
    // The failed save leaves the old file byte for byte whole.
    QCOMPARE(fileBytes(paths.OptionsIniPath), old);
    // Only options.ini remains in its folder, so the failed write leaves no partial file beside
    // it.
    QCOMPARE(QDir(QFileInfo(paths.OptionsIniPath).path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{u"options.ini"_s});
}

// One bad line switches the user's formulas off, not the catalogue: the
// provinces are listed and the first city calculates; the box names the line
// and the caption keeps saying so.
void TestStartup::customFileThatDoesNotLoadLeavesTheCatalogue()
{
    const TAppPaths paths = TAppPaths::under(m_appDir->path(), m_settingsDir->path());
    putFile(paths.CustomFormulaPath, gbk(u"50001|湖南|长沙|4369|2001|0.811||8|0.711\r\n0|2\r\n"_s) + "50003|\xD7\xFF|x\r\n");
    TFormStormCalc window(paths, catalogue());
    window.show();
    QTRY_VERIFY(window.isStarted());
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.first().caption, u"错误"_s);
    QCOMPARE(m_messages.first().text,
             u"出错：自定义公式文件“%1”第3行不是有效的GBK文字，无法读取。没有字节顺序标记（BOM）又不是有效UTF-8的文件按GBK读取；"
             u"请把文件另存为ANSI或UTF-8编码，再重新启动程序。"_s.arg(QDir::toNativeSeparators(paths.CustomFormulaPath)));
    // The title keeps a note that the custom file was not loaded.
    QCOMPARE(window.windowTitle(), u"霁川衡流(Ver1.10) [自定义公式文件有误，未载入]"_s);
    // Only the four catalogue provinces appear; the custom file's province is absent.
    QCOMPARE(window.ListBoxProvince->count(), 4);
    QVERIFY(window.ListBoxProvince->findItems(u"湖南"_s, Qt::MatchExactly).isEmpty());
    QVERIFY(window.ListBoxCity->currentItem());
    // A non-empty result shows that the first city was calculated.
    QVERIFY(!window.Memo_Result->toPlainText().isEmpty());
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
