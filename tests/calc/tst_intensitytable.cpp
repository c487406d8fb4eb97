// The intensity table: cells in each unit from the q the report gives, cells
// without a formula left empty, calculation errors named by P and t, and the
// lists of return periods and durations a user types.

#include "IntensityTable.h"
#include "OmbrolexError.h"
#include "support/ErrorMessage.h"

#include <QTest>

class TestIntensityTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cellInUnit_data();
    void cellInUnit();
    void iFormulaKeepsItsOwnI_data();
    void iFormulaKeepsItsOwnI();
    void tableTooLargeIsRefused();
    void cellWithoutFormulaStaysEmpty();
    void calculationErrorNamesTheCell();
    void numberList_data();
    void numberList();
    void badNumberList_data();
    void badNumberList();
};

// Registers the enum as a meta-type, so it can serve as a QTest data column and be read by QFETCH.
Q_DECLARE_METATYPE(TIntensityUnit)

void TestIntensityTable::cellInUnit_data()
{
    QTest::addColumn<double>("q");
    QTest::addColumn<double>("duration");
    QTest::addColumn<TIntensityUnit>("unit");
    QTest::addColumn<QString>("text");

    using U = TIntensityUnit;
    // q is shown with three decimals, so 256.3 is padded out to 256.300.
    QTest::newRow("q keeps the report's three decimals") << 256.346 << 10.0 << U::LitresPerSecondHectare << "256.346";
    QTest::newRow("q pads to three decimals") << 256.3 << 10.0 << U::LitresPerSecondHectare << "256.300";
    // 334 / 167 = 2 mm/min. In mm/h that is 120, shown with two decimals. As a depth it is 2 × 45
    // minutes = 90.000.
    QTest::newRow("i in mm/min is q / 167") << 334.0 << 10.0 << U::MillimetresPerMinute << "2.000";
    QTest::newRow("i in mm/h is 60 q / 167") << 334.0 << 10.0 << U::MillimetresPerHour << "120.00";
    QTest::newRow("depth is q / 167 times t") << 334.0 << 45.0 << U::DepthMillimetres << "90.000";
    // i = 1.0005 lies exactly halfway and is rounded up to 1.001.
    QTest::newRow("halves round up") << 167.0 * 1.0005 << 10.0 << U::MillimetresPerMinute << "1.001";
}

void TestIntensityTable::cellInUnit()
{
    QFETCH(double, q);
    QFETCH(double, duration);
    QFETCH(TIntensityUnit, unit);
    QFETCH(QString, text);

    // Every P and t get the same q, and one period with one duration gives a 1×1 table.
    const TIntensityTable table =
        BuildIntensityTable([q](double, double) { return std::optional<double>(q); }, {2}, {duration}, unit);
    QCOMPARE(table.cellText(0, 0), text);
}

void TestIntensityTable::iFormulaKeepsItsOwnI_data()
{
    QTest::addColumn<int>("formulaType");
    QTest::addColumn<TIntensityUnit>("unit");
    QTest::addColumn<QString>("text");

    // i = 1.846 mm/min from the formula, handed over as q = i / 0.006.
    using U = TIntensityUnit;
    QTest::newRow("an i formula in mm/min shows its own i") << 0x0022 << U::MillimetresPerMinute << "1.846";
    QTest::newRow("an i formula in mm/h shows its own depth") << 0x0032 << U::DepthMillimetres << "18.460";
    QTest::newRow("a q formula takes i as q / 167") << 0x0011 << U::MillimetresPerMinute << "1.842";
}

void TestIntensityTable::iFormulaKeepsItsOwnI()
{
    QFETCH(int, formulaType);
    QFETCH(TIntensityUnit, unit);
    QFETCH(QString, text);

    // q ≈ 307.667. A q formula divides it by 167, giving 1.8423 → 1.842. ConversionOfFormula for
    // the two i codes gets back 1.846 itself, and its depth at t = 10 is 18.460.
    const double q = 1.846 / 0.006;
    const TIntensityTable table = BuildIntensityTable([q](double, double) { return std::optional<double>(q); }, {3},
                                                      {10}, unit, ConversionOfFormula(formulaType));
    QCOMPARE(table.cellText(0, 0), text);
}

void TestIntensityTable::tableTooLargeIsRefused()
{
    // Counting calls shows that the size is checked before any cell is calculated.
    int asked = 0;
    const TIntensityAt intensityAt = [&asked](double, double) {
        ++asked;
        return std::optional<double>(100);
    };
    QList<double> periods;
    QList<double> durations;
    for (int i = 1; i <= 1000; ++i) {
        periods.append(i);
        durations.append(i);
    }
    // 1000 × 1000 = 1,000,000 cells, which is over the 150000 limit.
    QCOMPARE(ErrorMessageOf([&] { BuildIntensityTable(intensityAt, periods, durations, TIntensityUnit::LitresPerSecondHectare); }),
             QStringLiteral("暴雨强度表最多150000格（重现期个数×历时个数），现为1000×1000=1000000格，请减少重现期或历时"));
    QCOMPARE(asked, 0);
}

void TestIntensityTable::cellWithoutFormulaStaysEmpty()
{
    // Published for t ≤ 180 and P ≤ 100 only.
    const TIntensityAt intensityAt = [](double p, double t) -> std::optional<double> {
        // nullopt marks a cell without a formula; t = 180 and P = 100 themselves still fall
        // inside.
        if (t > 180 || p > 100)
            return std::nullopt;
        return 1000 / t;
    };
    const TIntensityTable table =
        BuildIntensityTable(intensityAt, {50, 100, 200}, {120, 180, 240}, TIntensityUnit::LitresPerSecondHectare);
    // cellText takes the period index, then the duration index: (1,1) is P = 100, t = 180, and
    // 1000/180 = 5.5556 → 5.556.
    QCOMPARE(table.cellText(1, 1), QStringLiteral("5.556"));
    // (1,2) is t = 240 and (2,0) is P = 200, both outside, so they give empty text, and value
    // gives an empty optional rather than 0.
    QCOMPARE(table.cellText(1, 2), QString());
    QCOMPARE(table.cellText(2, 0), QString());
    QVERIFY(!table.value(2, 1));
}

void TestIntensityTable::calculationErrorNamesTheCell()
{
    const TIntensityAt intensityAt = [](double p, double) -> std::optional<double> {
        // The lambda throws for P = 5 at both durations. The message names t = 10, the first
        // duration, then the error text after a colon.
        if (p == 5)
            throw OmbrolexError(QStringLiteral("无效的表达式"));
        return 100;
    };
    QCOMPARE(ErrorMessageOf([&] { BuildIntensityTable(intensityAt, {2, 5}, {10, 20}, TIntensityUnit::LitresPerSecondHectare); }), QStringLiteral("重现期P=5年、降雨历时t=10分钟：无效的表达式"));
}

void TestIntensityTable::numberList_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<double>>("values");

    QTest::newRow("commas") << "1,2,3" << QList<double>{1, 2, 3};
    QTest::newRow("blanks and decimals") << " 0.5  2.5 10 " << QList<double>{0.5, 2.5, 10};
    // The full-width comma and 、 separate numbers just like commas and blanks.
    QTest::newRow("Chinese commas") << "5，10、15" << QList<double>{5, 10, 15};
}

void TestIntensityTable::numberList()
{
    QFETCH(QString, text);
    QFETCH(QList<double>, values);
    // The label names the list in error messages, as badNumberList shows.
    QCOMPARE(ParseNumberList(text, QStringLiteral("重现期")), values);
}

void TestIntensityTable::badNumberList_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");

    // Each bad token is quoted. Zero and "-2" are refused as not positive, not as unreadable.
    QTest::newRow("a word") << "1,two,3" << QStringLiteral("重现期中的“two”不是正数");
    QTest::newRow("zero") << "0,1" << QStringLiteral("重现期中的“0”不是正数");
    QTest::newRow("a minus sign") << "-2" << QStringLiteral("重现期中的“-2”不是正数");
    // Text holding only separators and blanks gives the empty-list message.
    QTest::newRow("nothing") << " , " << QStringLiteral("重现期为空");
}

void TestIntensityTable::badNumberList()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    QCOMPARE(ErrorMessageOf([&] { ParseNumberList(text, QStringLiteral("重现期")); }), message);
}

QTEST_GUILESS_MAIN(TestIntensityTable)
#include "tst_intensitytable.moc"
