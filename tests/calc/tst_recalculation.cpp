// Recalculation against a real enciphered catalogue: the dispatch by
// calc_type, the direct table lookup and its fall-back, and what the outcome
// tells the window.

#include "InputFields.h"
#include "Recalculation.h"
#include "OmbrolexError.h"
#include "support/CatalogueFixture.h"
#include "support/ErrorMessage.h"
#include "support/ProcedureCatalogue.h"
#include "support/ProcedureFixture.h"

#include <QTest>

// All test functions share one catalogue and one opened database, both set up once in
// initTestCase.
class TestRecalculation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void dispatch_data();
    void dispatch();
    void plainCalculationReport();
    void tableValueFound_data();
    void tableValueFound();
    void tableValueFoundFullReport();
    void tableLookupFallsBackToConditions_data();
    void tableLookupFallsBackToConditions();
    void tableCityWithoutFormulaReportsTheValueAlone();
    void nothingSelectedCalculatesNothing();
    void errorKeepsTheComposedPieces();
    void readInputValue_data();
    void readInputValue();
    void inputErrorText();
    void readInputs_data();
    void readInputs();

private:
    CatalogueFixture m_catalogue;
    TFormulaDatabase m_database;
};

// QTest skips every other test function when initTestCase fails, so a catalogue that does not open
// stops the run here instead of failing each test on its own.
void TestRecalculation::initTestCase()
{
    const QString path = BuildProcedureCatalogue(m_catalogue);
    QCOMPARE(m_database.open(path, CatalogueFixture::password()).status, TFormulaDatabase::OpenStatus::Opened);
}

// A city loaded as the window loads it: its catalogue formulas in order.
struct CityCalculation
{
    // The context is built from list and scratch, which works only because both are declared
    // before it and so are constructed first. Each catalogue formula of the city is appended under
    // its id. The id is read into a local before the record is moved, because after std::move the
    // record can no longer be used. The last three inputs appear in the reports as k = 1, F = 500
    // and ψ = 0.65.
    CityCalculation(TFormulaDatabase &database, const QString &province, const QString &city, double p, double t)
        : context(list, scratch, FixedTextWidth, &database)
    {
        for (auto &record : database.cityFormulas(city, province)) {
            const QString id = record->id;
            list.append(id, std::move(record));
        }
        context.InputData = {province, city, p, t, 1, 500, 0.65};
    }

    // Recalculate leaves its result in context.Outcome; a copy is returned while the context keeps
    // its own. Item 0 is selected unless another index is passed.
    TCalculationOutcome Run(int selectedItem = 0)
    {
        Recalculate(context, selectedItem);
        return context.Outcome;
    }

    // Keep these three members in this order, since the context's constructor uses the other two.
    TFormulaList list;
    TFormulaObject scratch;
    TCalculationContext context;
};

// The second report line tells which path calc_type chose. A last item text is set only where the
// path renames the list's last item, and the selected index is checked as well.
void TestRecalculation::dispatch_data()
{
    QTest::addColumn<QString>("province");
    QTest::addColumn<QString>("city");
    QTest::addColumn<double>("p");
    QTest::addColumn<QString>("secondLine");
    QTest::addColumn<QString>("lastItemText"); // empty: not renamed
    QTest::addColumn<int>("selectItem");       // -1: nothing selected

    QTest::newRow("a city without autocity row calculates the selected formula")
        << "北京" << "北京" << 2.0 << "暴雨强度公式：" << "" << -1;
    // With P = 4, no formula's return period fits the conditions, so one is interpolated; the last
    // item is renamed to show P = 4, and item 3 is selected.
    QTest::newRow("calc_type 1 interpolates") << ProcedureProvince << "插值市" << 4.0
                                              << "公式重现期没有符合要求的，用插值法确定公式" << "插值法公式 P=4" << 3;
    QTest::newRow("calc_type 2 selects by conditions") << ProcedureProvince << "条件市" << 20.0 << "暴雨强度公式：" << "" << 1;
    QTest::newRow("calc_type 4 selects by conditions too")
        << ProcedureProvince << "条件四市" << 2.0 << "暴雨强度公式：" << "" << 0;
    QTest::newRow("calc_type 3 looks the table up") << ProcedureProvince << "查表市" << 2.0
                                                    << "依据重现期P=2年，降雨历时t=10分钟进行数据库查询……" << "直接查表"
                                                    << 1;
}

// t is fixed at 10 for every row. The final check requires the outcome's report to be the same
// text the context stores as CalcReport.
void TestRecalculation::dispatch()
{
    QFETCH(QString, province);
    QFETCH(QString, city);
    QFETCH(double, p);
    QFETCH(QString, secondLine);
    QFETCH(QString, lastItemText);
    QFETCH(int, selectItem);
    CityCalculation calculation(m_database, province, city, p, 10);
    const TCalculationOutcome outcome = calculation.Run();
    // QStringList::value returns an empty string for a missing index, so a report shorter than
    // expected fails the comparison instead of crashing.
    const QStringList lines = outcome.report.split(QStringLiteral("\r\n"));
    QCOMPARE(lines.value(0), QStringLiteral("计算过程："));
    QCOMPARE(lines.value(1), secondLine);
    QCOMPARE(outcome.lastItemText.value_or(QString()), lastItemText);
    QCOMPARE(outcome.selectItem.value_or(-1), selectItem);
    QCOMPARE(outcome.report, calculation.context.CalcReport);
}

void TestRecalculation::plainCalculationReport()
{
    CityCalculation calculation(m_database, QStringLiteral("北京"), QStringLiteral("北京"), 2, 10);
    const TCalculationOutcome outcome = calculation.Run(0);
    QVERIFY(outcome.report.startsWith(QStringLiteral("计算过程：\r\n"
                                                     "暴雨强度公式：\r\n"
                                                     "      q=2011(1+0.811lgP)/(t+8)^0.711 (L/s.ha)\r\n"
                                                     "      公式出处：北京市水务局\r\n"
                                                     "      适用地区：北京市\r\n"
                                                     "其中：\r\n")));
    QVERIFY(outcome.report.contains(QStringLiteral("      暴雨强度q = 320.465(L/S.ha)\r\n")));
    QVERIFY(outcome.composed);
    QCOMPARE(outcome.composed->top, QStringLiteral("2011(1+0.811lgP)"));
    QVERIFY(!outcome.panelMessage);
    // The formula stays current for later use, its expression with the values in.
    QCOMPARE(calculation.context.CurrentFormula, calculation.list.at(0));
    QCOMPARE(calculation.list.at(0)->A_计算公式, QStringLiteral("2011*(1+0.811*(10g2))/(10+8)^(0.711)"));
}

// The query line repeats P and t as typed, while the table is looked up with them cut toward zero:
// 15.9 minutes uses 15, and P = 2.9 uses year 2. The panel message carries q to fifteen
// significant digits; the report line rounds it to three decimals, so 416.666666666667 becomes
// 416.667.
void TestRecalculation::tableValueFound_data()
{
    QTest::addColumn<double>("p");
    QTest::addColumn<double>("t");
    QTest::addColumn<QString>("queryLine");
    QTest::addColumn<QString>("panelMessage");
    QTest::addColumn<QString>("qLine");

    QTest::newRow("P and t are cut toward zero, the query line keeps 15.9")
        << 5.0 << 15.9 << "依据重现期P=5年，降雨历时t=15.9分钟进行数据库查询……" << "q = 416.666666666667 (L/s.ha)"
        << "      暴雨强度q = 416.667(L/S.ha)";
    QTest::newRow("P of 2.9 looks up the year 2; both unit bits divide by 0.006 and 60")
        << 2.9 << 10.0 << "依据重现期P=2.9年，降雨历时t=10分钟进行数据库查询……" << "q = 277.777777777778 (L/s.ha)"
        << "      暴雨强度q = 277.778(L/S.ha)";
    QTest::newRow("L/s.ha is taken as it is") << 3.0 << 10.5 << "依据重现期P=3年，降雨历时t=10.5分钟进行数据库查询……"
                                              << "q = 300.5 (L/s.ha)" << "      暴雨强度q = 300.5(L/S.ha)";
}

// A value taken from the table composes no formula, so composed stays empty, and the last item is
// renamed to mark the direct lookup.
void TestRecalculation::tableValueFound()
{
    QFETCH(double, p);
    QFETCH(double, t);
    QFETCH(QString, queryLine);
    QFETCH(QString, panelMessage);
    QFETCH(QString, qLine);
    CityCalculation calculation(m_database, ProcedureProvince, QStringLiteral("查表市"), p, t);
    const TCalculationOutcome outcome = calculation.Run();
    const QStringList lines = outcome.report.split(QStringLiteral("\r\n"));
    QCOMPARE(lines.value(1), queryLine);
    QVERIFY2(lines.contains(qLine), qPrintable(outcome.report));
    QCOMPARE(outcome.panelMessage, std::optional<QString>(panelMessage));
    QCOMPARE(outcome.lastItemText, std::optional<QString>(QStringLiteral("直接查表")));
    QVERIFY(!outcome.composed);
}

// Worked Q for this row: 1 × 0.65 × 416.667 × 500 / 10000 = 13.5417, printed as 13.54 L/s. Even
// though q came from the table, CurrentFormula is still item 0.
void TestRecalculation::tableValueFoundFullReport()
{
    CityCalculation calculation(m_database, ProcedureProvince, QStringLiteral("查表市"), 5, 15.9);
    const TCalculationOutcome outcome = calculation.Run();
    const QString expected =
        QStringLiteral("计算过程：\r\n"
                       "依据重现期P=5年，降雨历时t=15.9分钟进行数据库查询……\r\n"
                       "在数据库中查询到某省-查表市暴雨强度：416.666666666667 (L/s.ha)\r\n"
                       "数据出处：查表来源\r\n"
                       "适用地区：查表地区\r\n"
                       "其中：\r\n")
        + QStringLiteral("      重现期         P = 5年") + QString(9, QLatin1Char(' '))
        + QStringLiteral("  降雨历时 t = 15.9分钟\r\n") + QStringLiteral("      流量校正系数k = 1")
        + QString(14, QLatin1Char(' '))
        + QStringLiteral("汇水面积 F = 500m2 \r\n"
                         "      综合径流系数ψ = 0.65 \r\n"
                         "计算 ： \r\n"
                         "      暴雨强度q = 416.667(L/S.ha)\r\n"
                         "      雨水流量Q = K*ψ*q*F/10000\r\n"
                         "      =1*0.65*416.667*500/10000\r\n"
                         "      =13.54(L/s)\r\n");
    QCOMPARE(outcome.report, expected);
    QCOMPARE(calculation.context.CurrentFormula, calculation.list.at(0));
}

// When the lookup finds nothing, the selection by conditions takes over. A row with an empty last
// item text expects a formula to match; the others expect the no-formula state.
void TestRecalculation::tableLookupFallsBackToConditions_data()
{
    QTest::addColumn<double>("p");
    QTest::addColumn<double>("t");
    QTest::addColumn<QString>("thirdLine");
    QTest::addColumn<QString>("lastItemText"); // empty: not renamed

    QTest::newRow("no table row: the matched formula is calculated")
        << 5.0 << 20.0 << "暴雨强度公式：" << "";
    // 1e20 cannot serve as a table key, so the lookup finds no row, and no formula's conditions
    // match either.
    QTest::newRow("a P too large for a table key is not found either")
        << 1e20 << 10.0 << "" << "没有对应的公式";
    QTest::newRow("no table row and no matching formula shows the message state")
        << 20.0 << 10.0 << "" << "没有对应的公式";
}

// A matched formula gives a report whose third line notes the fallback, with item 0 selected.
// Without a match the report is empty, the same message names the last item and fills the panel,
// and item 1 is selected.
void TestRecalculation::tableLookupFallsBackToConditions()
{
    QFETCH(double, p);
    QFETCH(double, t);
    QFETCH(QString, thirdLine);
    QFETCH(QString, lastItemText);
    CityCalculation calculation(m_database, ProcedureProvince, QStringLiteral("查表市"), p, t);
    const TCalculationOutcome outcome = calculation.Run();
    if (lastItemText.isEmpty()) {
        const QStringList lines = outcome.report.split(QStringLiteral("\r\n"));
        QCOMPARE(lines.value(2), QStringLiteral("没有在数据库中查询到某省-查表市对应暴雨强度,按公式计算"));
        QCOMPARE(lines.value(3), thirdLine);
        QVERIFY(!outcome.lastItemText);
        QVERIFY(!outcome.panelMessage);
        QCOMPARE(outcome.selectItem, std::optional<int>(0));
    } else {
        QCOMPARE(outcome.report, QString());
        QCOMPARE(outcome.lastItemText, std::optional<QString>(lastItemText));
        QCOMPARE(outcome.panelMessage, std::optional<QString>(lastItemText));
        QCOMPARE(outcome.selectItem, std::optional<int>(1));
    }
}

// The table row's value is reported with no source or region lines, because the city has no
// formula to take them from; for the same reason CurrentFormula stays empty.
void TestRecalculation::tableCityWithoutFormulaReportsTheValueAlone()
{
    CityCalculation calculation(m_database, ProcedureProvince, QStringLiteral("空查表市"), 2, 10);
    const TCalculationOutcome outcome = calculation.Run();
    QVERIFY(outcome.report.startsWith(QStringLiteral("计算过程：\r\n"
                                                     "依据重现期P=2年，降雨历时t=10分钟进行数据库查询……\r\n"
                                                     "在数据库中查询到某省-空查表市暴雨强度：200 (L/s.ha)\r\n"
                                                     "其中：\r\n")));
    QCOMPARE(outcome.selectItem, std::optional<int>(0));
    QCOMPARE(outcome.lastItemText, std::optional<QString>(QStringLiteral("直接查表")));
    QVERIFY(!calculation.context.CurrentFormula);
}

// For this city's calc_type, nothing in the outcome is set: no report, no pieces, no message, no
// selection and no renaming.
void TestRecalculation::nothingSelectedCalculatesNothing()
{
    CityCalculation typeFive(m_database, ProcedureProvince, QStringLiteral("类型五市"), 2, 10);
    TCalculationOutcome outcome = typeFive.Run();
    QCOMPARE(outcome.report, QString());
    QVERIFY(!outcome.composed && !outcome.panelMessage && !outcome.selectItem && !outcome.lastItemText);

    // A city whose formulas are all hidden has no item to calculate.
    CityCalculation hidden(m_database, QStringLiteral("北京"), QStringLiteral("北京"), 2, 10);
    // Emptying the list and passing -1 models a city whose every formula is hidden.
    hidden.list.clear();
    outcome = hidden.Run(-1);
    QCOMPARE(outcome.report, QString());
    QVERIFY(!outcome.composed);
    QVERIFY(!hidden.context.CurrentFormula);
}

// The exponent n becomes "x", and the error points at character 31 (1-based) of the substituted
// expression, which is where "x" stands. The composed pieces, filled before evaluation failed,
// survive with bottom2 set to "x", while the report stays empty.
void TestRecalculation::errorKeepsTheComposedPieces()
{
    CityCalculation calculation(m_database, QStringLiteral("北京"), QStringLiteral("北京"), 2, 10);
    calculation.list.at(0)->n = QStringLiteral("x");
    QCOMPARE(ErrorMessageOf([&] { calculation.Run(0); }), QStringLiteral("无法识别的数值!：“2011*(1+0.811*(10g2))/(10+8)^(x)”第31个字符“x”"));
    QVERIFY(calculation.context.Outcome.composed);
    QCOMPARE(calculation.context.Outcome.composed->bottom2, QStringLiteral("x"));
    QCOMPARE(calculation.context.Outcome.report, QString());
}

// ReadInputValue gives an empty optional for any text that does not read as a number, the empty
// text included.
void TestRecalculation::readInputValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("value");

    QTest::newRow("initial P") << "2" << true << 2.0;
    QTest::newRow("initial runoff coefficient") << "0.65" << true << 0.65;
    QTest::newRow("an empty box is wrong") << "" << false << 0.0;
    QTest::newRow("two points are wrong") << "1.2.3" << false << 0.0;
    QTest::newRow("pasted letters are wrong") << "abc" << false << 0.0;
}

void TestRecalculation::readInputValue()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(double, value);
    const std::optional<double> read = ReadInputValue(text);
    QCOMPARE(read.has_value(), valid);
    if (valid)
        QCOMPARE(*read, value);
}

void TestRecalculation::inputErrorText()
{
    QCOMPARE(InputErrorText(QStringLiteral("[汇水面积F]")), QStringLiteral("出错：[汇水面积F]数值有误，请检查！"));
}

// ReadInputs returns the index of the first field that fails, either by its text or by its range.
// Field 0 is P and field 1 is t. P and t must be greater than zero, while a runoff coefficient of
// zero is accepted.
void TestRecalculation::readInputs_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("wrong"); // -1: all read
    QTest::addColumn<QString>("balloon");

    QTest::newRow("the initial texts read") << QStringList{"2", "10", "1", "500", "0.65"} << -1 << QString();
    QTest::newRow("P of zero has no formula") << QStringList{"0", "10", "1", "500", "0.65"} << 0
                                              << "出错：[重现期P]必须大于0，请检查！";
    QTest::newRow("P below zero") << QStringList{"-1", "10", "1", "500", "0.65"} << 0
                                  << "出错：[重现期P]必须大于0，请检查！";
    QTest::newRow("t of zero") << QStringList{"2", "0.0", "1", "500", "0.65"} << 1
                               << "出错：[降雨历时t]必须大于0，请检查！";
    // "-" fails to read at all, so the balloon reports a wrong value, not a range error.
    QTest::newRow("a wrong text says so before its range")
        << QStringList{"2", "-", "1", "500", "0.65"} << 1 << "出错：[降雨历时t]数值有误，请检查！";
    // Q is then 0, as it should be.
    QTest::newRow("a runoff coefficient of zero reads") << QStringList{"2", "10", "1", "500", "0"} << -1 << QString();
}

void TestRecalculation::readInputs()
{
    QFETCH(QStringList, texts);
    QFETCH(int, wrong);
    QFETCH(QString, balloon);
    // Every data row supplies exactly five texts, which fill the five boxes in field order.
    std::array<QString, 5> boxes;
    std::copy(texts.begin(), texts.end(), boxes.begin());
    TInputData input;
    QCOMPARE(ReadInputs(boxes, input).value_or(-1), wrong);
    // InputFieldErrorText must give the balloon only for the field ReadInputs reported, and an
    // empty text for every other field.
    for (int field = 0; field < 5; ++field)
        QCOMPARE(InputFieldErrorText(field, boxes[size_t(field)]), field == wrong ? balloon : QString());
}

QTEST_GUILESS_MAIN(TestRecalculation)
#include "tst_recalculation.moc"
