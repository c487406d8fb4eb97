// The main window with its auxiliary windows, on the shipped catalogue: the
// area picture beside it, parameter help, About, the design-storm window and
// the developers' self-tests.

#include "UnitStormCalc.h"
#include "MessageBoxes.h"
#include "DesktopServices.h"
#include "UnitAbout.h"
#include "UnitAreaDefine.h"
#include "UnitMyHint.h"
#include "ToolPluginLoader.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

// Runs the main window against the shipped catalogue with temporary application and settings
// folders for each test, and checks the windows it opens beside itself or over itself.
class TestAuxiliaryWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void areaPictureStandsBesideTheWindow();
    void parameterHelpShowsItsPicture();
    void aboutShowsTheCatalogue();
    void designStormOpensForTheShownCity();
    void sewerDesignOpensForTheShownCity_data();
    void sewerDesignOpensForTheShownCity();
    void stepAtTheLastCityChangesNothing();
    void stepWithoutASelectedCityLoadsTheFirst();
    void walkVisitsEveryCityWithoutAnError();

private:
    std::unique_ptr<TFormStormCalc> start();
    // Closes the modal window that the next call opens, once it is shown.
    void closeNextModal(QString *caption = nullptr);

    std::unique_ptr<QTemporaryDir> m_appDir;
    std::unique_ptr<QTemporaryDir> m_settingsDir;
    QStringList m_messages;
};

void TestAuxiliaryWindows::initTestCase()
{
    // Error and message boxes are turned into entries in m_messages, so no box blocks the run and
    // cleanup can report them.
    MessageBoxes::setSink([this](MessageBoxes::Kind, const QString &, const QString &text) { m_messages << text; });
    TAreaDefine::setErrorSink([this](const QString &, const QString &text) { m_messages << text; });
    // Claims every URL opened successfully, so no browser is launched during the tests.
    DesktopServices::setHook([](const QUrl &) { return true; });
    // The sewer design window lives in a plugin, which is loaded from this folder.
    TToolPluginLoader::setFolder(QStringLiteral(OMBROLEX_PLUGIN_DIR));
}

void TestAuxiliaryWindows::init()
{
    // Fresh folders for each test, so one test's settings or pictures cannot reach the next.
    m_appDir = std::make_unique<QTemporaryDir>();
    m_settingsDir = std::make_unique<QTemporaryDir>();
    m_messages.clear();
}

void TestAuxiliaryWindows::cleanup()
{
    // Fails a test that showed any message; if it has failed already, the messages are not
    // reported a second time.
    QVERIFY2(m_messages.isEmpty() || QTest::currentTestFailed(), qPrintable(m_messages.join(u'\n')));
}

std::unique_ptr<TFormStormCalc> TestAuxiliaryWindows::start()
{
    auto window = std::make_unique<TFormStormCalc>(TAppPaths::under(m_appDir->path(), m_settingsDir->path()));
    window->show();
    // Returns null if the window never finishes starting; every caller checks that with QVERIFY.
    if (!QTest::qWaitFor([&] { return window->isStarted(); }))
        return nullptr;
    return window;
}

void TestAuxiliaryWindows::closeNextModal(QString *caption)
{
    // A zero timer fires once the event loop runs again, which is inside the modal's own loop, so
    // the modal is active by then. With no modal shown it does nothing.
    QTimer::singleShot(0, this, [caption] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (caption)
            *caption = modal->windowTitle();
        modal->close();
    });
}

void TestAuxiliaryWindows::areaPictureStandsBesideTheWindow()
{
    // A picture of the user's own for one city: found by the same search.
    QVERIFY(QDir(m_appDir->path()).mkpath(u"res"_s));
    QImage picture(120, 140, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    // The name is province-city, matching the catalogue's 北京 entry, in the res folder under the
    // application folder.
    QVERIFY(picture.save(m_appDir->filePath(u"res/北京-北京.png"_s)));

    auto window = start();
    QVERIFY(window);
    // Room on its right on the test's 800 × 600 screen; centred there it
    // has room on neither side and the picture goes to the screen's corner.
    window->move(0, 0);
    const auto found = window->ListBoxProvince->findItems(u"北京"_s, Qt::MatchExactly);
    QCOMPARE(found.size(), 1);
    window->ListBoxProvince->setCurrentItem(found.first());
    TFormAreaDefine *area = window->AreaDefine().FormAreaDefine();
    QVERIFY(area);
    QTRY_VERIFY(area->isVisible());
    // The picture's left edge is one pixel past the main window's frame, with the same top.
    QCOMPARE(area->x(), window->frameGeometry().right() + 1);
    QCOMPARE(area->y(), window->frameGeometry().top());
    // The main window keeps the keyboard (the offscreen platform activates
    // every window it shows, so the request is what can be checked here).
    QVERIFY(area->testAttribute(Qt::WA_ShowWithoutActivating));

    // Unchecked, the window goes; a city without a picture hides it.
    window->menu_ShowAreaDefine->trigger();
    QVERIFY(!window->AreaDefine().FormAreaDefine());
    window->menu_ShowAreaDefine->trigger();
    QVERIFY(window->AreaDefine().FormAreaDefine());
    window->ListBoxProvince->setCurrentRow(0);
    // Only checked when the first province is not 北京, since its own picture would keep the window
    // showing.
    if (window->ListBoxProvince->currentItem()->text() != u"北京"_s)
        QTRY_VERIFY(!window->AreaDefine().FormAreaDefine()->isVisible());
}

void TestAuxiliaryWindows::parameterHelpShowsItsPicture()
{
    auto window = start();
    QVERIFY(window);
    QVERIFY(window->SpeedButton3->isEnabled());
    QString caption;
    closeNextModal(&caption);
    // The help box is modal, so click returns only after closeNextModal has read its title and
    // closed it.
    window->SpeedButton3->click();
    QCOMPARE(caption, u"流量校正系数k"_s);
    QVERIFY(window->FormMyHint);
    // The hint window keeps the fixed size of its picture.
    QCOMPARE(window->FormMyHint->size(), QSize(385, 111));
}

void TestAuxiliaryWindows::aboutShowsTheCatalogue()
{
    auto window = start();
    QVERIFY(window);
    closeNextModal();
    window->Menu_About->trigger();
    QVERIFY(window->FormAbout);
    // The count must match the formulas the session loaded, not a number fixed in the test.
    QCOMPARE(window->FormAbout->Label_FormulaNum->text(), u"公式总数：%1"_s.arg(window->Session().formulaCount()));
    QCOMPARE(window->FormAbout->Label_Version->text(), u"版本：Ver1.10"_s);
}

void TestAuxiliaryWindows::designStormOpensForTheShownCity()
{
    auto window = start();
    QVERIFY(window);
    window->Menu_DesignStorm->trigger();
    QWidget *storm = window->designStormWindow();
    QVERIFY(storm);
    QVERIFY(storm->isVisible());
    // Application modal, so the main window cannot change city while it is open.
    QCOMPARE(storm->windowModality(), Qt::ApplicationModal);
    QVERIFY(storm->windowTitle().contains(window->Session().loadedCity().city));
    storm->close();
    // QTRY because the window's pointer clears only after the close has been processed.
    QTRY_VERIFY(!window->designStormWindow());
}

void TestAuxiliaryWindows::sewerDesignOpensForTheShownCity_data()
{
    QTest::addColumn<bool>("fromPopup");
    QTest::newRow("from the edit menu") << false;
    QTest::newRow("from the formula's pop-up menu") << true;
}

void TestAuxiliaryWindows::sewerDesignOpensForTheShownCity()
{
    QFETCH(bool, fromPopup);
    auto window = start();
    QVERIFY(window);
    (fromPopup ? window->PopupSewerDesign : window->Menu_SewerDesign)->trigger();
    // The window's class lives in its plugin: asked by name.
    QWidget *sewer = window->sewerDesignWindow();
    QVERIFY(sewer);
    // The class is not linked into the test, so it is checked by its meta-object name.
    QVERIFY(sewer->inherits("TFormSewerDesign"));
    QVERIFY(sewer->isVisible());
    QCOMPARE(sewer->windowModality(), Qt::ApplicationModal);
    QVERIFY(sewer->windowTitle().contains(window->Session().loadedCity().city));
    // The caption label is found by its object name, for the same reason.
    QVERIFY(sewer->findChild<QLabel *>(u"LabelCaption"_s)->text().contains(window->Session().loadedCity().city));
    sewer->close();
    QTRY_VERIFY(!window->sewerDesignWindow());
}

void TestAuxiliaryWindows::stepAtTheLastCityChangesNothing()
{
    auto window = start();
    QVERIFY(window);
    // The last city of the last province, where a step forward has nowhere to go.
    window->ListBoxProvince->setCurrentRow(window->ListBoxProvince->count() - 1);
    window->ListBoxCity->setCurrentRow(window->ListBoxCity->count() - 1);
    const QString report = window->Memo_Result->toPlainText();
    const int province = window->ListBoxProvince->currentRow();
    const int city = window->ListBoxCity->currentRow();
    // The report is compared as text, so any reload, even of the same city, would fail the test
    // only if the text changed.
    window->Button2Click();
    QCOMPARE(window->ListBoxProvince->currentRow(), province);
    QCOMPARE(window->ListBoxCity->currentRow(), city);
    QCOMPARE(window->Memo_Result->toPlainText(), report);
}

void TestAuxiliaryWindows::stepWithoutASelectedCityLoadsTheFirst()
{
    auto window = start();
    QVERIFY(window);
    window->ListBoxProvince->setCurrentRow(window->ListBoxProvince->count() - 1);
    {
        // Blocking signals keeps the deselection from loading or clearing anything, so the step
        // starts with no city selected.
        const QSignalBlocker blocker(window->ListBoxCity);
        window->ListBoxCity->setCurrentRow(-1);
    }
    // Cleared first, so a non-empty report afterwards proves the step loaded a city.
    window->Memo_Result->clear();
    window->Button2Click();
    QCOMPARE(window->ListBoxCity->currentRow(), 0);
    QVERIFY(!window->Memo_Result->toPlainText().isEmpty());
}

void TestAuxiliaryWindows::walkVisitsEveryCityWithoutAnError()
{
    auto window = start();
    QVERIFY(window);
    // Shortens the pause between cities in the walk.
    window->selfTestDelay = 1;
    // The city shown at start keeps its report when the walk reaches it:
    // the report box does not change then.
    QStringList visited{window->Session().loadedCity().province + u'-' + window->Session().loadedCity().city};
    // Every change of the report records the city loaded at that moment; repeats are ignored.
    QObject::connect(window->Memo_Result, &QPlainTextEdit::textChanged, this, [&] {
        const QString place = window->Session().loadedCity().province + u'-' + window->Session().loadedCity().city;
        if (!visited.contains(place))
            visited << place;
    });
    // Runs the whole walk before returning, which is why the counts can be checked straight after.
    window->Button1Click();
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join(u'\n')));
    int cities = 0;
    for (const QString &province : window->Session().provinceNames())
        cities += int(window->Session().cityNames(province).size());
    // One entry for each city in every province means the walk missed none.
    QCOMPARE(visited.size(), cities);
    // The walk ends on the last province and its last city.
    QCOMPARE(window->ListBoxProvince->currentRow(), window->ListBoxProvince->count() - 1);
    QCOMPARE(window->ListBoxCity->currentRow(), window->ListBoxCity->count() - 1);
}

QTEST_MAIN(TestAuxiliaryWindows)
#include "tst_auxiliarywindows.moc"
