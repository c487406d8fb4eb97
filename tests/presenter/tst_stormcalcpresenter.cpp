// The main window's decisions without a display: what is selected, listed,
// enabled and reported after each thing a user does, on a real enciphered
// catalogue with a city for every procedure and a real custom file.

#include "StormCalcPresenter.h"
#include "OmbrolexError.h"
#include "support/ProcedureCatalogue.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Measures any text as 7 per character, so "q=1" is 21, with no font or display involved; every
// session here is given it.
int TestWidth(const QString &text)
{
    return int(text.size()) * 7;
}

// A custom formula used by several tests; its numbers reappear in the report as
// q=2806(1+0.803lgP)/(t+12.8)^0.768.
const TCustomFormulaValues Chengdu{u"四川"_s, u"成都"_s, 4369, u"2806"_s, u"0.803"_s, {}, u"12.8"_s, u"0.768"_s};

} // namespace

class TestStormCalcPresenter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void startShowsTheFirstCityCalculated();
    void cityWithReturnPeriodListSetsP();
    void commandsFollowTheFormula_data();
    void commandsFollowTheFormula();
    void unreadableInputNamesItsBox();
    void failureWhileTypingIsReported();
    void failureOtherwiseIsRaised();
    void keystrokeTouchesNoList();
    void storedFormulaIsShownWithTheInputsKept();
    void deletedFormulaLeavesTheScreen();
    void emptiedProvinceShowsNothingOfAnother();
    void hidingEveryFormulaOfAProvinceUnlistsIt();
    void anotherWindowsChangeIsPickedUp();
    void restoreFallsBackToTheFirstRow_data();
    void restoreFallsBackToTheFirstRow();

private:
    // indexOf gives -1 for a text that is not in the list.
    int rowOf(const QStringList &rows, const QString &text) const { return int(rows.indexOf(text)); }
    void showCity(const QString &province, const QString &city);

    std::unique_ptr<CatalogueFixture> m_catalogue;
    std::unique_ptr<TCoreSession> m_session;
    std::unique_ptr<TStormCalcPresenter> m_presenter;
};

void TestStormCalcPresenter::init()
{
    // Rebuilt for every test, so no stored, deleted or hidden formula carries over to the next
    // test.
    m_catalogue = std::make_unique<CatalogueFixture>();
    const QString path = BuildProcedureCatalogue(*m_catalogue);
    // The custom formula file is placed in the fixture's own folder, beside the catalogue.
    m_session = std::make_unique<TCoreSession>(m_catalogue->folder() + u"/自定义暴雨强度公式.txt"_s, TestWidth);
    // Every test needs the catalogue opened; any status but Opened stops the test here.
    QCOMPARE(m_session->openCatalogueFile(path).status, TFormulaDatabase::OpenStatus::Opened);
    m_presenter = std::make_unique<TStormCalcPresenter>(*m_session);
    // showCatalogue fills the lists and selects the first rows, the state that
    // startShowsTheFirstCityCalculated checks.
    m_presenter->showCatalogue();
}

void TestStormCalcPresenter::cleanup()
{
    // Reverse order of creation: the presenter was built on *m_session, and the session on files
    // in the fixture's folder.
    m_presenter.reset();
    m_session.reset();
    m_catalogue.reset();
}

void TestStormCalcPresenter::showCity(const QString &province, const QString &city)
{
    // Both clicks go by row number, found by text; the city list is read only after the province
    // click.
    m_presenter->clickProvince(rowOf(m_presenter->provinces(), province));
    m_presenter->clickCity(rowOf(m_presenter->cities(), city));
}

void TestStormCalcPresenter::startShowsTheFirstCityCalculated()
{
    QCOMPARE(m_presenter->provinces(), (QStringList{u"北京"_s, ProcedureProvince}));
    QCOMPARE(m_presenter->province(), u"北京"_s);
    QCOMPARE(m_presenter->city(), u"北京"_s);
    // 北京 has two catalogue formulas; the first is selected and calculated.
    QCOMPARE(m_presenter->formulaItems().size(), 2);
    QCOMPARE(m_presenter->formulaItem(), 0);
    QVERIFY(m_presenter->report().contains(u"暴雨强度q = "_s));
    QVERIFY(m_presenter->outcome().composed);
    QVERIFY(!m_presenter->periodFromList());
}

void TestStormCalcPresenter::cityWithReturnPeriodListSetsP()
{
    showCity(ProcedureProvince, u"条件四市"_s);
    QVERIFY(m_presenter->periodFromList());
    // This city's list offers only P = 2, selected at row 0 and copied into input 0, the P box.
    QCOMPARE(m_presenter->repeatYears(), QStringList{u"2"_s});
    QCOMPARE(m_presenter->repeatYearRow(), 0);
    QCOMPARE(m_presenter->inputTexts()[0], u"2"_s);
    // The next city types P again, with the text it was given.
    showCity(u"北京"_s, u"北京"_s);
    QVERIFY(!m_presenter->periodFromList());
    QCOMPARE(m_presenter->inputTexts()[0], u"2"_s);
}

void TestStormCalcPresenter::commandsFollowTheFormula_data()
{
    QTest::addColumn<QString>("province");
    QTest::addColumn<QString>("city");
    QTest::addColumn<bool>("changeable");
    QTest::addColumn<bool>("pickable");

    QTest::newRow("a catalogue formula of an ordinary city") << u"北京"_s << u"北京"_s << true << true;
    QTest::newRow("a city calculated by its procedure") << ProcedureProvince << u"条件市"_s << false << false;
}

void TestStormCalcPresenter::commandsFollowTheFormula()
{
    QFETCH(QString, province);
    QFETCH(QString, city);
    QFETCH(bool, changeable);
    QFETCH(bool, pickable);
    showCity(province, city);
    QCOMPARE(m_presenter->canChangeFormula(), changeable);
    QCOMPARE(m_presenter->canPickFormula(), pickable);
}

void TestStormCalcPresenter::unreadableInputNamesItsBox()
{
    QSignalSpy changes(m_presenter.get(), &TStormCalcPresenter::changed);
    m_presenter->setInputText(3, u"12a"_s);
    m_presenter->recalculate();
    // wrongInput holds the index of the box that could not be read, here 3, and the report is
    // emptied.
    QCOMPARE(m_presenter->wrongInput(), std::optional<int>(3));
    QCOMPARE(m_presenter->report(), QString());
    QVERIFY(!m_presenter->outcome().numbers);
    // A failed read still emits changed exactly once.
    QCOMPARE(changes.size(), 1);

    m_presenter->setInputText(3, u"12"_s);
    m_presenter->recalculate();
    // Correcting the text clears the mark, and numbers are calculated again.
    QCOMPARE(m_presenter->wrongInput(), std::nullopt);
    QVERIFY(m_presenter->outcome().numbers);
    // P = 0 is named too, before any calculation.
    m_presenter->setInputText(0, u"0"_s);
    m_presenter->recalculate();
    QCOMPARE(m_presenter->wrongInput(), std::optional<int>(0));
}

void TestStormCalcPresenter::failureWhileTypingIsReported()
{
    // t = 1 on the way to 15, with b = -5: t + b is not above zero.
    m_presenter->storeFormula(QString(), {u"四川"_s, u"负b市"_s, 4369, u"2001"_s, u"0.811"_s, {}, u"-5"_s, u"0.711"_s});
    m_presenter->setInputText(1, u"1"_s);
    // recalculate(true), the typing path, puts the failure into the report and outcome.error
    // instead of throwing.
    m_presenter->recalculate(true);
    // The message names the P in use, 2, and the t typed, 1.
    QVERIFY(m_presenter->report().startsWith(u"出错：公式在P=2、t=1时分母(t+b)不大于0"_s));
    QVERIFY(m_presenter->outcome().error);
}

void TestStormCalcPresenter::failureOtherwiseIsRaised()
{
    m_presenter->storeFormula(QString(), {u"四川"_s, u"负b市"_s, 4369, u"2001"_s, u"0.811"_s, {}, u"-5"_s, u"0.711"_s});
    m_presenter->setInputText(1, u"1"_s);
    // Without true, the same failure throws OmbrolexError and the report is left empty.
    QVERIFY_THROWS_EXCEPTION(OmbrolexError, m_presenter->recalculate());
    QCOMPARE(m_presenter->report(), QString());
}

void TestStormCalcPresenter::keystrokeTouchesNoList()
{
    QSignalSpy changes(m_presenter.get(), &TStormCalcPresenter::changed);
    m_presenter->setInputText(1, u"25"_s);
    m_presenter->recalculate(true);
    QCOMPARE(changes.size(), 1);
    // The signal's first argument carries the Parts flags that say which parts of the window
    // changed.
    const auto parts = changes.first().first().value<TStormCalcPresenter::Parts>();
    QVERIFY(parts & TStormCalcPresenter::Outcome);
    // A keystroke touches the outcome only; no list and no input box is told to change.
    QVERIFY(!(parts & (TStormCalcPresenter::Provinces | TStormCalcPresenter::Cities | TStormCalcPresenter::Formulas
                       | TStormCalcPresenter::Inputs)));
}

void TestStormCalcPresenter::storedFormulaIsShownWithTheInputsKept()
{
    m_presenter->setInputText(1, u"25"_s);
    m_presenter->setInputText(3, u"2000"_s);
    // An empty id stores a new formula; the presenter moves to its province and city, while inputs
    // 1 and 3 keep the typed texts.
    const QString id = m_presenter->storeFormula(QString(), Chengdu);
    // New ids start at 50001 on this catalogue; anotherWindowsChangeIsPickedUp relies on the next
    // one being 50002.
    QCOMPARE(id, u"50001"_s);
    QVERIFY(m_presenter->provinces().contains(u"四川"_s));
    QCOMPARE(m_presenter->province(), u"四川"_s);
    QCOMPARE(m_presenter->city(), u"成都"_s);
    QVERIFY(m_presenter->currentFormula());
    QCOMPARE(m_presenter->currentFormula()->id, id);
    QCOMPARE(m_presenter->inputTexts()[1], u"25"_s);
    QCOMPARE(m_presenter->inputTexts()[3], u"2000"_s);
    QVERIFY(m_presenter->canChangeFormula());
    // 2806(1+0.803lg2)/(25+12.8)^0.768
    QVERIFY(m_presenter->report().contains(u"q=2806(1+0.803lgP)/(t+12.8)^0.768"_s));
}

void TestStormCalcPresenter::deletedFormulaLeavesTheScreen()
{
    showCity(u"北京"_s, u"北京"_s);
    // Item 1, the second of 北京's two formulas, is deleted, so one remains.
    m_presenter->pickFormula(1);
    const QString deleted = m_presenter->currentFormula()->id;
    m_presenter->deleteCurrentFormula();
    // The city stays, with the formula left selected and calculated.
    QCOMPARE(m_presenter->city(), u"北京"_s);
    QCOMPARE(m_presenter->formulaItems().size(), 1);
    QVERIFY(m_presenter->currentFormula());
    QVERIFY(m_presenter->currentFormula()->id != deleted);
    // The outcome was recalculated for the remaining formula, not left on the deleted one.
    QCOMPARE(m_presenter->outcome().formula->id, m_presenter->currentFormula()->id);
}

void TestStormCalcPresenter::emptiedProvinceShowsNothingOfAnother()
{
    m_presenter->storeFormula(QString(), Chengdu);
    QCOMPARE(m_presenter->province(), u"四川"_s);
    // 四川 holds only Chengdu, so deleting it empties the province and unlists it.
    m_presenter->deleteCurrentFormula();
    QVERIFY(!m_presenter->provinces().contains(u"四川"_s));
    // Another province is shown as if clicked, whole: its own formula and report.
    QCOMPARE(m_presenter->province(), m_presenter->provinces().first());
    QCOMPARE(m_presenter->city(), m_presenter->cities().first());
    QVERIFY(m_presenter->currentFormula());
    QCOMPARE(m_presenter->currentFormula()->A_显示公式, m_presenter->outcome().formula->A_显示公式);
}

void TestStormCalcPresenter::hidingEveryFormulaOfAProvinceUnlistsIt()
{
    showCity(u"北京"_s, u"北京"_s);
    // The selection stays on the city after a delete, so two deletes remove both of 北京's catalogue
    // formulas.
    m_presenter->deleteCurrentFormula();
    m_presenter->deleteCurrentFormula();
    // Catalogue formulas are not removed; instead their ids, 1 and 2, are recorded as hidden in
    // the custom lines.
    QCOMPARE(m_session->customLines().hiddenIds(), (QStringList{u"1"_s, u"2"_s}));
    QCOMPARE(m_presenter->provinces(), QStringList{ProcedureProvince});
    // The province left is shown as if clicked.
    QCOMPARE(m_presenter->province(), ProcedureProvince);
    QCOMPARE(m_presenter->city(), m_presenter->cities().first());
}

void TestStormCalcPresenter::anotherWindowsChangeIsPickedUp()
{
    showCity(u"北京"_s, u"北京"_s);
    m_presenter->pickFormula(1);
    // Nothing has changed yet, so refreshing reports false.
    QVERIFY(!m_presenter->refreshIfChanged());

    // A second window on the same file adds a formula.
    TCoreSession other(m_session->customLines().path(), TestWidth);
    QCOMPARE(other.openCatalogueFile(m_catalogue->folder() + u"/storm.db"_s).status,
             TFormulaDatabase::OpenStatus::Opened);
    // The other window takes 50001, so this window must reread the file before choosing its next
    // id.
    QCOMPARE(other.addFormula(Chengdu), u"50001"_s);

    // true: the file changed behind this presenter, and its lists now include the new province.
    QVERIFY(m_presenter->refreshIfChanged());
    QVERIFY(m_presenter->provinces().contains(u"四川"_s));
    // What was shown stays shown.
    QCOMPARE(m_presenter->city(), u"北京"_s);
    QCOMPARE(m_presenter->formulaItem(), 1);
    // And this window's next formula takes the next free id.
    QCOMPARE(m_presenter->storeFormula(QString(), {u"四川"_s, u"绵阳"_s, 4369, u"1000"_s, u"0.5"_s, {}, u"8"_s,
                                                   u"0.7"_s}),
             u"50002"_s);
}

void TestStormCalcPresenter::restoreFallsBackToTheFirstRow_data()
{
    QTest::addColumn<QString>("province");
    QTest::addColumn<QString>("city");
    QTest::addColumn<int>("formula");
    QTest::addColumn<QString>("shownProvince");
    QTest::addColumn<int>("shownFormula");

    // Columns: what is saved, then the province and formula row expected on screen; a row of -1
    // skips the formula check.
    QTest::newRow("all of it listed") << u"北京"_s << u"北京"_s << 1 << u"北京"_s << 1;
    // An unlisted province falls back to the first one, 北京, and to its formula row 0.
    QTest::newRow("a province no longer listed") << u"西藏"_s << u"拉萨"_s << 0 << u"北京"_s << 0;
    QTest::newRow("a city no longer listed") << ProcedureProvince << u"无此市"_s << 0 << ProcedureProvince << -1;
    // 7 is past 北京's two items, so row 0 is selected.
    QTest::newRow("a formula number past the box") << u"北京"_s << u"北京"_s << 7 << u"北京"_s << 0;
}

void TestStormCalcPresenter::restoreFallsBackToTheFirstRow()
{
    QFETCH(QString, province);
    QFETCH(QString, city);
    QFETCH(int, formula);
    QFETCH(QString, shownProvince);
    QFETCH(int, shownFormula);
    TLastData saved;
    saved.province = province;
    saved.city = city;
    saved.formulaIndex = formula;
    // Five input texts; only t, input 1, is checked, and it survives every fallback.
    saved.inputs = {u"5"_s, u"20"_s, u"1"_s, u"500"_s, u"0.7"_s};
    // restore succeeds even when it falls back.
    QVERIFY(m_presenter->restore(saved));
    QCOMPARE(m_presenter->province(), shownProvince);
    // An unlisted city falls back to the first city of the province shown.
    QCOMPARE(m_presenter->city(), m_presenter->cities().contains(city) ? city : m_presenter->cities().first());
    // A city calculated by its procedure selects the item it chose.
    if (shownFormula >= 0)
        QCOMPARE(m_presenter->formulaItem(), shownFormula);
    QCOMPARE(m_presenter->inputTexts()[1], u"20"_s);
}

QTEST_GUILESS_MAIN(TestStormCalcPresenter)
#include "tst_stormcalcpresenter.moc"
