// The main window at work, driven like a user would: lists, formula box,
// keystrokes, wrong inputs, the return-period list, the settings file and
// the picture export. A real enciphered catalogue and real files in
// temporary folders.

#include "BalloonHint.h"
#include "ElidingComboBox.h"
#include "FormulaPanel.h"
#include "FormulaPicture.h"
#include "MessageBoxes.h"
#include "OmbrolexApplication.h"
#include "UnitStormCalc.h"
#include "InputFields.h"
#include "IniFile.h"
#include "support/CatalogueFixture.h"
#include "support/WidgetItems.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

using namespace Qt::StringLiterals;

namespace {

// Builds one catalogue row for the test province 测试省, with 全市 and 测试出处 in the last two fields and
// an empty field between c and b. Row 1's values show up in the window as the numerator
// 2001(1+0.811lgP) over (t+8) raised to 0.711, so a1, c, b and n end up as a1(1+c·lgP)/(t+b)^n.
// The formula box lists the title after the formula's ordinal. prior sets the order among a city's
// formulas.
QString row(int id, const QString &city, int type, const QString &a1, const QString &c, const QString &b,
            const QString &n, const QString &title, const QString &condition, int prior, const QString &hide = {})
{
    return CatalogueFixture::stormRow(id, u"测试省"_s, city, type, a1, c, {}, b, n, title, condition, prior, hide,
                                      u"全市"_s, u"测试出处"_s);
}

} // namespace

// Each private slot is one test, and init() and cleanup() wrap each one. The catalogue is built
// once in initTestCase and shared by every test. The two folders are new for each test, so no test
// sees another's settings file or custom formula file.
class TestMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void cityShowsItsFormulas();
    void userActionInAListRunsItsHandler_data();
    void userActionInAListRunsItsHandler();
    void autoCalculationCityDisablesTheFormulaBox();
    void returnPeriodListOfTypeFour();
    void badReturnPeriodLeavesNoSelection();
    void customFileAddsProvincesAndHidesCities();
    void longCityNamesElidedAlikeShowTheirWholeName();
    void keystrokeRecalculates();
    void wrongInputShowsBalloon_data();
    void wrongInputShowsBalloon();
    void keyFilterLetsNumbersThrough_data();
    void keyFilterLetsNumbersThrough();
    void editingKeysReachTheBox_data();
    void editingKeysReachTheBox();
    void denominatorIsCentredUnderTheNumerator_data();
    void denominatorIsCentredUnderTheNumerator();
    void wideningTheWindowAppliesTheResizeRule();
    void noMatchingFormulaShowsTheMessageState();
    void calculationErrorLeavesMemoEmpty();
    void firstStartWritesAllNineKeysInOrder();
    void stateRoundTripsThroughOptionsIni();
    void savedStateFallsBack_data();
    void savedStateFallsBack();
    void exportedPicturesDecode_data();
    void exportedPicturesDecode();
    void pictureIsWhatTheBarShows_data();
    void pictureIsWhatTheBarShows();
    void abandonedExportWritesNothing_data();
    void abandonedExportWritesNothing();

    void balloonFollowsItsError();
    void balloonStaysOnTheScreen();
    void releaseWithoutPressDoesNotRecalculate();
    void intermediateValueShowsItsErrorInTheReport();
    void qtTextsAreChinese_data();
    void qtTextsAreChinese();
    void blankClickKeepsTheSelection();
    void reportKeepsItsScrollPlace();
    void tabLeavesAWrongBox();
    void enterMovesToTheNextBox();
    void longTitleIsElidedWithAHint();
    void windowKeepsItsMinimumSize();
    void placeAndPictureFolderRoundTrip();
    void pictureNameIsSafe_data();
    void pictureNameIsSafe();
    void reportCopiesToTheClipboard();
    void failingUserFormulaNamesItsLine();

private:
    // Returns nullptr if the window never reports itself started, so every caller has to QVERIFY
    // the result before using it.
    std::unique_ptr<TFormStormCalc> start();
    // Started with a city of the test province clicked, as most tests begin.
    std::unique_ptr<TFormStormCalc> startAt(const QString &city);
    // Tests call this before start(), so the file is in the application folder when the window is
    // constructed.
    void writeCustomFile(const QStringList &lines);

    // The application folder, where the custom formula file is written.
    std::unique_ptr<QTemporaryDir> m_appDir;
    // The settings folder, which holds the options file.
    std::unique_ptr<QTemporaryDir> m_settingsDir;
    // The enciphered catalogue built by m_fixture, passed to every window.
    QString m_catalogue;
    CatalogueFixture m_fixture;
    // Message texts caught by the sink in place of message boxes; cleanup fails a test that leaves
    // any here.
    QStringList m_errors;
};

void TestMainWindow::initTestCase()
{
    // Called once, before any window exists.
    OmbrolexApplication::installFontSubstitutes();
    // Lists sort by the user's locale: a Chinese user's, in pinyin order.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    // Instead of a message box, each message's text is appended to m_errors, so tests can compare
    // the exact wording.
    MessageBoxes::setSink([this](MessageBoxes::Kind, const QString &, const QString &text) { m_errors << text; });

    // Rows are grouped by city, with ids 1–3, 10–11, 20–22, 30, 40 and 50. Type 4386 (row 3) is
    // the one the window shows as an i= formula in mm/min; the others show as q=. Conditions such
    // as P>10|T≤120 are read by the city's selection rule, never by the title.
    QStringList storm{CatalogueFixture::stormHeader(),
                      row(1, u"甲市"_s, 4369, u"2001"_s, u"0.811"_s, u"8"_s, u"0.711"_s, u"T1"_s, {}, 1),
                      row(2, u"甲市"_s, 4369, u"1000"_s, u"0.5"_s, u"5"_s, u"0.6"_s, u"T2"_s, {}, 2),
                      row(3, u"甲市"_s, 4386, u"9.686"_s, u"0.887"_s, u"11.23"_s, u"0.658"_s, u"T3"_s, {}, 3),
                      // Conditions: P≤10 first, then P>10.
                      row(10, u"乙市"_s, 4369, u"2001"_s, u"0.811"_s, u"8"_s, u"0.711"_s, u"P≤10"_s, u"P≤10"_s, 1),
                      row(11, u"乙市"_s, 4369, u"1500"_s, u"0.7"_s, u"8"_s, u"0.7"_s, u"P>10"_s, u"P>10|T≤120"_s, 2),
                      // Return-period list.
                      row(20, u"丙市"_s, 4369, u"2000"_s, u"0"_s, u"8"_s, u"0.7"_s, u"P=2"_s, u"P=2"_s, 1),
                      row(21, u"丙市"_s, 4369, u"2500"_s, u"0"_s, u"8"_s, u"0.7"_s, u"P=5"_s, u"P=5"_s, 2),
                      row(22, u"丙市"_s, 4369, u"3000"_s, u"0"_s, u"8"_s, u"0.7"_s, u"P=10"_s, u"P=10"_s, 3),
                      // A formula that cannot be evaluated.
                      row(30, u"壬市"_s, 4369, u"x"_s, u"0.5"_s, u"8"_s, u"0.7"_s, u"坏"_s, {}, 1),
                      // A city whose only formula the custom file hides.
                      row(40, u"戊市"_s, 4369, u"1"_s, u"0.5"_s, u"8"_s, u"0.7"_s, u"T"_s, {}, 1),
                      // A return-period list whose condition is no number.
                      row(50, u"己市"_s, 4369, u"2000"_s, u"0"_s, u"8"_s, u"0.7"_s, u"坏"_s, u"P=abc"_s, 1)};
    // The autocity table marks 乙市 with calc_type 2, which picks a formula by its condition. 丙市 and
    // 己市 get calc_type 4, which offers a list of return periods.
    m_catalogue = m_fixture.storm(storm)
                      .autocity({u"province\tcity\tcalc_type\tautocityid"_s, u"测试省\t乙市\t2\t1"_s,
                                 u"测试省\t丙市\t4\t2"_s, u"测试省\t己市\t4\t3"_s})
                      .build();
}

// New folders every test: the options file does not exist at first start, which
// firstStartWritesAllNineKeysInOrder depends on.
void TestMainWindow::init()
{
    m_appDir = std::make_unique<QTemporaryDir>();
    m_settingsDir = std::make_unique<QTemporaryDir>();
    m_errors.clear();
}

void TestMainWindow::cleanup()
{
    // An unexpected message fails a test that otherwise passed. A test already failing is not
    // reported twice. calculationErrorLeavesMemoEmpty is exempt by name because it leaves its
    // expected message in m_errors.
    QVERIFY2(m_errors.isEmpty() || QTest::currentTestFailed() || QByteArray(QTest::currentTestFunction()) == "calculationErrorLeavesMemoEmpty",
             qPrintable(m_errors.join(u'\n')));
}

std::unique_ptr<TFormStormCalc> TestMainWindow::start()
{
    // The window is given paths under this test's two temporary folders.
    auto window = std::make_unique<TFormStormCalc>(TAppPaths::under(m_appDir->path(), m_settingsDir->path()), m_catalogue);
    // Every export test installs its own lambda here before calling BMP1Click.
    window->saveDialog = nullptr;
    window->show();
    // QTest::qWaitFor polls with its default timeout of five seconds while processing events.
    if (!QTest::qWaitFor([&] { return window->isStarted(); }))
        return nullptr;
    return window;
}

std::unique_ptr<TFormStormCalc> TestMainWindow::startAt(const QString &city)
{
    // If start() failed, nothing is clicked and nullptr is passed on for the caller's QVERIFY to
    // catch.
    auto window = start();
    if (window) {
        clickRow(window->ListBoxProvince, u"测试省"_s);
        clickRow(window->ListBoxCity, city);
    }
    return window;
}

void TestMainWindow::writeCustomFile(const QStringList &lines)
{
    QFile file(m_appDir->filePath(u"自定义暴雨强度公式.txt"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file is encoded as GBK, with CRLF after every line including the last.
    QStringEncoder gbk("GBK");
    file.write(gbk.encode(lines.join(u"\r\n"_s) + u"\r\n"_s));
}

void TestMainWindow::cityShowsItsFormulas()
{
    auto window = start();
    QVERIFY(window);
    clickRow(window->ListBoxProvince, u"测试省"_s);
    // The cities are sorted in pinyin order: bing, ji, jia, ren, wu, yi.
    QCOMPARE(itemsOf(window->ListBoxCity), (QStringList{u"丙市"_s, u"己市"_s, u"甲市"_s, u"壬市"_s, u"戊市"_s, u"乙市"_s}));
    clickRow(window->ListBoxCity, u"甲市"_s);
    QCOMPARE(itemsOf(window->ComboBoxFormulaInCity), (QStringList{u"公式一 T1"_s, u"公式二 T2"_s, u"公式三 T3"_s}));
    QCOMPARE(window->Label_Notice->text(), u"共包括3个公式"_s);
    // Rows 1.5 times the 12-pixel font high.
    QCOMPARE(window->ListBoxCity->visualItemRect(window->ListBoxCity->item(1)).height(), 18 * window->logicalDpiX() / 96);
    QVERIFY(window->ComboBoxFormulaInCity->isEnabled());
    QVERIFY(window->ButtonModify->isEnabled());
    QCOMPARE(window->ComboBoxFormulaInCity->currentIndex(), 0);
    // Row 1's a1 = 2001 and c = 0.811 give this numerator.
    QCOMPARE(window->PanelFormula->LabelFormulaTop->text(), u"2001(1+0.811lgP)"_s);
    QVERIFY(window->Memo_Result->toPlainText().startsWith(u"计算过程：\n暴雨强度公式：\n"_s));

    // Picking another formula recalculates with it.
    window->ComboBoxFormulaInCity->setCurrentIndex(2);
    // After the index is set, the handler is called directly, as a user's pick would run it.
    window->ComboBoxFormulaInCityChange();
    QCOMPARE(window->PanelFormula->LabelFormulaLeft->text(), u"i="_s);
    // Row 3's numbers, type 4386, give the i= form in mm/min.
    QVERIFY(window->Memo_Result->toPlainText().contains(u"i=9.686(1+0.887lgP)/(t+11.23)^0.658 (mm/min)"_s));
}

void TestMainWindow::userActionInAListRunsItsHandler_data()
{
    QTest::addColumn<bool>("inProvinceList");
    QTest::addColumn<QString>("startCity");
    QTest::addColumn<QString>("action"); // "click" on the row, or a key pressed in the list
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("expectedCity");
    QTest::addColumn<QString>("expectedNotice");
    QTest::addColumn<int>("expectedFormula");

    // In every row the starting city is first moved to its second formula, where it has one, so a
    // reload is seen as a return to index 0.
    QTest::newRow("clicking the selected city again reloads it from its first formula")
        << false << u"甲市"_s << u"click"_s << u"甲市"_s << u"甲市"_s << u"共包括3个公式"_s << 0;
    // Clicking the province again reloads the list and selects its first city, 丙市. That city's
    // notice carries the automatic-calculation tag.
    QTest::newRow("clicking the selected province again lists its cities anew")
        << true << u"甲市"_s << u"click"_s << u"测试省"_s << u"丙市"_s << u"共包括3个公式 [按P-t自动计算]"_s << 0;
    QTest::newRow("clicking another city loads it")
        << false << u"甲市"_s << u"click"_s << u"乙市"_s << u"乙市"_s << u"共包括2个公式 [按P-t自动计算]"_s << 0;
    // 戊市 has a single formula; in pinyin order the next city is 乙市.
    QTest::newRow("the down arrow in the city list loads the next city")
        << false << u"戊市"_s << u"down"_s << QString() << u"乙市"_s << u"共包括2个公式 [按P-t自动计算]"_s << 0;
}

// A click runs the list's handler even on the row already selected; the
// keyboard moving the selection runs it too.
void TestMainWindow::userActionInAListRunsItsHandler()
{
    QFETCH(bool, inProvinceList);
    QFETCH(QString, startCity);
    QFETCH(QString, action);
    QFETCH(QString, row);
    QFETCH(QString, expectedCity);
    QFETCH(QString, expectedNotice);
    QFETCH(int, expectedFormula);

    auto window = start();
    QVERIFY(window);
    clickRow(window->ListBoxProvince, u"测试省"_s);
    clickRow(window->ListBoxCity, startCity);
    // This step is skipped where there is only one formula; 戊市 has one.
    if (window->ComboBoxFormulaInCity->count() > 1) {
        window->ComboBoxFormulaInCity->setCurrentIndex(1);
        window->ComboBoxFormulaInCityChange();
    }
    // The notice is cleared so that the compared text can only come from the reload the action
    // causes.
    window->Label_Notice->clear();

    QListWidget *list = inProvinceList ? window->ListBoxProvince : window->ListBoxCity;
    // Every city load fills the formula box once.
    QSignalSpy loads(window->ComboBoxFormulaInCity->model(), &QAbstractItemModel::rowsInserted);
    if (action == u"click") {
        const auto found = list->findItems(row, Qt::MatchExactly);
        QVERIFY(!found.isEmpty());
        // A real mouse event at the row's centre on the viewport, not a programmatic selection, so
        // the list's own click handling runs.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.first()).center());
    } else {
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Down);
    }
    // Exactly one load: zero would mean a click on the selected row was ignored, and two would
    // mean the handler ran twice.
    QCOMPARE(loads.count(), 1);
    QCOMPARE(window->ListBoxCity->currentItem()->text(), expectedCity);
    QCOMPARE(window->Label_Notice->text(), expectedNotice);
    QCOMPARE(window->ComboBoxFormulaInCity->currentIndex(), expectedFormula);
}

void TestMainWindow::autoCalculationCityDisablesTheFormulaBox()
{
    auto window = startAt(u"乙市"_s);
    QVERIFY(window);
    QCOMPARE(window->Label_Notice->text(), u"共包括2个公式 [按P-t自动计算]"_s);
    QVERIFY(!window->ComboBoxFormulaInCity->isEnabled());
    QVERIFY(!window->ButtonModify->isEnabled());
    QVERIFY(!window->menu_modify->isEnabled());
    QVERIFY(!window->menu_Del->isEnabled());
    // A city under calc_type 2 gets a third entry, 临时, after its two catalogue formulas.
    QCOMPARE(itemsOf(window->ComboBoxFormulaInCity), (QStringList{u"公式一 P≤10"_s, u"公式二 P>10"_s, u"临时"_s}));
    // P = 2 matches the first condition.
    QCOMPARE(window->ComboBoxFormulaInCity->currentIndex(), 0);

    // setText leaves the cursor at the end, so the typed 5 makes 10.55. That is above 10, so the
    // second condition applies and formula index 1 is chosen.
    window->EditRepeatYear->setText(u"10.5"_s);
    QTest::keyClick(window->EditRepeatYear, Qt::Key_5);
    QCOMPARE(window->EditRepeatYear->text(), u"10.55"_s);
    QCOMPARE(window->ComboBoxFormulaInCity->currentIndex(), 1);
    QVERIFY(window->Memo_Result->toPlainText().contains(u"适用条件：P>10"_s));

    // An ordinary city enables the box again.
    clickRow(window->ListBoxCity, u"甲市"_s);
    QVERIFY(window->ComboBoxFormulaInCity->isEnabled());
    QVERIFY(window->menu_Del->isEnabled());
}

void TestMainWindow::returnPeriodListOfTypeFour()
{
    auto window = startAt(u"甲市"_s);
    QVERIFY(window);
    // P is set to 7, which is not in 丙市's list, to show that the list's first period replaces it.
    window->EditRepeatYear->setText(u"7"_s);
    clickRow(window->ListBoxCity, u"丙市"_s);
    QCOMPARE(itemsOf(window->ComboBoxRepeatYear), (QStringList{u"2"_s, u"5"_s, u"10"_s}));
    QVERIFY(window->ComboBoxRepeatYear->isVisible());
    QVERIFY(!window->EditRepeatYear->isVisible());
    // Exactly over the box: same left, top and width, and its designed height.
    const QRect edit = window->EditRepeatYear->geometry();
    // At 96 DPI the list is 22 pixels high; at 144 DPI it is 33.
    QCOMPARE(window->ComboBoxRepeatYear->geometry(),
             QRect(edit.left(), edit.top(), edit.width(), 22 * window->logicalDpiX() / 96));
    QCOMPARE(window->EditRepeatYear->text(), u"2"_s);
    QVERIFY(window->Memo_Result->toPlainText().contains(u"P = 2年"_s));

    // Period 5 is paired with the formula whose condition is P=5, row 21.
    window->ComboBoxRepeatYear->setCurrentIndex(1);
    window->ComboBoxRepeatYearChange();
    QCOMPARE(window->EditRepeatYear->text(), u"5"_s);
    QCOMPARE(window->ComboBoxFormulaInCity->currentIndex(), 1);
    // Row 21 has c = 0, and the report writes its formula without the lgP factor.
    QVERIFY(window->Memo_Result->toPlainText().contains(u"q=2500/(t+8)^0.7"_s));

    clickRow(window->ListBoxCity, u"甲市"_s);
    QVERIFY(!window->ComboBoxRepeatYear->isVisible());
    QVERIFY(window->EditRepeatYear->isVisible());
}

void TestMainWindow::badReturnPeriodLeavesNoSelection()
{
    auto window = startAt(u"丙市"_s);
    QVERIFY(window);
    const QString previous = window->Memo_Result->toPlainText();
    // Cleared so that only the message from loading 己市 is compared.
    m_errors.clear();
    clickRow(window->ListBoxCity, u"己市"_s);
    // The condition P=abc stops the load with a conversion message.
    QCOMPARE(m_errors, QStringList{u"'abc' is not a valid floating point value"_s});
    // Emptied again so that cleanup does not fail this test.
    m_errors.clear();
    QCOMPARE(itemsOf(window->ComboBoxFormulaInCity), (QStringList{u"公式一 坏"_s, u"临时"_s}));
    QCOMPARE(window->ComboBoxFormulaInCity->currentIndex(), -1);
    QCOMPARE(window->Memo_Result->toPlainText(), previous); // no calculation ran
    // The list was emptied before the bad condition stopped the load; the
    // previous city's periods are gone.
    QCOMPARE(window->ComboBoxRepeatYear->count(), 0);
}

void TestMainWindow::customFileAddsProvincesAndHidesCities()
{
    // The first line is a comment, "0|40" goes with id 40 (戊市) dropping out, and the line with id
    // 1 replaces catalogue row 1. The other lines use the field order
    // id|province|city|type|a1|c|(empty)|b|n.
    writeCustomFile({u"// 我的公式"_s, u"0|40"_s, u"50001|自定义省|自定义市|4369|1800|0.8||9|0.7"_s,
                     u"50002|测试省|甲市|4369|1900|0.8||9|0.7"_s, u"1|测试省|甲市|4369|2100|0.8||9|0.7"_s});
    auto window = start();
    QVERIFY(window);
    QVERIFY(itemsOf(window->ListBoxProvince).contains(u"自定义省"_s));
    clickRow(window->ListBoxProvince, u"测试省"_s);
    QVERIFY2(!itemsOf(window->ListBoxCity).contains(u"戊市"_s), "a city whose formulas are all hidden is not listed");
    clickRow(window->ListBoxCity, u"甲市"_s);
    // Catalogue formulas by prior, then the file's lines; id 1 moves to the end.
    QCOMPARE(itemsOf(window->ComboBoxFormulaInCity),
             (QStringList{u"公式一 T2"_s, u"公式二 T3"_s, u"公式三 自定义"_s, u"公式四 自定义"_s}));
    clickRow(window->ListBoxProvince, u"自定义省"_s);
    QCOMPARE(itemsOf(window->ListBoxCity), QStringList{u"自定义市"_s});
    // Clicking the province loads its only city, and the panel shows a1 = 1800 and c = 0.8 from
    // the file.
    QCOMPARE(window->PanelFormula->LabelFormulaTop->text(), u"1800(1+0.8lgP)"_s);
}

void TestMainWindow::longCityNamesElidedAlikeShowTheirWholeName()
{
    // The two names are the same up to the character before the last two, so once elided they look
    // identical in the list.
    const QString west = u"广州市番禺区南沙新区西部片区"_s;
    const QString east = u"广州市番禺区南沙新区东部片区"_s;
    writeCustomFile({u"50001|自定义省|"_s + west + u"|4369|1800|0.8||9|0.7"_s,
                     u"50002|自定义省|"_s + east + u"|4369|1900|0.8||9|0.7"_s});
    auto window = start();
    QVERIFY(window);
    clickRow(window->ListBoxProvince, u"自定义省"_s);
    QListWidget *list = window->ListBoxCity;
    // East before west in pinyin (dong, xi).
    QCOMPARE(itemsOf(list), (QStringList{east, west}));
    // The name must be wider than the viewport; otherwise the list draws it whole and the tooltip
    // would prove nothing.
    QVERIFY(list->fontMetrics().horizontalAdvance(west) > list->viewport()->width());
    for (int row = 0; row < 2; ++row) {
        const QPoint at = list->visualItemRect(list->item(row)).center();
        // A tooltip help event is sent at each row's centre, with the matching global position, as
        // a mouse hover would produce.
        QHelpEvent hint(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(list->viewport(), &hint);
        // The check polls for up to the default five seconds until the tooltip appears.
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), list->item(row)->text());
    }
}

void TestMainWindow::keystrokeRecalculates()
{
    auto window = startAt(u"甲市"_s);
    QVERIFY(window);
    const QString before = window->Memo_Result->toPlainText();
    // The default area of 500 is also what the first start writes to the options file.
    QVERIFY(before.contains(u"汇水面积 F = 500m2"_s));
    window->EditFlowArea->setFocus();
    // The cursor goes to the end without selecting, so the typed 0 turns 500 into 5000.
    window->EditFlowArea->end(false);
    QTest::keyClick(window->EditFlowArea, Qt::Key_0);
    QVERIFY(window->Memo_Result->toPlainText().contains(u"汇水面积 F = 5000m2"_s));
    // Any key released recalculates, an arrow key too.
    window->Memo_Result->clear();
    QTest::keyClick(window->EditFlowArea, Qt::Key_Left);
    QVERIFY(window->Memo_Result->toPlainText().contains(u"汇水面积 F = 5000m2"_s));
}

void TestMainWindow::wrongInputShowsBalloon_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("balloon");
    // Each row puts an invalid value in one box. The balloon names that box's field in brackets.
    QTest::newRow("empty return period") << u"EditRepeatYear"_s << QString() << u"出错：[重现期P]数值有误，请检查！"_s;
    QTest::newRow("pasted letters in the duration") << u"EditStormTime"_s << u"ten"_s
                                                    << u"出错：[降雨历时t]数值有误，请检查！"_s;
    QTest::newRow("two points in k") << u"EditFlowK"_s << u"1..2"_s << u"出错：[流量校正系数k]数值有误，请检查！"_s;
    QTest::newRow("comma in the area") << u"EditFlowArea"_s << u"5,00"_s << u"出错：[汇水面积F]数值有误，请检查！"_s;
    QTest::newRow("lone point in psi") << u"EditRunoffCoefficient"_s << u"."_s
                                       << u"出错：[综合径流系数ψ]数值有误，请检查！"_s;
}

void TestMainWindow::wrongInputShowsBalloon()
{
    QFETCH(QString, edit);
    QFETCH(QString, text);
    QFETCH(QString, balloon);
    auto window = start();
    QVERIFY(window);
    // The box is found by object name, which has to match the member's name.
    auto *box = window->findChild<QLineEdit *>(edit);
    QVERIFY(box);
    clickRow(window->ListBoxProvince, u"测试省"_s);
    clickRow(window->ListBoxCity, u"甲市"_s); // a city without a return-period list
    QVERIFY(!window->Memo_Result->toPlainText().isEmpty());
    box->setText(text);
    // The calculation is run directly, without a keystroke, so only the wrong value decides the
    // outcome.
    window->Recalculate();
    QVERIFY(window->Memo_Result->toPlainText().isEmpty());
    QVERIFY(window->BalloonHint1->isVisible());
    QCOMPARE(window->BalloonHint1->text(), balloon);
    // The focus moves to the wrong box.
    QCOMPARE(window->focusWidget(), box);
    // It hides itself after five seconds; waiting once is enough.
    if (QByteArray(QTest::currentDataTag()) == "empty return period")
        QTRY_VERIFY_WITH_TIMEOUT(!window->BalloonHint1->isVisible(), 7000);
}

void TestMainWindow::keyFilterLetsNumbersThrough_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("digits and a point") << u"1.5"_s << u"1.5"_s;
    // The 'a' is dropped; '-', '1', ',', 'e' and '2' all reach the box, giving -1,e2.
    QTest::newRow("letters are dropped; sign, comma and exponent reach the box to be checked") << u"a-1,e2"_s << u"-1,e2"_s;
    QTest::newRow("a comma is never dropped into 25") << u"2,5"_s << u"2,5"_s;
}

void TestMainWindow::keyFilterLetsNumbersThrough()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    auto window = start();
    QVERIFY(window);
    // The box is emptied so that the typed characters are all it holds.
    window->EditStormTime->clear();
    window->EditStormTime->setFocus();
    QTest::keyClicks(window->EditStormTime, typed);
    QCOMPARE(window->EditStormTime->text(), shown);
    QTest::keyClick(window->EditStormTime, Qt::Key_Backspace);
    // Backspace removes the last shown character: "-1,e2" becomes "-1,e".
    QCOMPARE(window->EditStormTime->text(), shown.chopped(1));
}

void TestMainWindow::editingKeysReachTheBox_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text"); // the text the keyboard sends with the key
    QTest::addColumn<QString>("shown");

    // Text 12345 with the cursor at 2: Backspace removes '2' (1345) and Delete removes '3' (1245).
    QTest::newRow("backspace removes the character before the cursor") << int(Qt::Key_Backspace) << u"\b"_s << u"1345"_s;
    QTest::newRow("Delete sent as DEL removes the character after the cursor")
        << int(Qt::Key_Delete) << QString(QChar(0x7f)) << u"1245"_s;
    QTest::newRow("Delete without text removes the character after the cursor")
        << int(Qt::Key_Delete) << QString() << u"1245"_s;
}

// Editing keys type no character: the key filter lets them through.
void TestMainWindow::editingKeysReachTheBox()
{
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    auto window = start();
    QVERIFY(window);
    window->EditFlowArea->setText(u"12345"_s);
    window->EditFlowArea->setFocus();
    window->EditFlowArea->setCursorPosition(2);
    // Press and release are sent separately, carrying the text given by the row, so the key filter
    // sees the same key text a keyboard would send.
    QTest::sendKeyEvent(QTest::Press, window->EditFlowArea, Qt::Key(key), text, Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, window->EditFlowArea, Qt::Key(key), text, Qt::NoModifier);
    QCOMPARE(window->EditFlowArea->text(), shown);
}

void TestMainWindow::denominatorIsCentredUnderTheNumerator_data()
{
    QTest::addColumn<QString>("top");
    QTest::addColumn<QString>("bottom1");
    QTest::addColumn<QString>("bottom2");
    QTest::addColumn<bool>("shrinks");

    // The fourth column says whether the panel must reduce the numerator's font below its designed
    // size.
    QTest::newRow("denominator and exponent under a wider numerator")
        << u"2001(1+0.811lgP)"_s << u"(t+8)"_s << u"0.711"_s << false;
    QTest::newRow("an empty exponent centres the denominator alone")
        << u"10.355+8.976lgP"_s << u"(t+14.7)"_s << QString() << false;
    QTest::newRow("a denominator too wide for the panel gets a smaller font, whole")
        << u"1600"_s << u"(t+12.2lgP+10.5)(1+0.6lgP)"_s << u"0.82"_s << true;
    QTest::newRow("a numerator too wide for the panel gets a smaller font, whole")
        << u"12345.6789(1+0.98765lgP)"_s << u"(t+8)"_s << u"0.711"_s << true;
}

// The base label, right-justified, is as wide as half the numerator's spare
// width plus its own text; the exponent starts where it ends.
void TestMainWindow::denominatorIsCentredUnderTheNumerator()
{
    QFETCH(QString, top);
    QFETCH(QString, bottom1);
    QFETCH(QString, bottom2);
    QFETCH(bool, shrinks);
    auto window = start();
    QVERIFY(window);
    TFormulaPanel *panel = window->PanelFormula;
    // The list gives the formula's pieces in order: left side, numerator, base, exponent and unit,
    // followed by two empty pieces.
    panel->showFormula({u"q="_s, top, bottom1, bottom2, u"(L/s.ha)"_s, {}, {}});

    const auto textWidth = [](const QLabel *label) { return QFontMetrics(label->font()).horizontalAdvance(label->text()); };
    const int base = textWidth(panel->LabelFormulaBottom1);
    const int exponent = textWidth(panel->LabelFormulaBottom2);
    // For example, a numerator 200 wide with base 40 and exponent 20 gives (200 − 60)/2 + 40 =
    // 110. The exponent label then starts at x + 111.
    const int expected = (panel->LabelFormulaTop->width() - (base + exponent)) / 2 + base;
    QCOMPARE(panel->LabelFormulaBottom1->width(), expected);
    QCOMPARE(panel->LabelFormulaBottom2->x(), panel->LabelFormulaBottom1->geometry().right() + 1);
    // Whole: the numerator, and the denominator with its exponent, fit.
    QVERIFY(base + exponent <= panel->LabelFormulaTop->width());
    QVERIFY(textWidth(panel->LabelFormulaTop) <= panel->LabelFormulaTop->width());
    // At 96 DPI the designed font is 14 pixels; at 144 DPI it is 21. A smaller font counts as
    // shrunk.
    QCOMPARE(panel->LabelFormulaTop->font().pixelSize() < 14 * window->logicalDpiY() / 96, shrinks);
}

void TestMainWindow::wideningTheWindowAppliesTheResizeRule()
{
    auto window = startAt(u"甲市"_s);
    QVERIFY(window);
    TFormulaPanel *panel = window->PanelFormula;
    const int panelWidth = panel->width();
    const int topWidth = panel->LabelFormulaTop->width();

    // The extra 100 pixels all go to the panel, its numerator label and the area box.
    window->resize(window->width() + 100, window->height());
    QCOMPARE(panel->width(), panelWidth + 100);
    QCOMPARE(panel->LabelFormulaTop->width(), topWidth + 100);
    // The numerator takes half the panel's height, less one pixel.
    QCOMPARE(panel->LabelFormulaTop->height(), panel->height() / 2 - 1);
    QCOMPARE(panel->LabelFormulaBottom1->width(), panel->PanelBottom->width() / 2);
    // At 96 DPI the area box goes from 105 to 205 pixels wide.
    QCOMPARE(window->EditFlowArea->width(), 105 * window->logicalDpiX() / 96 + 100);
}

void TestMainWindow::noMatchingFormulaShowsTheMessageState()
{
    auto window = startAt(u"乙市"_s);
    QVERIFY(window);
    // 乙市's conditions are P≤10 and P>10|T≤120. With P = 20 and t = 130, neither one holds.
    window->EditRepeatYear->setText(u"20"_s);
    window->EditStormTime->setText(u"130"_s);
    window->Recalculate();
    QVERIFY(window->Memo_Result->toPlainText().isEmpty());
    QCOMPARE(window->ComboBoxFormulaInCity->currentText(), u"没有对应的公式"_s);
    QVERIFY(window->PanelFormula->isMessageState());
    QCOMPARE(window->PanelFormula->caption(), u"没有对应的公式"_s);
    // The next calculation returns to the formula state.
    window->EditStormTime->setText(u"120"_s);
    window->Recalculate();
    QVERIFY(!window->PanelFormula->isMessageState());
    QVERIFY(window->PanelFormula->LabelFormulaLeft->isVisible());
}

void TestMainWindow::calculationErrorLeavesMemoEmpty()
{
    auto window = start();
    QVERIFY(window);
    clickRow(window->ListBoxProvince, u"测试省"_s);
    m_errors.clear();
    clickRow(window->ListBoxCity, u"壬市"_s);
    // The message quotes the expression as evaluated and the position of the first character it
    // could not read. It stays in m_errors, which is why cleanup exempts this test.
    QCOMPARE(m_errors, QStringList{u"无法识别的数值!：“x*(1+0.5*(10g2))/(10+8)^(0.7)”第1个字符“x”"_s});
    QVERIFY(window->Memo_Result->toPlainText().isEmpty());
    // The panel shows the formula that failed.
    QCOMPARE(window->PanelFormula->LabelFormulaTop->text(), u"x(1+0.5lgP)"_s);
}

void TestMainWindow::firstStartWritesAllNineKeysInOrder()
{
    QString iniPath;
    {
        auto window = start();
        QVERIFY(window);
        iniPath = window->paths().OptionsIniPath;
        QVERIFY(!QFile::exists(iniPath));
        QVERIFY(window->menu_ShowAreaDefine->isChecked());
        // With no options file, the first province, city and formula are chosen.
        QCOMPARE(window->ListBoxProvince->currentRow(), 0);
        QCOMPARE(window->ListBoxCity->currentRow(), 0);
        QCOMPARE(window->ComboBoxFormulaInCity->currentIndex(), 0);
    }
    QFile file(iniPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The options file is read back as GBK, the same encoding the custom file uses.
    QStringDecoder gbk("GBK");
    const QString text = gbk.decode(file.readAll());
    // The first city lists return periods, so P is its first period. The
    // window's place follows in a section of its own.
    const QString nineKeys = u"[LASTDATA]\r\n省=测试省\r\n市=丙市\r\n公式编号=0\r\n重现期=2\r\n降雨历时=10\r\n"
                             "流量校正系数=1\r\n汇水面积=500\r\n综合径流系数=0.65\r\n[OPTIONS]\r\n显示适用范围图示=1\r\n"_s;
    // The check compares exact text, key order and CRLF line ends, not just the values.
    QCOMPARE(text.left(nineKeys.size()), nineKeys);
    // The window section has to end the file. Left and top may be negative on a screen placed left
    // of or above the primary one.
    QVERIFY2(QRegularExpression(u"^\\[WINDOW\\]\r\n左=-?\\d+\r\n上=-?\\d+\r\n宽=\\d+\r\n高=\\d+\r\n最大化=0\r\n$"_s)
                 .match(text.mid(nineKeys.size()))
                 .hasMatch(),
             qPrintable(text));
}

void TestMainWindow::stateRoundTripsThroughOptionsIni()
{
    QString iniPath;
    {
        auto window = start();
        QVERIFY(window);
        iniPath = window->paths().OptionsIniPath;
        clickRow(window->ListBoxProvince, u"测试省"_s);
        clickRow(window->ListBoxCity, u"甲市"_s);
        window->ComboBoxFormulaInCity->setCurrentIndex(1);
        window->ComboBoxFormulaInCityChange();
        window->EditStormTime->setText(u"15"_s);
        window->EditFlowArea->setText(u"1200"_s);
        window->menu_ShowAreaDefine->setChecked(false);
    }
    const TIniFile ini(iniPath);
    QCOMPARE(ini.ReadString(u"LASTDATA"_s, u"省"_s, {}), u"测试省"_s);
    QCOMPARE(ini.ReadString(u"LASTDATA"_s, u"市"_s, {}), u"甲市"_s);
    // The default of −9 tells a missing key apart from a stored 0.
    QCOMPARE(ini.ReadInteger(u"LASTDATA"_s, u"公式编号"_s, -9), 1);
    QCOMPARE(ini.ReadString(u"LASTDATA"_s, u"降雨历时"_s, {}), u"15"_s);
    QCOMPARE(ini.ReadBool(u"OPTIONS"_s, u"显示适用范围图示"_s, true), false);

    auto window = start();
    QVERIFY(window);
    QCOMPARE(window->ListBoxProvince->currentItem()->text(), u"测试省"_s);
    QCOMPARE(window->ListBoxCity->currentItem()->text(), u"甲市"_s);
    QCOMPARE(window->ComboBoxFormulaInCity->currentIndex(), 1);
    QCOMPARE(window->EditStormTime->text(), u"15"_s);
    QCOMPARE(window->EditFlowArea->text(), u"1200"_s);
    QVERIFY(!window->menu_ShowAreaDefine->isChecked());
    // Formula index 1 of 甲市 is row 2: a1 = 1000, c = 0.5, b = 5, n = 0.6.
    QVERIFY(window->Memo_Result->toPlainText().contains(u"q=1000(1+0.5lgP)/(t+5)^0.6"_s));
}

void TestMainWindow::savedStateFallsBack_data()
{
    QTest::addColumn<QString>("province");
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("expectedProvince");
    QTest::addColumn<QString>("expectedCity");
    QTest::addColumn<int>("expectedFormula");
    // The first city of 测试省 lists return periods: loading it on the way to
    // the saved city puts its first period into P over the restored "3".
    QTest::addColumn<QString>("expectedP");

    // In every row P is saved as 3.
    QTest::newRow("province no longer listed") << u"旧省"_s << u"甲市"_s << u"2"_s << u"测试省"_s << u"丙市"_s << 0 << u"2"_s;
    QTest::newRow("city no longer listed") << u"测试省"_s << u"旧市"_s << u"2"_s << u"测试省"_s << u"丙市"_s << 0 << u"2"_s;
    // 甲市 has three formulas, so 7 falls back to index 0. The non-numeric 二 does the same.
    QTest::newRow("formula number past the last")
        << u"测试省"_s << u"甲市"_s << u"7"_s << u"测试省"_s << u"甲市"_s << 0 << u"2"_s;
    QTest::newRow("formula number not a number")
        << u"测试省"_s << u"甲市"_s << u"二"_s << u"测试省"_s << u"甲市"_s << 0 << u"2"_s;
    QTest::newRow("formula number kept") << u"测试省"_s << u"甲市"_s << u"2"_s << u"测试省"_s << u"甲市"_s << 2 << u"2"_s;
    QTest::newRow("empty province keeps the first province and restores the saved city")
        << QString() << u"甲市"_s << u"1"_s << u"测试省"_s << u"甲市"_s << 1 << u"2"_s;
    // The city is a single space, which is handled as empty. 自定义市 has no period list, so the saved
    // P of 3 survives.
    QTest::newRow("empty city keeps the province's first city and restores the formula number")
        << u"自定义省"_s << u" "_s << u"1"_s << u"自定义省"_s << u"自定义市"_s << 1 << u"3"_s;
}

void TestMainWindow::savedStateFallsBack()
{
    QFETCH(QString, province);
    QFETCH(QString, city);
    QFETCH(QString, formula);
    QFETCH(QString, expectedProvince);
    QFETCH(QString, expectedCity);
    QFETCH(int, expectedFormula);
    QFETCH(QString, expectedP);

    writeCustomFile({u"50001|自定义省|自定义市|4369|1800|0.8||9|0.7"_s, u"50002|自定义省|自定义市|4369|1900|0.8||9|0.7"_s});
    const TAppPaths paths = TAppPaths::under(m_appDir->path(), m_settingsDir->path());
    // The options folder has to exist before the file can be written ahead of any window.
    QVERIFY(paths.createOptionsFolder());
    TIniFile ini(paths.OptionsIniPath);
    ini.WriteString(u"LASTDATA"_s, u"省"_s, province);
    ini.WriteString(u"LASTDATA"_s, u"市"_s, city);
    ini.WriteString(u"LASTDATA"_s, u"公式编号"_s, formula);
    ini.WriteString(u"LASTDATA"_s, u"重现期"_s, u"3"_s);

    auto window = start();
    QVERIFY(window);
    QCOMPARE(window->ListBoxProvince->currentItem()->text(), expectedProvince);
    QCOMPARE(window->ListBoxCity->currentItem()->text(), expectedCity);
    QCOMPARE(window->ComboBoxFormulaInCity->currentIndex(), expectedFormula);
    QVERIFY(!window->Memo_Result->toPlainText().isEmpty());
    QCOMPARE(window->EditRepeatYear->text(), expectedP);
}

void TestMainWindow::exportedPicturesDecode_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<int>("chosenType");
    QTest::addColumn<QString>("typedName");
    QTest::addColumn<QString>("writtenName");
    QTest::addColumn<QByteArray>("format");
    // Entries 1, 2 and 3 are BMP, JPG and PNG, matching the extension list used below.
    QTest::newRow("BMP entry, BMP type") << 1 << 1 << u"a.bmp"_s << u"a.bmp"_s << QByteArray("bmp");
    QTest::newRow("JPG entry, JPG type") << 2 << 2 << u"b.jpg"_s << u"b.jpg"_s << QByteArray("jpeg");
    // A PNG chosen over the BMP entry replaces the typed .bmp with .png.
    QTest::newRow("the chosen type decides the extension") << 1 << 3 << u"c.bmp"_s << u"c.png"_s << QByteArray("png");
    QTest::newRow("a name without extension gets one") << 3 << 3 << u"d"_s << u"d.png"_s << QByteArray("png");
}

void TestMainWindow::exportedPicturesDecode()
{
    QFETCH(int, entry);
    QFETCH(int, chosenType);
    QFETCH(QString, typedName);
    QFETCH(QString, writtenName);
    QFETCH(QByteArray, format);

    auto window = startAt(u"甲市"_s);
    QVERIFY(window);
    QString suggested;
    QString opened;
    QTemporaryDir out;
    window->saveDialog = [&](const QString &name, int type) {
        suggested = name;
        // The chosen type is returned only if the dialog was opened with the entry's type; any
        // other call gets 0.
        return TFormStormCalc::SaveDialogResult{out.filePath(typedName), type == entry ? chosenType : 0};
    };
    window->openFile = [&](const QString &name) { opened = name; };
    window->BMP1Click(TFormStormCalc::PictureType(entry));
    const QString extension = QStringList{u".bmp"_s, u".jpg"_s, u".png"_s}.at(entry - 1);
    // The suggested name is built from province, city and the formula box's text, followed by the
    // entry's extension.
    QCOMPARE(suggested, u"暴雨强度公式(测试省-甲市-公式一 T1)"_s + extension);
    QCOMPARE(opened, out.filePath(writtenName));
    QImageReader reader(opened);
    // QImageReader reports the format it detects from the file's content, not from its extension.
    QCOMPARE(reader.format(), format);
    const QImage image = reader.read();
    QVERIFY(!image.isNull());
    // Beyond decoding, the image must have a plausible size: over 100 wide and over 30 high.
    QVERIFY(image.width() > 100 && image.height() > 30);
}

// After switching cities the saved picture is the formula the bar shows, or
// nothing at all when the bar shows a message instead of a formula.
void TestMainWindow::pictureIsWhatTheBarShows_data()
{
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("p");
    QTest::addColumn<QString>("t");
    QTest::addColumn<QStringList>("pieces"); // empty: nothing to save
    QTest::addColumn<QString>("notice");

    // P = 20 with t = 130 matches neither of 乙市's conditions. P = 5 with t = 10 picks 丙市's row 21.
    QTest::newRow("a city whose procedure finds no formula") << u"乙市"_s << u"20"_s << u"130"_s << QStringList()
                                                           << u"公式栏显示的是“没有对应的公式”，不是公式，没有可保存的公式图片。"_s;
    QTest::newRow("a city whose procedure picks a formula")
        << u"丙市"_s << u"5"_s << u"10"_s << QStringList{u"q="_s, u"2500"_s, u"(t+8)"_s, u"0.7"_s, u"(L/s.ha)"_s} << QString();
}

void TestMainWindow::pictureIsWhatTheBarShows()
{
    QFETCH(QString, city);
    QFETCH(QString, p);
    QFETCH(QString, t);
    QFETCH(QStringList, pieces);
    QFETCH(QString, notice);

    // A formula in the bar first, then another city.
    auto window = startAt(u"甲市"_s);
    QVERIFY(window);
    clickRow(window->ListBoxCity, city);
    window->EditRepeatYear->setText(p);
    window->EditStormTime->setText(t);
    window->Recalculate();

    QTemporaryDir out;
    bool asked = false;
    QString opened;
    window->saveDialog = [&](const QString &, int) {
        asked = true;
        return TFormStormCalc::SaveDialogResult{out.filePath(u"f.png"_s), 3};
    };
    window->openFile = [&](const QString &name) { opened = name; };
    m_errors.clear();
    window->BMP1Click(TFormStormCalc::PictureType::Png);
    if (pieces.isEmpty()) {
        QVERIFY(!asked);
        QVERIFY(opened.isEmpty());
        // Nothing was written, and the dialog was never opened.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList());
        QCOMPARE(m_errors, QStringList{notice});
        m_errors.clear();
        return;
    }
    QVERIFY(m_errors.isEmpty());
    QCOMPARE(opened, out.filePath(u"f.png"_s));
    const TComposedFormula expected{pieces[0], pieces[1], pieces[2], pieces[3], pieces[4], {}, {}};
    // Both sides are converted to RGB888, so differences in alpha or pixel format don't matter;
    // PNG is lossless, so the pixels must match exactly.
    QCOMPARE(QImage(opened).convertToFormat(QImage::Format_RGB888),
             DrawFormulaPicture(expected).convertToFormat(QImage::Format_RGB888));
}

void TestMainWindow::abandonedExportWritesNothing_data()
{
    QTest::addColumn<QString>("chosenName");
    QTest::addColumn<int>("chosenType");
    // An empty name with type 0, and a name of only spaces with the PNG type.
    QTest::newRow("cancelled dialog") << QString() << 0;
    QTest::newRow("blank name") << u"  "_s << 3;
}

void TestMainWindow::abandonedExportWritesNothing()
{
    QFETCH(QString, chosenName);
    QFETCH(int, chosenType);
    auto window = start();
    QVERIFY(window);
    // A relative name would land in the working folder: watch that one.
    QTemporaryDir out;
    // The guard puts the old working folder back even when a failed QVERIFY returns early.
    const auto restore = qScopeGuard([previous = QDir::currentPath()] { QDir::setCurrent(previous); });
    QVERIFY(QDir::setCurrent(out.path()));
    bool opened = false;
    window->saveDialog = [&](const QString &, int) { return TFormStormCalc::SaveDialogResult{chosenName, chosenType}; };
    window->openFile = [&](const QString &) { opened = true; };
    window->BMP1Click(TFormStormCalc::PictureType::Png);
    QVERIFY(!opened);
    // Hidden entries and folders count too, so nothing of any kind may be left.
    QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

void TestMainWindow::balloonFollowsItsError()
{
    auto window = startAt(u"甲市"_s);
    QVERIFY(window);
    TBalloonHint *balloon = window->BalloonHint1;
    window->EditRepeatYear->clear();
    window->Recalculate();
    QVERIFY(balloon->isVisible());
    // It never takes a click or the focus from the box it covers.
    QVERIFY(balloon->windowFlags() & Qt::WindowTransparentForInput);
    QVERIFY(balloon->testAttribute(Qt::WA_TransparentForMouseEvents));
    QCOMPARE(balloon->focusPolicy(), Qt::NoFocus);
    // Its pointer touches the box it names.
    const QRect box(window->EditRepeatYear->mapToGlobal(QPoint(0, 0)), window->EditRepeatYear->size());
    QCOMPARE(balloon->target(), box);
    // The rectangle is widened by one pixel above and below, so a tip resting on the box's edge
    // still counts as touching.
    QVERIFY(box.adjusted(0, -1, 0, 1).contains(balloon->pointerTip()));

    // Typing in the named box hides it at once; a good value keeps it away.
    window->EditRepeatYear->setText(u"3"_s);
    QVERIFY(!balloon->isVisible());
    window->Recalculate();
    QVERIFY(!balloon->isVisible());
    QVERIFY(!window->Memo_Result->toPlainText().isEmpty());

    // A calculation that succeeds hides a balloon still shown.
    window->EditFlowK->setText(u"x"_s);
    window->Recalculate();
    QVERIFY(balloon->isVisible());
    // With signals blocked, correcting the text cannot hide the balloon. Only the successful
    // Recalculate that follows can.
    window->EditFlowK->blockSignals(true);
    window->EditFlowK->setText(u"1"_s);
    window->EditFlowK->blockSignals(false);
    window->Recalculate();
    QVERIFY(!balloon->isVisible());
}

void TestMainWindow::balloonStaysOnTheScreen()
{
    auto window = start();
    QVERIFY(window);
    const QRect screen = window->screen()->availableGeometry();
    // Near the bottom edge there is no room below the box: it points down.
    window->move(screen.right() - window->frameGeometry().width() + 40, screen.bottom() - window->frameGeometry().height() + 200);
    // Events are processed so the move takes effect before any positions are read.
    QCoreApplication::processEvents();
    window->EditRunoffCoefficient->clear();
    window->Recalculate();
    TBalloonHint *balloon = window->BalloonHint1;
    QVERIFY(balloon->isVisible());
    const QRect box(window->EditRunoffCoefficient->mapToGlobal(QPoint(0, 0)), window->EditRunoffCoefficient->size());
    // Pointing down is required only when there is truly no room below. Staying on screen is
    // checked in every case.
    if (box.bottom() + balloon->height() > screen.bottom())
        QVERIFY(!balloon->pointsUp());
    QVERIFY2(screen.contains(balloon->geometry()), qPrintable(u"%1,%2 %3x%4"_s.arg(balloon->x()).arg(balloon->y())
                                                                   .arg(balloon->width()).arg(balloon->height())));
}

void TestMainWindow::releaseWithoutPressDoesNotRecalculate()
{
    auto window = startAt(u"甲市"_s);
    QVERIFY(window);
    window->EditFlowArea->setFocus();
    window->Memo_Result->clear();
    // The release of a key pressed in a message box, or in the box before Tab.
    QTest::sendKeyEvent(QTest::Release, window->EditFlowArea, Qt::Key_Return, u"\r"_s, Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, window->EditFlowArea, Qt::Key_Tab, u"\t"_s, Qt::NoModifier);
    QVERIFY(window->Memo_Result->toPlainText().isEmpty());
    QTest::keyClick(window->EditFlowArea, Qt::Key_Left);
    QVERIFY(!window->Memo_Result->toPlainText().isEmpty());
}

void TestMainWindow::intermediateValueShowsItsErrorInTheReport()
{
    // A formula whose t + b is not above zero for t up to 5.
    writeCustomFile({u"50001|测试省|负b市|4369|2001|0.811||-5|0.711"_s});
    auto window = startAt(u"负b市"_s);
    QVERIFY(window);
    window->EditStormTime->clear();
    window->EditStormTime->setFocus();
    // On the way to 15, t = 1 gives t + b below zero: no box opens.
    QTest::keyClick(window->EditStormTime, Qt::Key_1);
    QVERIFY(m_errors.isEmpty());
    QVERIFY(window->Memo_Result->toPlainText().startsWith(u"出错：公式在P=2、t=1时分母(t+b)不大于0"_s));
    QCOMPARE(window->focusWidget(), window->EditStormTime);
    // With t = 15, the denominator base is 15 − 5 = 10, above zero, so the calculation completes.
    QTest::keyClicks(window->EditStormTime, u"5"_s);
    QCOMPARE(window->EditStormTime->text(), u"15"_s);
    QVERIFY(window->Memo_Result->toPlainText().contains(u"暴雨强度q = "_s));
    // P = 0 is no number the calculation takes: the balloon says why.
    window->EditRepeatYear->setText(u"0"_s);
    window->Recalculate();
    QVERIFY(window->BalloonHint1->isVisible());
    // The expected text comes from the same function the window uses for field 0.
    QCOMPARE(window->BalloonHint1->text(), InputFieldErrorText(0, u"0"));
}

void TestMainWindow::qtTextsAreChinese_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("translation");
    QTest::newRow("an English desktop gets simplified Chinese") << QLocale(u"en_US"_s) << u"qtbase_zh_CN"_s;
    QTest::newRow("a mainland desktop") << QLocale(u"zh_CN"_s) << u"qtbase_zh_CN"_s;
    QTest::newRow("a Taiwan desktop gets traditional characters") << QLocale(u"zh_TW"_s) << u"qtbase_zh_TW"_s;
    // The zh_HK locale is also given the traditional translation.
    QTest::newRow("Hong Kong too") << QLocale(u"zh_HK"_s) << u"qtbase_zh_TW"_s;
}

void TestMainWindow::qtTextsAreChinese()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, translation);
    QCOMPARE(OmbrolexApplication::qtTranslationName(locale), translation);
    // Only the English row installs the translation and checks the texts shown.
    if (QByteArray(QTest::currentDataTag()) != "an English desktop gets simplified Chinese")
        return;
    QVERIFY(OmbrolexApplication::installQtTranslation(locale));
    // The memo's context menu and a message box's button.
    auto window = start();
    QVERIFY(window);
    // The caller owns the menu createStandardContextMenu returns, so it is held here and deleted.
    std::unique_ptr<QMenu> menu(window->Memo_Result->createStandardContextMenu());
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts << action->text();
    QVERIFY2(texts.join(u' ').contains(u"复制"_s), qPrintable(texts.join(u' ')));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "OK"), u"确定"_s);
}

void TestMainWindow::blankClickKeepsTheSelection()
{
    auto window = startAt(u"甲市"_s);
    QVERIFY(window);
    const QString report = window->Memo_Result->toPlainText();
    QListWidget *list = window->ListBoxCity;
    const QRect last = list->visualItemRect(list->item(list->count() - 1));
    // The point is 10 pixels below the last row and is checked to still lie inside the viewport,
    // so the click lands on empty list space.
    const QPoint blank(last.center().x(), last.bottom() + 10);
    QVERIFY(blank.y() < list->viewport()->height());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, blank);
    QCOMPARE(list->currentItem()->text(), u"甲市"_s);
    QCOMPARE(list->selectedItems().size(), 1);
    QCOMPARE(window->Memo_Result->toPlainText(), report);
    // Ctrl+click on the selected row would deselect it in a Qt list.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, list->visualItemRect(list->currentItem()).center());
    QCOMPARE(list->selectedItems().size(), 1);
}

void TestMainWindow::reportKeepsItsScrollPlace()
{
    auto window = startAt(u"甲市"_s);
    QVERIFY(window);
    // A fixed height of 60 makes the report scroll. The maximum above 2 ensures there is somewhere
    // to scroll.
    window->Memo_Result->setFixedHeight(60);
    QScrollBar *bar = window->Memo_Result->verticalScrollBar();
    QVERIFY(bar->maximum() > 2);
    bar->setValue(bar->maximum());
    const int place = bar->value();
    window->EditFlowArea->setFocus();
    QTest::keyClick(window->EditFlowArea, Qt::Key_0);
    QVERIFY(window->Memo_Result->toPlainText().contains(u"汇水面积 F = 5000m2"_s));
    QCOMPARE(bar->value(), place);
}

void TestMainWindow::tabLeavesAWrongBox()
{
    auto window = startAt(u"甲市"_s);
    QVERIFY(window);
    window->EditRepeatYear->setFocus();
    window->EditRepeatYear->selectAll();
    // Emptying P fails the recalculation on release, which shows the balloon.
    QTest::keyClick(window->EditRepeatYear, Qt::Key_Backspace);
    QVERIFY(window->BalloonHint1->isVisible());
    QTest::keyClick(window->EditRepeatYear, Qt::Key_Tab);
    QCOMPARE(window->focusWidget(), window->EditStormTime);
    // Typing elsewhere keeps the focus there; the balloon names the wrong box.
    QTest::keyClick(window->EditStormTime, Qt::Key_5);
    QCOMPARE(window->focusWidget(), window->EditStormTime);
    QCOMPARE(window->BalloonHint1->text(), u"出错：[重现期P]数值有误，请检查！"_s);
    // Shift+Tab is sent as Key_Backtab, which is how Qt reports it.
    QTest::keyClick(window->EditStormTime, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(window->focusWidget(), window->EditRepeatYear);
}

void TestMainWindow::enterMovesToTheNextBox()
{
    auto window = start();
    QVERIFY(window);
    window->EditStormTime->setFocus();
    // Return moves on from the duration box to k, with its text selected.
    QTest::keyClick(window->EditStormTime, Qt::Key_Return);
    QCOMPARE(window->focusWidget(), window->EditFlowK);
    QVERIFY(window->EditFlowK->hasSelectedText());
    window->EditRunoffCoefficient->setFocus();
    // Key_Enter is the keypad key. From the last box the focus wraps to the P field.
    QTest::keyClick(window->EditRunoffCoefficient, Qt::Key_Enter);
    // The first city picks P from a list, which takes the P box's place.
    QCOMPARE(window->focusWidget(), window->ComboBoxRepeatYear);
    clickRow(window->ListBoxCity, u"甲市"_s);
    window->EditRunoffCoefficient->setFocus();
    QTest::keyClick(window->EditRunoffCoefficient, Qt::Key_Enter);
    QCOMPARE(window->focusWidget(), window->EditRepeatYear);
}

void TestMainWindow::longTitleIsElidedWithAHint()
{
    writeCustomFile({u"50001|测试省|长名市|4369|1800|0.8||9|0.7"_s});
    auto window = start();
    QVERIFY(window);
    auto *box = qobject_cast<TElidingComboBox *>(window->ComboBoxFormulaInCity);
    QVERIFY(box);
    // The long title is added straight to the formula box, bypassing the catalogue.
    box->addItem(u"公式九 一个很长很长很长的公式标题，写着它的适用范围与重现期"_s);
    box->setCurrentIndex(box->count() - 1);
    // The shown text ends in an ellipsis and is shorter than the item's full text.
    QVERIFY(box->shownText().endsWith(u"…"_s));
    QVERIFY(box->shownText().size() < box->currentText().size());
    QHelpEvent hint(QEvent::ToolTip, QPoint(5, 5), box->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(box, &hint);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), box->currentText());
}

void TestMainWindow::windowKeepsItsMinimumSize()
{
    auto window = start();
    QVERIFY(window);
    // The requested 200 × 200 is well below the minimum.
    window->resize(200, 200);
    QCoreApplication::processEvents();
    QVERIFY(window->centralWidget()->width() >= 459 * window->logicalDpiX() / 96);
    // Both minimums are scaled by the horizontal DPI: 459 and 591 at 96 DPI.
    QVERIFY(window->centralWidget()->height() >= 591 * window->logicalDpiX() / 96);
    // Every input box lies inside the client area.
    for (QLineEdit *edit : {window->EditRepeatYear, window->EditRunoffCoefficient})
        QVERIFY(window->centralWidget()->rect().contains(edit->mapTo(window->centralWidget(), edit->rect().bottomRight())));
}

void TestMainWindow::placeAndPictureFolderRoundTrip()
{
    // The folder is made outside the block, so it outlives the first window and is still there
    // when the second one reads it.
    QTemporaryDir pictures;
    QRect place;
    {
        auto window = start();
        QVERIFY(window);
        window->resize(window->width() + 60, window->height() + 40);
        // The window is moved 30 right and 20 down from the top-left of the available area, so the
        // restored place differs from a default one.
        window->move(window->screen()->availableGeometry().topLeft() + QPoint(30, 20));
        QCoreApplication::processEvents();
        // The geometry is recorded after events are processed, once the resize and move have taken
        // effect.
        place = window->geometry();
        window->setPictureFolder(pictures.path());
    }
    auto window = start();
    QVERIFY(window);
    QCOMPARE(window->geometry(), place);
    QCOMPARE(window->pictureFolder(), pictures.path());
}

void TestMainWindow::pictureNameIsSafe_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("safe");
    // The > in P>10年 becomes an underscore: P_10年.
    QTest::newRow("a condition in the title") << u"公式一 P>10年"_s << u"公式一 P_10年"_s;
    QTest::newRow("every refused character")
        << u"a<b>c:d\"e/f\\g|h?i*j"_s << u"a_b_c_d_e_f_g_h_i_j"_s;
    // Full-width brackets and colons and the ≤ sign are kept unchanged.
    QTest::newRow("Chinese punctuation stays") << u"公式（P≤10：一）"_s << u"公式（P≤10：一）"_s;
}

void TestMainWindow::pictureNameIsSafe()
{
    QFETCH(QString, name);
    QFETCH(QString, safe);
    QCOMPARE(TFormStormCalc::safeFileName(name), safe);
}

void TestMainWindow::reportCopiesToTheClipboard()
{
    auto window = startAt(u"甲市"_s);
    QVERIFY(window);
    // The menu action is triggered directly, without opening the menu.
    window->Menu_CopyReport->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), window->Memo_Result->toPlainText());
    QVERIFY(QGuiApplication::clipboard()->text().contains(u"暴雨强度q = "_s));
}

void TestMainWindow::failingUserFormulaNamesItsLine()
{
    // The bad line is the file's second line, after the comment, and its id is 50001.
    writeCustomFile({u"// 我的公式"_s, u"50001|测试省|坏市|4369|x|0.5||8|0.7"_s});
    auto window = start();
    QVERIFY(window);
    clickRow(window->ListBoxProvince, u"测试省"_s);
    clickRow(window->ListBoxCity, u"坏市"_s);
    QCOMPARE(m_errors.size(), 1);
    QVERIFY2(m_errors.first().startsWith(u"无法识别的数值!：“"_s), qPrintable(m_errors.first()));
    QVERIFY2(m_errors.first().contains(u"（自定义公式文件“"_s), qPrintable(m_errors.first()));
    // The message ends by naming the line number in the file and the formula id.
    QVERIFY2(m_errors.first().endsWith(u"”第2行，公式50001）"_s), qPrintable(m_errors.first()));
    m_errors.clear();
}

// QTEST_MAIN supplies main(), creates the application object and runs each private slot in the
// order declared.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
