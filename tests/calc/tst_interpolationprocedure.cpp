// Interpolation between return periods: neighbours, extrapolation, the
// report and outcome of a built formula, and the cases without a formula.

#include "InterpolationProcedure.h"
#include "OmbrolexError.h"
#include "support/ErrorMessage.h"
#include "support/ProcedureFixture.h"

#include <QTest>

class TestInterpolationProcedure : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void builds_data();
    void builds();
    void reportOfAnInterpolatedFormula();
    void ownFormulaIsUsedUnchanged();
    void emptyConditionPreventsInterpolation();
    void styleTwoNeighboursInterpolateTheLgCoefficient();
    void styleTwoLowerNeighbourKeepsItsOwnLgCoefficient();
    void noFormulaToBuild_data();
    void noFormulaToBuild();
    void fails_data();
    void fails();
    void interpolateValue_data();
    void interpolateValue();
};

// The fields are in the order condition, a1, c, b, n, so brace rows start with the condition. type
// defaults to 4369, the lg code these tests use.
struct Row
{
    QString condition, a1, c, b, n;
    int type = 4369;
};

struct InterpolationFixture : ProcedureFixture
{
    // The fixture runs at P = p and t = 10. Each row's A_source is 来源 plus its condition, so the
    // report's source line tells which neighbour supplied it.
    InterpolationFixture(const QList<Row> &rows, double p)
        : ProcedureFixture(p, 10)
    {
        for (const Row &row : rows)
            add(row.type, row.a1, row.c, row.b, row.n, row.condition).A_source = QStringLiteral("来源") + row.condition;
    }
};

static QList<Row> FourPeriods()
{
    // The conditions P=2, 3, 5 and 10 are in rising order.
    return {{"P=2", "1000", "0.5", "10", "0.7"},
            {"P=3", "1200", "0.6", "11", "0.72"},
            {"P=5", "1500", "0.7", "12", "0.75"},
            {"P=10", "2000", "0.8", "14", "0.8"}};
}

void TestInterpolationProcedure::builds_data()
{
    QTest::addColumn<double>("p");
    QTest::addColumn<QStringList>("parameters"); // a1, c, b, n

    // For P = 4: a1 = (1200+1500)/2 = 1350, b = 11.5, n = 0.735. c is 0.6, the lower neighbour's
    // value, and is not interpolated; every row here takes c from the lower neighbour.
    QTest::newRow("P=4 lies halfway between the P=3 and P=5 formulas") << 4.0
                                                                       << QStringList{"1350", "0.6", "11.5", "0.735"};
    // P = 7 lies two fifths of the way from 5 to 10: 1500 + 500 × 0.4 = 1700, with b = 12.8 and n
    // = 0.77.
    QTest::newRow("P=7 between P=5 and P=10") << 7.0 << QStringList{"1700", "0.7", "12.8", "0.77"};
    // Below the first period, the line through P = 2 and P = 3 is extended: 1000 − 200 = 800, with
    // b = 9 and n = 0.68.
    QTest::newRow("P=1 is extrapolated from P=2 and P=3") << 1.0 << QStringList{"800", "0.5", "9", "0.68"};
    // Above the last period, P = 5 and P = 10 are extended threefold: 1500 + 500 × 3 = 3000, with
    // b = 18 and n = 0.9.
    QTest::newRow("P=20 is extrapolated from P=5 and P=10") << 20.0 << QStringList{"3000", "0.7", "18", "0.9"};
}

void TestInterpolationProcedure::builds()
{
    QFETCH(double, p);
    QFETCH(QStringList, parameters);
    InterpolationFixture fixture(FourPeriods(), p);
    CalculateByInterpolation(fixture.context);
    // The built formula is written into the fixture's scratch record, which becomes
    // CurrentFormula.
    const TFormulaObject &built = fixture.scratch;
    QCOMPARE(fixture.context.CurrentFormula, &built);
    QCOMPARE((QStringList{built.a1, built.c, built.b, built.n}), parameters);
}

void TestInterpolationProcedure::reportOfAnInterpolatedFormula()
{
    QList<Row> rows = FourPeriods();
    // Both neighbours share a1 = 2011.123456, so it interpolates to the same value and prints
    // rounded to five decimals as 2011.12346.
    rows[1].a1 = QStringLiteral("2011.123456");
    rows[2].a1 = QStringLiteral("2011.123456");
    InterpolationFixture fixture(rows, 4);
    CalculateByInterpolation(fixture.context);
    const TCalculationOutcome &outcome = fixture.context.Outcome;
    QCOMPARE(outcome.lastItemText, std::optional<QString>(QStringLiteral("插值法公式 P=4")));
    // 4 is the count of formulas, one past the last, which is where lastItemText adds an item for
    // the built formula.
    QCOMPARE(outcome.selectItem, std::optional<int>(4));
    QVERIFY(!outcome.panelMessage);
    QCOMPARE(fixture.scratch.A_title, QStringLiteral("P=4"));
    QCOMPARE(fixture.scratch.A_condition, QStringLiteral("P=4"));
    const QString expectedStart = QStringLiteral("计算过程：\r\n"
                                                 "公式重现期没有符合要求的，用插值法确定公式\r\n"
                                                 "暴雨强度公式：\r\n"
                                                 "      q=2011.12346(1+0.6lgP)/(t+11.5)^0.735 (L/s.ha)\r\n"
                                                 "      公式出处：来源P=3\r\n"
                                                 "      适用条件：P=4\r\n"
                                                 "其中：\r\n");
    QVERIFY2(fixture.context.CalcReport.startsWith(expectedStart), qPrintable(fixture.context.CalcReport));
    // The report text is in context.CalcReport, while outcome.report stays empty here.
    QCOMPARE(outcome.report, QString());
    QVERIFY(outcome.composed);
    QCOMPARE(outcome.composed->top, QStringLiteral("2011.12346(1+0.6lgP)"));
}

void TestInterpolationProcedure::ownFormulaIsUsedUnchanged()
{
    // P = 3 matches the condition "P=3" exactly, so the formula at index 1 is used as is and no
    // item is added.
    InterpolationFixture fixture(FourPeriods(), 3);
    CalculateByInterpolation(fixture.context);
    QCOMPARE(fixture.context.CurrentFormula, fixture.list.at(1));
    QCOMPARE(fixture.context.Outcome.selectItem, std::optional<int>(1));
    QVERIFY(!fixture.context.Outcome.lastItemText);
    QVERIFY(!fixture.context.CalcReport.contains(QStringLiteral("插值法")));
    QVERIFY(fixture.context.CalcReport.contains(QStringLiteral("q=1200(1+0.6lgP)/(t+11)^0.72 (L/s.ha)")));
}

void TestInterpolationProcedure::emptyConditionPreventsInterpolation()
{
    QList<Row> rows = FourPeriods();
    // The row with an empty condition goes in at index 2, and it is chosen for P = 4 even though
    // the P=3 and P=5 neighbours exist.
    rows.insert(2, {"", "1300", "0.65", "11", "0.7"});
    InterpolationFixture fixture(rows, 4);
    CalculateByInterpolation(fixture.context);
    QCOMPARE(fixture.context.CurrentFormula, fixture.list.at(2));
    QVERIFY(!fixture.context.CalcReport.contains(QStringLiteral("插值法")));
}

void TestInterpolationProcedure::styleTwoNeighboursInterpolateTheLgCoefficient()
{
    // At P = 3 the a1c values 500 and 700 are met halfway at 600, with a1 = 1100, b = 11 and n =
    // 0.75.
    QList<Row> rows{{"P=2", "1000", "", "10", "0.7", 4625}, {"P=4", "1200", "", "12", "0.8", 4625}};
    InterpolationFixture fixture(rows, 3);
    fixture.list.at(0)->a1c = QStringLiteral("500");
    fixture.list.at(1)->a1c = QStringLiteral("700");
    CalculateByInterpolation(fixture.context);
    QCOMPARE(fixture.scratch.a1c, QStringLiteral("600"));
    QVERIFY(fixture.context.CalcReport.contains(QStringLiteral("q=(1100+600lgP)/(t+11)^0.75 (L/s.ha)")));
}

// The scratch record still holds an earlier calculation's a1c; a built
// formula must not depend on it.
void TestInterpolationProcedure::styleTwoLowerNeighbourKeepsItsOwnLgCoefficient()
{
    // The lower neighbour is code 4625 and the upper one 4369 with no a1c. The built formula takes
    // the lower's a1c of 500 and its form, replacing the 999 left in scratch.
    QList<Row> rows{{"P=2", "1000", "", "10", "0.7", 4625}, {"P=4", "1200", "0.5", "12", "0.8", 4369}};
    InterpolationFixture fixture(rows, 3);
    fixture.list.at(0)->a1c = QStringLiteral("500");
    fixture.scratch.a1c = QStringLiteral("999");
    CalculateByInterpolation(fixture.context);
    QCOMPARE(fixture.scratch.a1c, QStringLiteral("500"));
    QVERIFY2(fixture.context.CalcReport.contains(QStringLiteral("q=(1100+500lgP)/(t+11)^0.75 (L/s.ha)")),
             qPrintable(fixture.context.CalcReport));
}

void TestInterpolationProcedure::noFormulaToBuild_data()
{
    QTest::addColumn<QList<Row>>("rows");
    QTest::addColumn<double>("p");

    // With fewer than two formulas nothing is built. selectItem is the count (0 or 1), the panel
    // message is set and the report stays empty.
    QTest::newRow("no formula at all") << QList<Row>{} << 4.0;
    QTest::newRow("a single formula") << QList<Row>{{"P=2", "1000", "0.5", "10", "0.7"}} << 4.0;
}

void TestInterpolationProcedure::noFormulaToBuild()
{
    QFETCH(QList<Row>, rows);
    QFETCH(double, p);
    InterpolationFixture fixture(rows, p);
    CalculateByInterpolation(fixture.context);
    const TCalculationOutcome &outcome = fixture.context.Outcome;
    QVERIFY(!fixture.context.CurrentFormula);
    QCOMPARE(outcome.lastItemText, std::optional<QString>(QStringLiteral("没有对应的公式")));
    QCOMPARE(outcome.selectItem, std::optional<int>(int(rows.size())));
    QCOMPARE(outcome.panelMessage, std::optional<QString>(QStringLiteral("没有对应的公式")));
    QCOMPARE(fixture.context.CalcReport, QString());
}

void TestInterpolationProcedure::fails_data()
{
    QTest::addColumn<QList<Row>>("rows");
    QTest::addColumn<double>("p");
    QTest::addColumn<QString>("message");

    // a1 is converted as a plain number, so the expression "1000+P" is refused with its text
    // quoted.
    QTest::newRow("a neighbour's a1 is an expression")
        << QList<Row>{{"P=2", "1000+P", "0.5", "10", "0.7"}, {"P=5", "1500", "0.5", "12", "0.8"}} << 3.0
        << "'1000+P' is not a valid floating point value";
    // The lower neighbour is converted first, so the error names "abc".
    QTest::newRow("both neighbours' a1 malformed: the lower one is converted first")
        << QList<Row>{{"P=2", "abc", "0.5", "10", "0.7"}, {"P=5", "xyz", "0.5", "12", "0.8"}} << 3.0
        << "'abc' is not a valid floating point value";
    // The period is read from the condition text after "P≥", and "2|T>5" is not a number.
    QTest::newRow("a condition that is not a single period")
        << QList<Row>{{"P≥2|T>5", "1000", "0.5", "10", "0.7"}, {"P=5", "1500", "0.5", "12", "0.8"}} << 1.0
        << "'2|T>5' is not a valid floating point value";
    // Equal periods make x2 − x1 = 0 in the interpolation.
    QTest::newRow("two neighbours with the same period")
        << QList<Row>{{"P=2", "1000", "0.5", "10", "0.7"}, {"P=2", "1500", "0.5", "12", "0.8"}} << 1.0
        << "Floating point division by zero";
}

void TestInterpolationProcedure::fails()
{
    QFETCH(QList<Row>, rows);
    QFETCH(double, p);
    QFETCH(QString, message);
    InterpolationFixture fixture(rows, p);
    QCOMPARE(ErrorMessageOf([&] { CalculateByInterpolation(fixture.context); }), message);
}

void TestInterpolationProcedure::interpolateValue_data()
{
    QTest::addColumn<QList<double>>("arguments"); // y1, y2, x, x1, x2
    QTest::addColumn<QString>("value");

    // The value is y1 + (y2 − y1)(x − x1)/(x2 − x1), so 1200 + 300 × 1/2 = 1350.
    QTest::newRow("halfway") << QList<double>{1200, 1500, 4, 3, 5} << "1350";
    // 0 + 1 × 1/3 gives 0.33333 at five decimals.
    QTest::newRow("rounded to five decimals") << QList<double>{0, 1, 1, 0, 3} << "0.33333";
    // An x below x1 extrapolates: 1000 + 200 × (−1) = 800.
    QTest::newRow("below the first period") << QList<double>{1000, 1200, 1, 2, 3} << "800";
}

void TestInterpolationProcedure::interpolateValue()
{
    QFETCH(QList<double>, arguments);
    QFETCH(QString, value);
    QCOMPARE(InterpolateValue(arguments[0], arguments[1], arguments[2], arguments[3], arguments[4]), value);
}

QTEST_GUILESS_MAIN(TestInterpolationProcedure)
#include "tst_interpolationprocedure.moc"
