// Design storms of the shipped catalogue: every table cell is the q the
// report prints for the same (P, t), for a formula city, a condition city and
// a table city; hyetographs of procedure cities keep their total and nested
// windows, and name a duration the formulas do not reach; a storm of every
// catalogue city rises to its peak and falls after it, with no burst where
// a city's formulas join; the published check values come out of the
// catalogue beside the program's own numbers.

#include "CatalogueCalculation.h"
#include "support/ErrorMessage.h"

#include "CheckComparison.h"
#include "ChicagoHyetograph.h"
#include "DesignHyetograph.h"
#include "IntensityTable.h"
#include "OmbrolexError.h"

#include <QTest>

#include <cmath>
#include <memory>

class TestDesignStormCatalogue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void tableMatchesReport_data();
    void tableMatchesReport();
    void hyetographKeepsDepths_data();
    void hyetographKeepsDepths();
    void hyetographRefused_data();
    void hyetographRefused();
    void stormFromFormulaAtTotal_data();
    void stormFromFormulaAtTotal();
    void everyCityStormMonotone_data();
    void everyCityStormMonotone();
    void publishedValuesBesideComputed_data();
    void publishedValuesBesideComputed();

private:
    // Created once in initTestCase. Each test makes its own CityCalculation over it for one
    // province and city.
    std::unique_ptr<ShippedCatalogue> m_catalogue;
};

namespace {

// Both the condition city and the table city used below belong to this province.
const QString Guangdong = QStringLiteral("广东");

void CityColumns()
{
    QTest::addColumn<QString>("province");
    QTest::addColumn<QString>("city");
}

// Where a block stands above its neighbour on the side away from the
// largest block (a burst), or empty.
QString MonotoneFault(const THyetograph &storm)
{
    const std::vector<THyetographBlock> &blocks = storm.blocks;
    // peak ends at the first block with the largest depth, because only a strictly greater depth
    // moves it.
    size_t peak = 0;
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (blocks[i].depth > blocks[peak].depth)
            peak = i;
    }
    // Differences smaller than a billionth of the peak depth are treated as rounding, not bursts.
    // A 10 mm peak, for example, tolerates 1e-8 mm.
    const double slack = 1e-9 * blocks[peak].depth;
    for (size_t i = 0; i < blocks.size(); ++i) {
        // Before the peak no block may exceed the next, and after it no block may exceed the one
        // before. Depths {1, 3, 2, 2.5} give peak 1 and fail at index 3; the message counts from
        // 1, so it reports block 4 with the peak in block 2. Only the first fault found is
        // returned.
        const bool rising = i < peak && blocks[i].depth > blocks[i + 1].depth + slack;
        const bool falling = i > peak && blocks[i].depth > blocks[i - 1].depth + slack;
        if (rising || falling)
            return QStringLiteral("第%1时段%2mm，雨峰在第%3时段").arg(i + 1).arg(blocks[i].depth).arg(peak + 1);
    }
    return {};
}

} // namespace

void TestDesignStormCatalogue::initTestCase()
{
    m_catalogue = std::make_unique<ShippedCatalogue>();
}

void TestDesignStormCatalogue::tableMatchesReport_data()
{
    CityColumns();
    QTest::newRow("formula city (北京)") << QStringLiteral("北京") << QStringLiteral("北京");
    QTest::newRow("condition city (广州 zone)") << Guangdong << QStringLiteral("广州(中心城区)");
    QTest::newRow("table city (深圳 zone)") << Guangdong << QStringLiteral("深圳(西部)");
}

void TestDesignStormCatalogue::tableMatchesReport()
{
    QFETCH(QString, province);
    QFETCH(QString, city);

    // Two calculations of the same city are used: one supplies the intensity function for the
    // table, and the other is recalculated for each cell as the report does.
    CityCalculation forTable(*m_catalogue, province, city);
    CityCalculation forReport(*m_catalogue, province, city);
    // The defaults, a return period and durations between the tabulated
    // ones, and a duration past 深圳's 180 minutes.
    QList<double> periods = DefaultTablePeriods;
    // The added 7-year period and 12.5-minute duration fall between the tabulated values, and 200
    // minutes lies past 深圳's 180.
    periods.append(7);
    QList<double> durations = DefaultTableDurations;
    durations.append({12.5, 200});
    // Table rows are durations and columns are periods, which the r and c loops below follow.
    const TIntensityTable table = BuildIntensityTable(forTable.intensityAt(), periods,
                                                      durations, TIntensityUnit::LitresPerSecondHectare);
    int empty = 0;
    for (qsizetype r = 0; r < durations.size(); ++r) {
        for (qsizetype c = 0; c < periods.size(); ++c) {
            const TCalculationOutcome outcome = forReport.recalculate(periods[c], durations[r]);
            const std::optional<double> reported =
                outcome.numbers ? std::optional<double>(outcome.numbers->reportedQ) : std::nullopt;
            const QString where = QStringLiteral("P=%1 t=%2").arg(periods[c]).arg(durations[r]);
            // Where the report gives no q, the table cell must be blank. Each such cell is
            // counted.
            if (!reported) {
                QVERIFY2(table.cellText(r, c).isEmpty(), qPrintable(where));
                ++empty;
                continue;
            }
            // The comparison is exact: the cell text parsed back must equal the reported q, so the
            // table and the report must print the same digits.
            QVERIFY2(table.cellText(r, c).toDouble() == *reported, qPrintable(where + QStringLiteral(": ")
                                                                               + table.cellText(r, c)));
        }
    }
    // For a 深圳 zone, only the 200-minute row is blank, giving one empty cell per period. The other
    // cities must have no blank cell at all.
    QCOMPARE(empty, city.startsWith(QStringLiteral("深圳")) ? int(periods.size()) : 0);
}

void TestDesignStormCatalogue::hyetographKeepsDepths_data()
{
    CityColumns();
    QTest::addColumn<double>("period");
    QTest::addColumn<double>("duration");
    QTest::addColumn<double>("step");

    QTest::newRow("condition city, 2 h in 5 min") << Guangdong << QStringLiteral("广州(中心城区)") << 5.0 << 120.0 << 5.0;
    // A full day at 1-minute steps takes the storm into 广州's long-duration formulas.
    QTest::newRow("condition city, a day in 1 min, long-duration family")
        << Guangdong << QStringLiteral("广州(中心城区)") << 5.0 << 1440.0 << 1.0;
    QTest::newRow("table city, 3 h in 5 min") << Guangdong << QStringLiteral("深圳(西部)") << 5.0 << 180.0 << 5.0;
}

void TestDesignStormCatalogue::hyetographKeepsDepths()
{
    QFETCH(QString, province);
    QFETCH(QString, city);
    QFETCH(double, period);
    QFETCH(double, duration);
    QFETCH(double, step);

    CityCalculation calculation(*m_catalogue, province, city);
    const TIntensityAt intensityAt = calculation.intensityAt();
    THyetograph storm;
    try {
        // The fourth request value, 0.4, is the peak ratio r that appears in the refusal messages
        // of hyetographRefused_data.
        storm = BuildChicagoHyetograph(intensityAt, {period, duration, step, 0.4});
    } catch (const OmbrolexError &error) {
        QFAIL(qPrintable(error.message()));
    }
    // The storm's own formula where the procedure picks one by t.
    const std::optional<TStormFormula> formula = intensityAt.formulaAt(period, duration);
    const auto depthOf = [&](double tau) {
        // q is divided by 167 and multiplied by tau minutes to give the depth that the blocks and
        // the total are compared against.
        return (formula ? formula->intensity(tau) : *intensityAt(period, tau)) / 167 * tau;
    };

    QVERIFY(std::fabs(storm.totalDepth - depthOf(duration)) < 1e-9);
    // The running cumulative of the last block must come back to the total depth.
    QVERIFY(std::fabs(storm.blocks.back().cumulative - storm.totalDepth) < 1e-6);
    const int count = int(storm.blocks.size());
    // k is the number of blocks before the peak.
    const int k = int(std::lround(storm.peakPosition * count));
    // Nested windows start a blocks before index k and end b blocks after it, with b/a equal to
    // (count−k)/k, and only values of a with a whole-number b are tried. For 120 minutes in
    // 5-minute steps with a peak position of 0.4, count is 24 and k = round(9.6) = 10. Then a = 5
    // gives b = 7 (blocks 5 to 16, 60 minutes), and a = 10 gives b = 14 (the whole storm).
    for (int a = 1; a <= k; ++a) {
        if ((a * (count - k)) % k != 0)
            continue;
        const int b = a * (count - k) / k;
        double sum = 0;
        for (int i = k - a; i < k + b; ++i)
            sum += storm.blocks[size_t(i)].depth;
        // The sum of each window must equal the depth of a storm exactly as long as the window.
        QVERIFY2(std::fabs(sum - depthOf((a + b) * step)) < 1e-6,
                 qPrintable(QStringLiteral("window of %1 min").arg((a + b) * step)));
    }
}

void TestDesignStormCatalogue::hyetographRefused_data()
{
    CityColumns();
    QTest::addColumn<double>("period");
    QTest::addColumn<double>("duration");
    QTest::addColumn<double>("step");
    QTest::addColumn<QString>("message");

    // 240 minutes lies beyond the last duration 深圳 publishes, so the whole storm is refused.
    QTest::newRow("深圳 publishes up to 180 min")
        << Guangdong << QStringLiteral("深圳(西部)") << 5.0 << 240.0 << 10.0
        << QStringLiteral("重现期P=5年、降雨历时t=240分钟没有对应的公式，无法推求芝加哥雨型");
    QTest::newRow("广州 publishes up to 1440 min")
        << Guangdong << QStringLiteral("广州(中心城区)") << 5.0 << 1500.0 << 10.0
        << QStringLiteral("重现期P=5年、降雨历时t=1500分钟没有对应的公式，无法推求芝加哥雨型");
    // With r = 0.4, the first block before the peak comes from a storm of 0.25/0.4 = 0.625
    // minutes. That is printed as 0.63 and falls below the 1 minute at which the formulas start.
    QTest::newRow("深圳 from 1 min: a quarter-minute step reaches below it near the peak")
        << Guangdong << QStringLiteral("深圳(西部)") << 5.0 << 5.0 << 0.25
        << QStringLiteral("重现期P=5年、降雨历时t=0.63分钟没有对应的公式，无法推求芝加哥雨型：雨峰前第一个时段由"
                          "历时Δt/r=0.25/0.4=0.63分钟的暴雨推求，短于公式适用的最短历时；请加大时间步长Δt");
    // 0.5/0.6 was printed as 0.833333333333333 without a cause.
    QTest::newRow("广州 from 1 min: half-minute steps after the peak")
        << Guangdong << QStringLiteral("广州(中心城区)") << 5.0 << 120.0 << 0.5
        << QStringLiteral("重现期P=5年、降雨历时t=0.83分钟没有对应的公式，无法推求芝加哥雨型：雨峰后第一个时段由"
                          "历时Δt/(1−r)=0.5/0.6=0.83分钟的暴雨推求，短于公式适用的最短历时；请加大时间步长Δt");
}

void TestDesignStormCatalogue::hyetographRefused()
{
    QFETCH(QString, province);
    QFETCH(QString, city);
    QFETCH(double, period);
    QFETCH(double, duration);
    QFETCH(double, step);
    QFETCH(QString, message);

    CityCalculation calculation(*m_catalogue, province, city);
    // The full message, including its rounded numbers, must match what building the storm raises.
    QCOMPARE(ErrorMessageOf([&] { BuildChicagoHyetograph(calculation.intensityAt(), {period, duration, step, 0.4}); }), message);
}

void TestDesignStormCatalogue::stormFromFormulaAtTotal_data()
{
    CityColumns();
    QTest::addColumn<double>("period");
    QTest::addColumn<QString>("note");

    // The short-duration formulas give 102.897 L/s·ha at 180 min, the long
    // ones 107.000 at 181: stitched, minutes 503–504 and 684–685 were bursts
    // of 127.6 and 186.3 mm/h.
    QTest::newRow("广州 rising at the joint")
        << Guangdong << QStringLiteral("广州(中心城区)") << 5.0
        << QStringLiteral("本雨型全程按t=1440分钟适用的公式推求；本市公式在t=180分钟处换用另一公式，两式在此不衔接"
                          "（q=102.897与107.437L/s·ha，相差4.2%），分段相接会在雨型中造成虚假的雨峰");
    // Falling there: stitched, block 504 came out negative and was refused.
    QTest::newRow("广州 falling at the joint") << Guangdong << QStringLiteral("广州(花都)") << 20.0 << QString();
    // 增城 is checked at 5 years, 花都 at 20.
    QTest::newRow("增城 falling at the joint") << Guangdong << QStringLiteral("广州(增城)") << 5.0 << QString();
}

void TestDesignStormCatalogue::stormFromFormulaAtTotal()
{
    QFETCH(QString, province);
    QFETCH(QString, city);
    QFETCH(double, period);
    QFETCH(QString, note);

    CityCalculation calculation(*m_catalogue, province, city);
    const TIntensityAt intensityAt = calculation.intensityAt();
    // Both patterns must take the single formula that applies at 1440 minutes rather than
    // stitching together the formulas on either side of 180 minutes.
    for (const THyetographPattern pattern : {THyetographPattern::Chicago, THyetographPattern::AlternatingBlock}) {
        // The request is the row's period, 1440 minutes, 1-minute steps and a peak ratio of 0.4.
        THyetographRequest request{period, 1440, 1, 0.4};
        request.pattern = pattern;
        THyetograph storm;
        try {
            storm = BuildHyetograph(intensityAt, request);
        } catch (const OmbrolexError &error) {
            QFAIL(qPrintable(error.message()));
        }
        const std::optional<TStormFormula> formula = intensityAt.formulaAt(period, 1440);
        QVERIFY(formula);
        QCOMPARE(storm.formulaText, formula->text);
        // Every row expects the joint note, but only 广州(中心城区) pins its full text; the other rows
        // leave note empty.
        QVERIFY(storm.jointNote.contains(QStringLiteral("t=180分钟处换用另一公式，两式在此不衔接")));
        if (!note.isEmpty())
            QCOMPARE(storm.jointNote, note);
        // A stitched joint would show up here as a block standing above its neighbour.
        const QString fault = MonotoneFault(storm);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }
}

void TestDesignStormCatalogue::everyCityStormMonotone_data()
{
    QTest::addColumn<double>("duration");
    QTest::addColumn<double>("step");
    // Six durations times two steps give twelve data rows.
    for (const double duration : {60.0, 120.0, 180.0, 360.0, 720.0, 1440.0}) {
        for (const double step : {1.0, 5.0}) {
            QTest::addRow("T=%g Δt=%g", duration, step) << duration << step;
        }
    }
}

void TestDesignStormCatalogue::everyCityStormMonotone()
{
    QFETCH(double, duration);
    QFETCH(double, step);

    // built counts the storms actually made. For 60 minutes it must end at two per city, one for
    // each pattern, meaning no city is refused at an hour.
    int built = 0;
    for (const auto &[province, city] : m_catalogue->cities()) {
        CityCalculation calculation(*m_catalogue, province, city);
        const TIntensityAt intensityAt = calculation.intensityAt();
        for (const THyetographPattern pattern : {THyetographPattern::Chicago, THyetographPattern::AlternatingBlock}) {
            THyetographRequest request{5, duration, step, 0.4};
            request.pattern = pattern;
            const QString where = QStringLiteral("%1 %2 %3").arg(province, city, HyetographPatternName(pattern));
            THyetograph storm;
            try {
                storm = BuildHyetograph(intensityAt, request);
            } catch (const OmbrolexError &error) {
                // Only a duration the city publishes no formula for.
                QVERIFY2(error.message().contains(QStringLiteral("没有对应的公式")),
                         qPrintable(where + QStringLiteral("：") + error.message()));
                continue;
            }
            ++built;
            const QString fault = MonotoneFault(storm);
            QVERIFY2(fault.isEmpty(), qPrintable(where + QStringLiteral("：") + fault));
            // The tolerance here is relative to the total depth, so long, deep storms are held to
            // the same proportion as short ones.
            QVERIFY2(std::fabs(storm.blocks.back().cumulative - storm.totalDepth) < 1e-6 * storm.totalDepth,
                     qPrintable(where));
        }
    }
    // Every city-list entry has a formula for an hour.
    QVERIFY2(duration > 60 || built == 2 * int(m_catalogue->cities().size()), qPrintable(QString::number(built)));
}

void TestDesignStormCatalogue::publishedValuesBesideComputed_data()
{
    CityColumns();
    QTest::addColumn<double>("tolerancePercent");

    QTest::newRow("深圳 lookup tables") << Guangdong << QStringLiteral("深圳(中部)") << 0.1;
    QTest::newRow("广州 design-storm totals") << Guangdong << QStringLiteral("广州(增城)") << 0.3;
}

void TestDesignStormCatalogue::publishedValuesBesideComputed()
{
    QFETCH(QString, province);
    QFETCH(QString, city);
    QFETCH(double, tolerancePercent);

    // The published check values for one city. They must not be empty, or the loop below would
    // pass without checking anything.
    const auto checks = m_catalogue->session().checkValues(province, city);
    QVERIFY(!checks.empty());
    CityCalculation calculation(*m_catalogue, province, city);
    // Each comparison pairs a published check with the value the catalogue computes. A missing
    // deviationPercent fails just like one out of tolerance.
    const auto comparisons = CompareCheckValues(checks, calculation.intensityAt());
    for (const TCheckComparison &c : comparisons) {
        QVERIFY(!c.check.source.isEmpty());
        // The tolerance is in percent: 0.1 for the 深圳 lookup tables and 0.3 for the 广州 storm
        // totals.
        QVERIFY2(c.deviationPercent && std::fabs(*c.deviationPercent) <= tolerancePercent,
                 qPrintable(QStringLiteral("P=%1 t=%2 %3: published %4, computed %5")
                                .arg(c.check.repeatyear).arg(c.check.stormtime)
                                .arg(c.check.quantity, c.check.value, c.computedText)));
    }
    const TTextRows rows = CheckComparisonRows(comparisons);
    // The rows for display hold exactly one more row than there are comparisons.
    QCOMPARE(rows.size(), qsizetype(comparisons.size()) + 1);
}

QTEST_GUILESS_MAIN(TestDesignStormCatalogue)
#include "tst_designstormcatalogue.moc"
