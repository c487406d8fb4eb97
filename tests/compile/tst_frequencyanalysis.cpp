// The three distributions: Gumbel's and the exponential's quantiles against
// numbers worked by hand, and the Pearson III curve fit against a fine grid
// search over Cv and Cs.

#include "FrequencyAnalysis.h"

#include <QTest>

#include <cmath>

class TestFrequencyAnalysis : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void momentDistributions_data();
    void momentDistributions();
    void pearsonFitIsTheLowest_data();
    void pearsonFitIsTheLowest();
    void pearsonFactor_data();
    void pearsonFactor();
};

void TestFrequencyAnalysis::momentDistributions_data()
{
    QTest::addColumn<int>("distribution");
    QTest::addColumn<double>("period");
    QTest::addColumn<double>("depth");
    // Sample 10, 20, 30, 40, 50: x̄ = 30, s = √(1000/4) = √250 = 15.8113883.
    // Gumbel, √6/π = 0.7796968:
    //   T = 2:   ln(−ln 0.5) = −0.3665129, K = −0.7796968 × (0.5772 − 0.3665129)
    //            = −0.1642720, x = 30 − 0.1642720 × 15.8113883 = 27.4026310
    //   T = 10:  ln(−ln 0.9) = −2.2503673, K = 0.7796968 × 1.6731673 = 1.3045632,
    //            x = 30 + 20.6269555 = 50.6269555
    //   T = 100: ln(−ln 0.99) = −4.6001492, K = 0.7796968 × 4.0229492 = 3.1366806,
    //            x = 30 + 49.5952756 = 79.5952756
    // Exponential, x = (x̄ − s) + s ln T = 14.1886117 + 15.8113883 ln T:
    //   T = 2:   + 15.8113883 × 0.6931472 = 25.1482309
    //   T = 10:  + 15.8113883 × 2.3025851 = 50.5956787
    //   T = 100: + 15.8113883 × 4.6051702 = 87.0027457
    const int gumbel = int(TDistribution::Gumbel);
    const int exponential = int(TDistribution::Exponential);
    QTest::newRow("Gumbel 2 a") << gumbel << 2.0 << 27.4026310;
    QTest::newRow("Gumbel 10 a") << gumbel << 10.0 << 50.6269555;
    QTest::newRow("Gumbel 100 a") << gumbel << 100.0 << 79.5952756;
    QTest::newRow("exponential 2 a") << exponential << 2.0 << 25.1482309;
    QTest::newRow("exponential 10 a") << exponential << 10.0 << 50.5956787;
    QTest::newRow("exponential 100 a") << exponential << 100.0 << 87.0027457;
}

void TestFrequencyAnalysis::momentDistributions()
{
    QFETCH(int, distribution);
    QFETCH(double, period);
    QFETCH(double, depth);
    const TFrequencyFit fit = FitFrequency({30, 10, 50, 20, 40}, TDistribution(distribution));
    QCOMPARE(fit.mean, 30.0);
    QVERIFY(std::abs(fit.deviation - 15.8113883) < 1e-7);
    QVERIFY2(std::abs(fit.depthAtPeriod(period) - depth) < 1e-6, qPrintable(QString::number(fit.depthAtPeriod(period), 'g', 12)));
}

void TestFrequencyAnalysis::pearsonFitIsTheLowest_data()
{
    QTest::addColumn<std::vector<double>>("sample");
    // A skewed sample of 25 years, one with a single outlier, and one nearly
    // symmetric, whose best Cs lies near the lower bound.
    std::vector<double> skewed;
    for (int i = 1; i <= 25; ++i)
        skewed.push_back(20 + 30 * std::exp(-0.15 * i) + (i % 3) * 1.5);
    QTest::newRow("skewed") << skewed;
    std::vector<double> outlier = skewed;
    outlier[0] = 160;
    QTest::newRow("outlier") << outlier;
    std::vector<double> even;
    for (int i = 1; i <= 21; ++i)
        even.push_back(40 + i + (i % 2) * 0.5);
    QTest::newRow("nearly symmetric") << even;
}

void TestFrequencyAnalysis::pearsonFitIsTheLowest()
{
    QFETCH(std::vector<double>, sample);
    const TFrequencyFit fit = FitFrequency(sample, TDistribution::PearsonIII);
    QVERIFY(fit.cs >= PearsonMinimumCs && fit.cs <= PearsonMaximumCs);
    QCOMPARE(PearsonSumOfSquares(fit, fit.cv, fit.cs), fit.sse);

    // Cs every 0.01 over the whole range, Cv every 0.001 to 2.
    double gridBest = std::numeric_limits<double>::infinity();
    std::vector<double> factors(fit.sorted.size());
    for (double cs = PearsonMinimumCs; cs <= PearsonMaximumCs + 1e-9; cs += 0.01) {
        for (size_t m = 0; m < factors.size(); ++m)
            factors[m] = PearsonFrequencyFactor(fit.empiricalFrequency(m), cs);
        for (double cv = 0.001; cv <= 2.0; cv += 0.001) {
            double sse = 0;
            for (size_t m = 0; m < factors.size(); ++m) {
                const double d = fit.sorted[m] - fit.mean * (1 + cv * factors[m]);
                sse += d * d;
            }
            gridBest = std::min(gridBest, sse);
        }
    }
    QVERIFY2(fit.sse <= gridBest * (1 + 1e-12),
             qPrintable(QStringLiteral("fit %1 at Cv %2 Cs %3, grid %4").arg(fit.sse, 0, 'g', 12).arg(fit.cv).arg(fit.cs).arg(gridBest, 0, 'g', 12)));
}

void TestFrequencyAnalysis::pearsonFactor_data()
{
    QTest::addColumn<double>("probability");
    QTest::addColumn<double>("cs");
    QTest::addColumn<double>("phi");
    // Cs = 2: shape 1, the exponential: g = −ln P, Φ = g − 1.
    //   P = 0.01: 4.6051702 − 1 = 3.6051702; P = 0.5: 0.6931472 − 1 = −0.3068528.
    QTest::newRow("Cs 2, 1 %") << 0.01 << 2.0 << 3.6051702;
    QTest::newRow("Cs 2, 50 %") << 0.5 << 2.0 << -0.3068528;
    // Cs → 0 tends to the normal: Φ(1 %) → 2.3263479.
    QTest::newRow("Cs 0.01, 1 %") << 0.01 << 0.01 << 2.3263479 + 0.01 / 6 * (2.3263479 * 2.3263479 - 1);
}

void TestFrequencyAnalysis::pearsonFactor()
{
    QFETCH(double, probability);
    QFETCH(double, cs);
    QFETCH(double, phi);
    QVERIFY2(std::abs(PearsonFrequencyFactor(probability, cs) - phi) < 2e-5,
             qPrintable(QString::number(PearsonFrequencyFactor(probability, cs), 'g', 12)));
}

QTEST_GUILESS_MAIN(TestFrequencyAnalysis)
#include "tst_frequencyanalysis.moc"
