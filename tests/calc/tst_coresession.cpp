// The core session against a real enciphered catalogue and a real custom
// file: every route a calculation can take hands back q and Q equal to what
// its report prints, the formula it used, and an error as data.

#include "CoreSession.h"
#include "NumberFormat.h"
#include "support/ProcedureCatalogue.h"

#include <QRegularExpression>
#include <QTest>

// Registers the route enum with Qt's meta-type system so routes_data can add it as a column and
// routes can read it back with QFETCH.
Q_DECLARE_METATYPE(TCalculationRoute)

class TestCoreSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void routes_data();
    void routes();
    void listsAndCounts();
    void errorIsData();
    void formulaByItself_data();
    void formulaByItself();
    void designStormCaption_data();
    void designStormCaption();
    void formulaChanges();

private:
    // Loads the city before every calculation, so each test sets the session's current city itself
    // rather than depending on the previous test. The fixed values after t (1.2, 3000, 0.65) are
    // the same ones the flow tolerance in routes() multiplies.
    TCalculationOutcome calculate(const QString &province, const QString &city, double p, double t, int item = 0);

    // Holds the built catalogue and its folder, where the session's custom-formula file is placed,
    // for the whole test case.
    CatalogueFixture m_catalogue;
    // Created once in initTestCase and shared by every slot except formulaChanges, which builds
    // its own session so that adding and deleting formulas cannot change what the other tests see.
    std::unique_ptr<TCoreSession> m_session;
};

namespace {

const QString &Province = ProcedureProvince;

// Measures text for the session at 7 units per character, so a 10-character string is 70 wide,
// whatever font the machine has.
int TestWidth(const QString &text)
{
    return int(text.size()) * 7;
}

// The number a report line prints, e.g. the q of "暴雨强度q = 293.325(L/S.ha)".
std::optional<double> Printed(const QString &report, const QString &pattern)
{
    // MultilineOption makes ^ and $ match at each line of the report. $ matches before the \n, so
    // the patterns must consume the \r themselves.
    const QRegularExpression line(pattern, QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(report);
    if (!match.hasMatch())
        return std::nullopt;
    // Capture group 1 of the pattern is the number; a report without a matching line gives
    // nullopt, which routes() turns into a failed check.
    return TryStrToFloat(match.capturedView(1));
}

} // namespace

// Every other slot needs the opened catalogue, so a failed open here stops the whole test case at
// once. The custom-formula file sits in the catalogue fixture's own folder.
void TestCoreSession::initTestCase()
{
    const QString path = BuildProcedureCatalogue(m_catalogue);
    m_session = std::make_unique<TCoreSession>(m_catalogue.folder() + QStringLiteral("/自定义暴雨强度公式.txt"),
                                               TestWidth);
    QCOMPARE(m_session->openCatalogueFile(path).status,
             TFormulaDatabase::OpenStatus::Opened);
}

TCalculationOutcome TestCoreSession::calculate(const QString &province, const QString &city, double p, double t,
                                               int item)
{
    m_session->loadCity(province, city);
    return m_session->calculate({province, city, p, t, 1.2, 3000, 0.65}, item);
}

// One row per route a calculation can take. An empty formulaId means the row does not check which
// formula was used.
void TestCoreSession::routes_data()
{
    QTest::addColumn<QString>("province");
    QTest::addColumn<QString>("city");
    QTest::addColumn<double>("p");
    QTest::addColumn<double>("t");
    QTest::addColumn<TCalculationRoute>("route");
    QTest::addColumn<QString>("formulaId"); // empty: no formula

    QTest::newRow("plain") << "北京" << "北京" << 5.0 << 20.0 << TCalculationRoute::Plain << "1";
    QTest::newRow("conditions") << Province << "条件市" << 2.0 << 10.0 << TCalculationRoute::Conditions << "20";
    QTest::newRow("interval parameters")
        << Province << "区间市" << 20.0 << 10.0 << TCalculationRoute::IntervalParameters << "";
    // 插值市 lists the periods 2, 3 and 5 (see listsAndCounts), so P=4 lies between two listed
    // periods and is interpolated.
    QTest::newRow("interpolation") << Province << "插值市" << 4.0 << 10.0 << TCalculationRoute::Interpolation << "";
    // P=8 lies beyond the largest listed period, 5, so it is extrapolated.
    QTest::newRow("extrapolation") << Province << "插值市" << 8.0 << 15.0 << TCalculationRoute::Extrapolation << "";
    // P=3 is one of the listed periods, so its own formula 11 answers through the conditions
    // route.
    QTest::newRow("a period with its own formula is no interpolation")
        << Province << "插值市" << 3.0 << 10.0 << TCalculationRoute::Conditions << "11";
    QTest::newRow("table hit") << Province << "查表市" << 2.0 << 10.0 << TCalculationRoute::TableHit << "";
    // t=25 is not in the table, so the calculation falls back to formula 30.
    QTest::newRow("table miss falls back to the formulas")
        << Province << "查表市" << 2.0 << 25.0 << TCalculationRoute::TableFallback << "30";
    // The same city answers P=20 through its interval parameters but has nothing for P=200. That
    // is a route, not an error.
    QTest::newRow("no formula") << Province << "区间市" << 200.0 << 10.0 << TCalculationRoute::NoFormula << "";
}

void TestCoreSession::routes()
{
    QFETCH(QString, province);
    QFETCH(QString, city);
    QFETCH(double, p);
    QFETCH(double, t);
    QFETCH(TCalculationRoute, route);
    QFETCH(QString, formulaId);

    const TCalculationOutcome outcome = calculate(province, city, p, t);
    // Prints the session's message when a row unexpectedly fails.
    QVERIFY2(!outcome.error, qPrintable(outcome.error.value_or(QString())));
    QCOMPARE(outcome.route, route);
    if (!formulaId.isEmpty()) {
        QVERIFY(outcome.formula);
        QCOMPARE(outcome.formula->id, formulaId);
    }
    // NoFormula comes back with no error, no numbers, no formula and an empty report, so none of
    // the report checks below apply.
    if (route == TCalculationRoute::NoFormula) {
        QVERIFY(!outcome.numbers);
        QVERIFY(!outcome.formula);
        QCOMPARE(outcome.report, QString());
        return;
    }
    // A derived formula is handed back as it was calculated.
    QCOMPARE(outcome.formula.has_value(), route != TCalculationRoute::TableHit);
    if (outcome.formula)
        QVERIFY(!outcome.formula->A_显示公式.isEmpty());

    QVERIFY(outcome.numbers);
    // Report lines are indented six spaces and end in CR LF. The q line carries the unit (L/S.ha);
    // the flow line starts with "=".
    const auto q = Printed(outcome.report, QStringLiteral("^      暴雨强度q = (\\S+)\\(L/S\\.ha\\)\r$"));
    const auto flow = Printed(outcome.report, QStringLiteral("^      =(\\S+)\\(L/s\\)\r$"));
    QVERIFY(q && flow);
    QCOMPARE(outcome.numbers->reportedQ, *q);
    QCOMPARE(outcome.numbers->reportedFlow, *flow);
    // The unrounded numbers round to the printed ones.
    QCOMPARE(RoundHalfUp(3, outcome.numbers->q), *q);
    // 0.005 covers rounding the printed flow. The second term is 1.2·0.65·3000/10000 = 0.234 times
    // q's largest rounding step of 0.0005, i.e. 0.000117.
    QVERIFY(std::abs(outcome.numbers->flow - *flow) <= 0.005 + 1.2 * 0.65 * 3000 / 10000 * 0.0005);
}

void TestCoreSession::listsAndCounts()
{
    QCOMPARE(m_session->provinceNames(), (QStringList{QStringLiteral("北京"), Province}));
    // In the user's collation order, which the navigator's tests cover.
    QStringList cities = m_session->cityNames(Province);
    // A plain sort removes the dependence on that collation, so the comparison checks only which
    // cities exist.
    cities.sort();
    QCOMPARE(cities, (QStringList{QStringLiteral("区间市"), QStringLiteral("插值市"), QStringLiteral("条件四市"),
                                  QStringLiteral("条件市"), QStringLiteral("查表市"), QStringLiteral("类型五市")}));
    // The count comes back as text, not as a number.
    QCOMPARE(m_session->formulaCount(), QStringLiteral("11"));
    QCOMPARE(m_session->dataUpdateDate(), QStringLiteral("2026-01-01"));

    // loadCity returns the loaded city by reference. It also sets what formulas() and
    // repeatYears() report.
    const TCoreSession::LoadedCity &city = m_session->loadCity(Province, QStringLiteral("插值市"));
    QCOMPARE(city.calculationType, TCalculationType::Interpolation);
    QCOMPARE(city.items.size(), 4);
    QCOMPARE(m_session->formulas().count(), 3);
    QCOMPARE(m_session->repeatYears(), (QStringList{"2", "3", "5"}));
}

void TestCoreSession::errorIsData()
{
    // P below 0.0001 is written 5E-5 and splits at its sign.
    const TCalculationOutcome outcome = calculate(QStringLiteral("北京"), QStringLiteral("北京"), 0.00005, 10);
    // calculate() returns normally here, with the message in error instead of throwing.
    QVERIFY(outcome.error);
    QVERIFY(!outcome.numbers);
    QCOMPARE(outcome.report, QString());
    // What had happened before the failure is still there.
    QVERIFY(outcome.composed);
    QCOMPARE(outcome.route, TCalculationRoute::Plain);
}

void TestCoreSession::formulaByItself_data()
{
    QTest::addColumn<QString>("a1");
    QTest::addColumn<double>("q");

    // At P=5 and t=20 the denominator is (20+8)^0.711.
    QTest::newRow("plain coefficients") << "2011" << 2011 * (1 + 0.811 * std::log10(5.0)) / std::pow(28.0, 0.711);
    // With P=5 the coefficient 2000+P is 2005 before the formula uses it.
    QTest::newRow("a coefficient in P is evaluated first")
        << "2000+P" << 2005 * (1 + 0.811 * std::log10(5.0)) / std::pow(28.0, 0.711);
}

void TestCoreSession::formulaByItself()
{
    QFETCH(QString, a1);
    QFETCH(double, q);
    TFormulaObject formula;
    // The same type the composer tests display as q=A(1+c·lgP)/(t+b)^n in L/s.ha.
    formula.Formula_Type = 4369;
    formula.a1 = a1;
    formula.c = QStringLiteral("0.811");
    formula.b = QStringLiteral("8");
    formula.n = QStringLiteral("0.711");
    // The condition is not tested: the formula answers wherever it evaluates.
    formula.A_condition = QStringLiteral("P>100");
    // A relative tolerance of 1e-9 times q.
    QVERIFY(std::abs(StormIntensity(formula, 5, 20) - q) < 1e-9 * q);
}

void TestCoreSession::designStormCaption_data()
{
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("formula");

    QTest::newRow("an ordinary city names its item and formula")
        << "北京" << "北京 北京" << "公式一：q=2011(1+0.811lgP)/(t+8)^0.711 (L/s.ha)";
    QTest::newRow("a city that chooses by P and t names the procedure")
        << "条件市" << "某省 条件市" << "按P、t自动选用公式（共包括2个公式 [按P-t自动计算]）";
}

void TestCoreSession::designStormCaption()
{
    QFETCH(QString, city);
    QFETCH(QString, place);
    QFETCH(QString, formula);
    // 北京 is its own province; the other cities of these rows belong to Province.
    const QString province = city == QStringLiteral("北京") ? QStringLiteral("北京") : Province;
    m_session->loadCity(province, city);
    TInputData input = IntensityInputs(5, 20);
    input.Province = province;
    input.City = city;
    // Item 0 of the loaded city.
    const TDesignStormCaption caption = m_session->designStormCaption(input, 0);
    QCOMPARE(caption.city, place);
    QCOMPARE(caption.formula, formula);
}

void TestCoreSession::formulaChanges()
{
    CatalogueFixture catalogue;
    const QString path = BuildProcedureCatalogue(catalogue);
    TCoreSession session(catalogue.folder() + QStringLiteral("/自定义暴雨强度公式.txt"), TestWidth);
    QCOMPARE(session.openCatalogueFile(path).status, TFormulaDatabase::OpenStatus::Opened);
    const QString beijing = QStringLiteral("北京");
    QCOMPARE(session.loadCity(beijing, beijing).items.size(), 2);
    // Remembers the id of Beijing's first catalogue formula, which is hidden below.
    const QString catalogueId = session.formulaAt(0)->id;

    const TCustomFormulaValues values{QStringLiteral("四川"), QStringLiteral("成都"), 4369, QStringLiteral("2806"),
                                      QStringLiteral("0.803"), {}, QStringLiteral("12.8"), QStringLiteral("0.768")};
    const QString id = session.addFormula(values);
    // The first formula a user adds is numbered 50001.
    QCOMPARE(id, QStringLiteral("50001"));
    // The new province shows up only after reload().
    session.reload();
    QVERIFY(session.provinceNames().contains(QStringLiteral("四川")));

    // Deleting the user's formula removes it; deleting a catalogue formula
    // hides it.
    session.deleteFormula(id);
    session.deleteFormula(catalogueId);
    session.reload();
    QVERIFY(!session.provinceNames().contains(QStringLiteral("四川")));
    // Beijing drops from 2 items to 1 once its catalogue formula is hidden.
    QCOMPARE(session.loadCity(beijing, beijing).items.size(), 1);
    QVERIFY(session.formulaAt(0)->id != catalogueId);
    // Only the catalogue formula is listed as hidden; the user's own formula was removed outright,
    // so its id is absent.
    QCOMPARE(session.customLines().hiddenIds(), QStringList{catalogueId});
}

// Runs the test without a GUI application object.
QTEST_GUILESS_MAIN(TestCoreSession)
#include "tst_coresession.moc"
