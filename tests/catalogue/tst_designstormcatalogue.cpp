// Design storms of the shipped catalogue: every table cell is the q the
// report prints for the same (P, t), for a formula city, a condition city and
// a table city; hyetographs of procedure cities keep their total and nested
// windows, and name a duration the formulas do not reach; the published
// check values come out of the catalogue beside the program's own numbers.

#include "CatalogueCalculation.h"
#include "support/ErrorMessage.h"

#include "CheckComparison.h"
#include "ChicagoHyetograph.h"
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
    void publishedValuesBesideComputed_data();
    void publishedValuesBesideComputed();

private:
    std::unique_ptr<ShippedCatalogue> m_catalogue;
};

namespace {

const QString Guangdong = QStringLiteral("广东");

void CityColumns()
{
    QTest::addColumn<QString>("province");
    QTest::addColumn<QString>("city");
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

    CityCalculation forTable(*m_catalogue, province, city);
    CityCalculation forReport(*m_catalogue, province, city);
    // The defaults, a return period and durations between the tabulated
    // ones, and a duration past 深圳's 180 minutes.
    QList<double> periods = DefaultTablePeriods;
    periods.append(7);
    QList<double> durations = DefaultTableDurations;
    durations.append({12.5, 200});
    const TIntensityTable table = BuildIntensityTable(forTable.intensityAt(), periods,
                                                      durations, TIntensityUnit::LitresPerSecondHectare);
    int empty = 0;
    for (qsizetype r = 0; r < durations.size(); ++r) {
        for (qsizetype c = 0; c < periods.size(); ++c) {
            const TCalculationOutcome outcome = forReport.recalculate(periods[c], durations[r]);
            const std::optional<double> reported =
                outcome.numbers ? std::optional<double>(outcome.numbers->reportedQ) : std::nullopt;
            const QString where = QStringLiteral("P=%1 t=%2").arg(periods[c]).arg(durations[r]);
            if (!reported) {
                QVERIFY2(table.cellText(r, c).isEmpty(), qPrintable(where));
                ++empty;
                continue;
            }
            QVERIFY2(table.cellText(r, c).toDouble() == *reported, qPrintable(where + QStringLiteral(": ")
                                                                               + table.cellText(r, c)));
        }
    }
    QCOMPARE(empty, city.startsWith(QStringLiteral("深圳")) ? int(periods.size()) : 0);
}

void TestDesignStormCatalogue::hyetographKeepsDepths_data()
{
    CityColumns();
    QTest::addColumn<double>("period");
    QTest::addColumn<double>("duration");
    QTest::addColumn<double>("step");

    QTest::newRow("condition city, 2 h in 5 min") << Guangdong << QStringLiteral("广州(中心城区)") << 5.0 << 120.0 << 5.0;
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
        storm = BuildChicagoHyetograph(intensityAt, {period, duration, step, 0.4});
    } catch (const OmbrolexError &error) {
        QFAIL(qPrintable(error.message()));
    }
    const auto depthOf = [&](double tau) { return *intensityAt(period, tau) / 167 * tau; };

    QVERIFY(std::fabs(storm.totalDepth - depthOf(duration)) < 1e-9);
    QVERIFY(std::fabs(storm.blocks.back().cumulative - storm.totalDepth) < 1e-6);
    const int count = int(storm.blocks.size());
    const int k = int(std::lround(storm.peakPosition * count));
    for (int a = 1; a <= k; ++a) {
        if ((a * (count - k)) % k != 0)
            continue;
        const int b = a * (count - k) / k;
        double sum = 0;
        for (int i = k - a; i < k + b; ++i)
            sum += storm.blocks[size_t(i)].depth;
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

    QTest::newRow("深圳 publishes up to 180 min")
        << Guangdong << QStringLiteral("深圳(西部)") << 5.0 << 240.0 << 10.0
        << QStringLiteral("重现期P=5年、降雨历时t=240分钟没有对应的公式，无法推求芝加哥雨型");
    QTest::newRow("广州 publishes up to 1440 min")
        << Guangdong << QStringLiteral("广州(中心城区)") << 5.0 << 1500.0 << 10.0
        << QStringLiteral("重现期P=5年、降雨历时t=1500分钟没有对应的公式，无法推求芝加哥雨型");
    QTest::newRow("深圳 from 1 min: a quarter-minute step reaches below it near the peak")
        << Guangdong << QStringLiteral("深圳(西部)") << 5.0 << 5.0 << 0.25
        << QStringLiteral("重现期P=5年、降雨历时t=0.625分钟没有对应的公式，无法推求芝加哥雨型");
    // The short-duration family gives 157.097 L/s·ha at 180 min, the long one
    // 151.122 just after: the mass curve falls there.
    QTest::newRow("广州 families meeting with a drop at 180 min")
        << Guangdong << QStringLiteral("广州(花都)") << 20.0 << 1440.0 << 1.0
        << QStringLiteral("第504时段（503–504分钟）雨量为负（-2.149mm）：暴雨强度随历时的变化在此不连贯，"
                          "无法推求芝加哥雨型");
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
    QCOMPARE(ErrorMessageOf([&] { BuildChicagoHyetograph(calculation.intensityAt(), {period, duration, step, 0.4}); }), message);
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

    const auto checks = m_catalogue->session().checkValues(province, city);
    QVERIFY(!checks.empty());
    CityCalculation calculation(*m_catalogue, province, city);
    const auto comparisons = CompareCheckValues(checks, calculation.intensityAt());
    for (const TCheckComparison &c : comparisons) {
        QVERIFY(!c.check.source.isEmpty());
        QVERIFY2(c.deviationPercent && std::fabs(*c.deviationPercent) <= tolerancePercent,
                 qPrintable(QStringLiteral("P=%1 t=%2 %3: published %4, computed %5")
                                .arg(c.check.repeatyear).arg(c.check.stormtime)
                                .arg(c.check.quantity, c.check.value, c.computedText)));
    }
    const TTextRows rows = CheckComparisonRows(comparisons);
    QCOMPARE(rows.size(), qsizetype(comparisons.size()) + 1);
}

QTEST_GUILESS_MAIN(TestDesignStormCatalogue)
#include "tst_designstormcatalogue.moc"
