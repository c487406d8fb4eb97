// What a start costs: the main window and ombrolex-calc map neither Qt Charts
// nor Qt Network until a window that needs them is opened, and opening one
// loads its plugin then.

#include "UnitStormCalc.h"
#include "MessageBoxes.h"
#include "ToolPluginLoader.h"
#include "ToolPlugins.h"

#include <QAction>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

using namespace Qt::StringLiterals;

namespace {

#ifdef Q_OS_WIN
// libzip and libsodium are linked into the online plugin there.
const QString Charts = u"Qt6Charts"_s;
// On Windows these are DLL base names; ".dll" is added when they are looked up.
const QStringList LateLibraries{Charts, u"Qt6Network"_s, u"ombrolex-online"_s};

// The libraries of LateLibraries this process has loaded.
QStringList MappedLateLibraries()
{
    QStringList mapped;
    for (const QString &library : LateLibraries) {
        // GetModuleHandleW finds a module only if the process already has it loaded, and it loads
        // nothing itself. The UTF-16 buffer serves as wchar_t text because wchar_t is 16 bits on
        // Windows.
        if (GetModuleHandleW(reinterpret_cast<const wchar_t *>((library + u".dll"_s).utf16())))
            mapped << library;
    }
    return mapped;
}
#else
const QString Charts = u"libQt6Charts"_s;
const QStringList LateLibraries{Charts, u"libQt6Network"_s, u"libzip"_s, u"libsodium"_s};

// The libraries of LateLibraries this process has mapped.
QStringList MappedLateLibraries()
{
    // The kernel lists every file mapped into the process here, one mapping per line.
    QFile maps(u"/proc/self/maps"_s);
    if (!maps.open(QIODevice::ReadOnly | QIODevice::Text))
        return {u"(/proc/self/maps unreadable)"_s};
    const QString text = QString::fromUtf8(maps.readAll());
    QStringList mapped;
    for (const QString &library : LateLibraries) {
        // Matching after a slash ties the name to the start of a file name, as in
        // ".../libzip.so.5".
        if (text.contains(u'/' + library))
            mapped << library;
    }
    return mapped;
}
#endif

} // namespace

class TestLoadOnFirstUse : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void theWindowStartsWithoutThem_data();
    void theWindowStartsWithoutThem();
    void calcRunsWithoutThem_data();
    void calcRunsWithoutThem();
    void aMissingPluginIsTheUsersMessage();

private:
    QStringList m_messages;
    QTemporaryDir m_appDir;
    QTemporaryDir m_settingsDir;
    // One window serves the whole test case, so each row of theWindowStartsWithoutThem sees what
    // the earlier rows loaded.
    std::unique_ptr<TFormStormCalc> m_window;
};

void TestLoadOnFirstUse::initTestCase()
{
    // Message boxes are collected instead of shown; any text here means a load reported an error.
    MessageBoxes::setSink([this](MessageBoxes::Kind, const QString &, const QString &text) { m_messages << text; });
    // OMBROLEX_PLUGIN_DIR comes from the build.
    TToolPluginLoader::setFolder(QStringLiteral(OMBROLEX_PLUGIN_DIR));
}

void TestLoadOnFirstUse::cleanupTestCase()
{
    // The window is destroyed here, before the test application ends.
    m_window.reset();
}

void TestLoadOnFirstUse::theWindowStartsWithoutThem_data()
{
    QTest::addColumn<QString>("opened");
    // The libraries expected to be mapped after the row's window is opened, counted over all rows
    // so far.
    QTest::addColumn<QStringList>("mappedThen");
    // One process, in order: each row opens one more.
    QTest::newRow("the design-storm window brings Qt Charts") << u"designstorm"_s << QStringList{Charts};
    QTest::newRow("the sewer window, Qt Charts already there") << u"sewer"_s << QStringList{Charts};
    QTest::newRow("the update and sharing bring Qt Network, libzip, libsodium")
        << u"online"_s << LateLibraries;
}

void TestLoadOnFirstUse::theWindowStartsWithoutThem()
{
    QFETCH(QString, opened);
    QFETCH(QStringList, mappedThen);
    // Only the first row starts the window. It checks that neither construction nor start maps any
    // of the libraries.
    if (!m_window) {
        QCOMPARE(MappedLateLibraries(), QStringList());
        m_window = std::make_unique<TFormStormCalc>(TAppPaths::under(m_appDir.path(), m_settingsDir.path()));
        m_window->show();
        QVERIFY(QTest::qWaitFor([this] { return m_window->isStarted(); }));
        QCOMPARE(MappedLateLibraries(), QStringList());
    }
    TFormStormCalc *window = m_window.get();

    if (opened == u"designstorm"_s) {
        window->Menu_DesignStorm->trigger();
        QVERIFY(window->designStormWindow());
        window->designStormWindow()->close();
    } else if (opened == u"sewer"_s) {
        window->Menu_SewerDesign->trigger();
        QVERIFY(window->sewerDesignWindow());
        window->sewerDesignWindow()->close();
    } else {
        // Without asking the publisher: what the update menu and sharing load.
        QVERIFY(TToolPluginLoader::load<TOnlinePlugin>(u"ombrolex-online"_s));
    }
    // The comparison is ordered, following LateLibraries.
    QCOMPARE(MappedLateLibraries(), mappedThen);
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join(u'\n')));
}

void TestLoadOnFirstUse::calcRunsWithoutThem_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("a report") << QStringList{u"--province"_s, u"北京"_s, u"--city"_s, u"北京"_s, u"-P"_s, u"5"_s, u"-t"_s,
                                             u"10"_s};
    QTest::newRow("the list of cities") << QStringList{u"--list"_s};
}

void TestLoadOnFirstUse::calcRunsWithoutThem()
{
    QFETCH(QStringList, arguments);
#ifdef Q_OS_WIN
    QSKIP("Windows' loader has no trace of its own to read (LD_DEBUG is Linux's)");
#endif
    // The dynamic loader names every library it maps, at start or later.
    QProcess calc;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With LD_DEBUG=files, the glibc loader writes a line to standard error for each file it
    // loads.
    environment.insert(u"LD_DEBUG"_s, u"files"_s);
    calc.setProcessEnvironment(environment);
    QTemporaryDir folder;
    // An empty custom formula file is created and passed, so the run reads one with no formulas.
    const QString customFile = folder.filePath(u"自定义暴雨强度公式.txt"_s);
    QFile empty(customFile);
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();
    calc.start(QStringLiteral(OMBROLEX_CALC), arguments + QStringList{u"--custom-file"_s, customFile});
    // Waits up to 60 seconds.
    QVERIFY(calc.waitForFinished(60000));
    const QString loaded = QString::fromLocal8Bit(calc.readAllStandardError());
    QCOMPARE(calc.exitCode(), 0);
    // Checks that tracing worked; without this, the absence checks below would pass on empty
    // output.
    QVERIFY2(loaded.contains(u"libQt6Core"_s), "LD_DEBUG=files told nothing");
    for (const QString &library : LateLibraries)
        QVERIFY2(!loaded.contains(library), qPrintable(library + u" was mapped"_s));
}

void TestLoadOnFirstUse::aMissingPluginIsTheUsersMessage()
{
    QTemporaryDir empty;
    // An empty folder makes the load fail. The guard restores the build's folder however the test
    // ends.
    TToolPluginLoader::setFolder(empty.path());
    const auto restore = qScopeGuard([] { TToolPluginLoader::setFolder(QStringLiteral(OMBROLEX_PLUGIN_DIR)); });
    try {
        TToolPluginLoader::load<TDesignStormPlugin>(u"ombrolex-designstorm"_s);
        // Reached only if load returns instead of throwing.
        QFAIL("a plugin was loaded from an empty folder");
    } catch (const OmbrolexError &error) {
        QVERIFY2(error.message().startsWith(u"缺少或无法载入程序文件 ombrolex-designstorm"_s), qPrintable(error.message()));
        QVERIFY(error.message().endsWith(u"请重新安装本程序。"_s));
    }
}

QTEST_MAIN(TestLoadOnFirstUse)
#include "tst_loadonfirstuse.moc"
