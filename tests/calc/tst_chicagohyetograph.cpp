// The Chicago hyetograph on the mass curve: Keifer–Chu agreement for the
// general form, the total and every window nested around the peak, where the
// peak goes, and the requests and relations it refuses.

#include "ChicagoHyetograph.h"
#include "OmbrolexError.h"
#include "support/ErrorMessage.h"

#include <QTest>

#include <cmath>

// Each test builds a storm with BuildChicagoHyetograph and checks its blocks against an
// independent calculation, or checks the exact text of a refusal.
class TestChicagoHyetograph : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keiferChuAgreement_data();
    void keiferChuAgreement();
    void totalAndNestedWindows_data();
    void totalAndNestedWindows();
    void peakOnNearestBlockEdge_data();
    void peakOnNearestBlockEdge();
    void iFormulaKeepsItsOwnDepth_data();
    void iFormulaKeepsItsOwnDepth();
    void refused_data();
    void refused();
};

namespace {

// i = A/(t+b)^n in mm/min, handed over as q = 167·i.
struct GeneralForm
{
    // The parameters of i = A/(t+b)^n, with A in mm/min.
    double A = 0, b = 0, n = 0;

    double perMinute(double t) const { return A / std::pow(t + b, n); }
    TIntensityAt intensityAt() const
    {
        // The first argument is ignored, and the value is returned as q = 167·i. The form is
        // captured by copy, so the function stays valid on its own.
        return [*this](double, double t) { return std::optional<double>(167 * perMinute(t)); };
    }
    // Keifer–Chu: the instantaneous intensity x minutes from the peak on a
    // side of share s (r before it, 1 − r after).
    double keiferChu(double x, double s) const
    {
        // Distance from the peak stretched by the side's share. For example, x = 10 min before a
        // peak at r = 0.4 gives tau = 25 min.
        const double tau = x / s;
        return A * ((1 - n) * tau + b) / std::pow(tau + b, 1 + n);
    }
};

// A is the numerator divided by 167, so intensityAt's 167·perMinute hands the undivided numerator
// back as q when t+b = 1.
const GeneralForm Beijing{2001 * (1 + 0.811 * std::log10(5.0)) / 167, 8, 0.711};
// A larger exponent, 0.9, makes intensity fall faster with duration than in the first form.
const GeneralForm Steep{25, 3, 0.9};

// Simpson's rule; the integrand is smooth over a block.
template<typename F> double Integrate(F f, double from, double to)
{
    // Simpson's rule needs an even number of intervals. Interior points get weight 4 at odd i and
    // 2 at even i.
    const int steps = 400;
    const double h = (to - from) / steps;
    double sum = f(from) + f(to);
    for (int i = 1; i < steps; ++i)
        sum += f(from + i * h) * (i % 2 ? 4 : 2);
    return sum * h / 3;
}

// Depth over a duration is the mean intensity times the duration, D(t) = i(t)·t. This is the mass
// curve every storm is checked against.
double DepthOf(const GeneralForm &form, double duration)
{
    return form.perMinute(duration) * duration;
}

} // namespace

// Needed so that QTest::addColumn and QFETCH can carry a GeneralForm.
Q_DECLARE_METATYPE(GeneralForm)

void TestChicagoHyetograph::iFormulaKeepsItsOwnDepth_data()
{
    QTest::addColumn<TIntensityConversion>("conversion");
    QTest::addColumn<double>("perMinute");

    // The formula gives i = 1.846 mm/min for every t, handed over as
    // q = i / 0.006 like every formula published as i.
    QTest::newRow("published as i: its own i, 1.846 mm/min") << TIntensityConversion::FromIFormula << 1.846;
    // 1.846 / 0.006 / 167 ≈ 1.8423 mm/min, so 60 min gives about 110.54 mm instead of 110.76 mm.
    QTest::newRow("the same q read as a q formula: q / 167") << TIntensityConversion::QuotientBy167 << 1.846 / 0.006 / 167;
}

void TestChicagoHyetograph::iFormulaKeepsItsOwnDepth()
{
    QFETCH(TIntensityConversion, conversion);
    QFETCH(double, perMinute);

    // A constant intensity makes the expected depth just the rate times 60. For example, 1.846 ×
    // 60 = 110.76 mm.
    const TIntensityAt constant = [](double, double) { return std::optional<double>(1.846 / 0.006); };
    // Duration 60 min in 5-minute blocks, with the peak at 0.4.
    const THyetograph storm = BuildChicagoHyetograph(constant, {3, 60, 5, 0.4, conversion});
    QVERIFY2(std::fabs(storm.totalDepth - perMinute * 60) < 1e-9,
             qPrintable(QString::number(storm.totalDepth, 'f', 6)));
}

void TestChicagoHyetograph::keiferChuAgreement_data()
{
    QTest::addColumn<GeneralForm>("form");
    QTest::addColumn<double>("duration");
    QTest::addColumn<double>("step");
    QTest::addColumn<double>("peak");

    QTest::newRow("Beijing formula, 2 h in 5 min blocks, r = 0.4") << Beijing << 120.0 << 5.0 << 0.4;
    QTest::newRow("peak early, r = 0.05") << Beijing << 120.0 << 5.0 << 0.05;
    QTest::newRow("peak late, r = 0.95") << Beijing << 120.0 << 5.0 << 0.95;
    QTest::newRow("steep relation, 1-minute blocks") << Steep << 60.0 << 1.0 << 0.4;
    QTest::newRow("one day in 1-minute blocks") << Beijing << 1440.0 << 1.0 << 0.4;
}

// Each block's depth must equal the Simpson integral of the Keifer–Chu instantaneous intensity
// over that block, within a relative 1e-7. Blocks ending at or before the peak use the before
// side, and all others use the after side.
void TestChicagoHyetograph::keiferChuAgreement()
{
    QFETCH(GeneralForm, form);
    QFETCH(double, duration);
    QFETCH(double, step);
    QFETCH(double, peak);

    const THyetograph storm = BuildChicagoHyetograph(form.intensityAt(), {5, duration, step, peak});
    // The storm's own position is used, because the requested peak is moved to the nearest block
    // edge.
    const double r = storm.peakPosition;
    for (const THyetographBlock &block : storm.blocks) {
        // The 1e-9 allowance keeps the block that ends exactly at the peak on the before side
        // despite rounding of the edges.
        const bool beforePeak = block.end <= storm.peakTime + 1e-9;
        const double expected = beforePeak
            ? Integrate([&](double time) { return form.keiferChu(storm.peakTime - time, r); }, block.start, block.end)
            : Integrate([&](double time) { return form.keiferChu(time - storm.peakTime, 1 - r); }, block.start,
                        block.end);
        if (std::fabs(block.depth - expected) > 1e-7 * expected)
            QFAIL(qPrintable(QStringLiteral("block %1-%2: %3 mm, Keifer–Chu gives %4 mm")
                                 .arg(block.start).arg(block.end).arg(block.depth, 0, 'g', 12)
                                 .arg(expected, 0, 'g', 12)));
    }
}

void TestChicagoHyetograph::totalAndNestedWindows_data()
{
    QTest::addColumn<GeneralForm>("form");
    QTest::addColumn<double>("duration");
    QTest::addColumn<double>("step");
    QTest::addColumn<double>("peak");

    QTest::newRow("2 h in 5 min blocks, peak at 5/12") << Beijing << 120.0 << 5.0 << 0.4;
    QTest::newRow("3 h in 10 min blocks, peak in the middle") << Steep << 180.0 << 10.0 << 0.5;
    QTest::newRow("one day in 1-minute blocks") << Beijing << 1440.0 << 1.0 << 0.4;
    QTest::newRow("peak at the first edge") << Steep << 100.0 << 10.0 << 0.05;
}

void TestChicagoHyetograph::totalAndNestedWindows()
{
    QFETCH(GeneralForm, form);
    QFETCH(double, duration);
    QFETCH(double, step);
    QFETCH(double, peak);

    const THyetograph storm = BuildChicagoHyetograph(form.intensityAt(), {5, duration, step, peak});
    const int count = int(storm.blocks.size());
    // The whole storm must carry D(T): both totalDepth and the last cumulative depth must equal
    // it.
    const double total = DepthOf(form, duration);
    QVERIFY(std::fabs(storm.totalDepth - total) <= 1e-12 * total);
    QVERIFY(std::fabs(storm.blocks.back().cumulative - total) <= 1e-9 * total);

    // Windows of a blocks before the peak and b after it with a : b = r : (1 − r).
    const int k = int(std::lround(storm.peakPosition * count));
    int windows = 0;
    for (int a = 0; a <= k; ++a) {
        // a·(count−k) must divide by k for b to be whole. With 24 blocks and k = 10, a = 5 gives b
        // = 7 and a = 10 gives b = 14. The k == 0 guard keeps the modulus from dividing by zero.
        if (k == 0 || (a * (count - k)) % k != 0)
            continue;
        const int b = a * (count - k) / k;
        if (a == 0 && b == 0)
            continue;
        double sum = 0;
        for (int i = k - a; i < k + b; ++i)
            sum += storm.blocks[size_t(i)].depth;
        const double tau = (a + b) * step;
        // The nesting property: any window of a blocks before and b after the peak holds
        // D((a+b)·Δt). For example, 5 + 7 blocks of 5 min must hold D(60).
        QVERIFY2(std::fabs(sum - DepthOf(form, tau)) <= 1e-9 * sum,
                 qPrintable(QStringLiteral("window of %1 min holds %2, D = %3").arg(tau).arg(sum).arg(DepthOf(form, tau))));
        ++windows;
    }
    // Whenever k > 0, the choice a = k gives b = count−k, the whole storm, so at least one window
    // is always checked.
    QVERIFY(windows >= 1);
}

void TestChicagoHyetograph::peakOnNearestBlockEdge_data()
{
    QTest::addColumn<double>("duration");
    QTest::addColumn<double>("step");
    QTest::addColumn<double>("peak");
    QTest::addColumn<double>("peakTime");

    QTest::newRow("r = 0.4 of 24 blocks falls on edge 10") << 120.0 << 5.0 << 0.4 << 50.0;
    QTest::newRow("r = 0.05 of 24 blocks falls on edge 1") << 120.0 << 5.0 << 0.05 << 5.0;
    QTest::newRow("r = 0.95 of 24 blocks falls on edge 23") << 120.0 << 5.0 << 0.95 << 115.0;
    QTest::newRow("r = 0.05 of 10 blocks rounds to the start") << 100.0 << 10.0 << 0.04 << 0.0;
    QTest::newRow("r = 0.95 of 10 blocks rounds to the end") << 100.0 << 10.0 << 0.96 << 100.0;
    QTest::newRow("a peak on an edge stays there") << 60.0 << 1.0 << 0.4 << 24.0;
}

// The peak is moved to the nearest block edge. For example, 0.4 of 24 blocks is 9.6, which becomes
// edge 10, or 50 min. 0.04 of 10 blocks is 0.4, which becomes edge 0. 0.96 becomes edge 10, the
// end.
void TestChicagoHyetograph::peakOnNearestBlockEdge()
{
    QFETCH(double, duration);
    QFETCH(double, step);
    QFETCH(double, peak);
    QFETCH(double, peakTime);

    const THyetograph storm = BuildChicagoHyetograph(Beijing.intensityAt(), {2, duration, step, peak});
    QCOMPARE(storm.peakTime, peakTime);
    // The reported position is the moved one, not the requested one.
    QCOMPARE(storm.peakPosition, peakTime / duration);
    // The deepest block touches the peak.
    const auto deepest = std::max_element(storm.blocks.begin(), storm.blocks.end(),
                                          [](const auto &x, const auto &y) { return x.depth < y.depth; });
    // Whichever way the peak was moved, the deepest block must start or end at it.
    QVERIFY(deepest->start == peakTime || deepest->end == peakTime);
    QCOMPARE(std::fabs(storm.totalDepth - DepthOf(Beijing, duration)) < 1e-9, true);
}

void TestChicagoHyetograph::refused_data()
{
    QTest::addColumn<bool>("tableBesideFormula");
    QTest::addColumn<double>("duration");
    QTest::addColumn<double>("step");
    QTest::addColumn<double>("peak");
    QTest::addColumn<QString>("message");

    // Both 120/7 and 120/150 are not whole numbers, so both rows give the same message.
    QTest::newRow("step not dividing the duration")
        << false << 120.0 << 7.0 << 0.4 << QStringLiteral("总历时T=120分钟不是时间步长Δt=7分钟的整数倍");
    QTest::newRow("step longer than the duration")
        << false << 120.0 << 150.0 << 0.4 << QStringLiteral("总历时T=120分钟不是时间步长Δt=150分钟的整数倍");
    QTest::newRow("duration beyond the formulas' range")
        << false << 240.0 << 10.0 << 0.4
        << QStringLiteral("重现期P=2年、降雨历时t=240分钟没有对应的公式，无法推求芝加哥雨型");
    // The first block before the peak comes from a storm of Δt/r = 1/0.4 = 2.5 min. That is below
    // the 5-minute start of the relation defined in refused, so the step must be longer.
    QTest::newRow("short step reaching below the range near the peak")
        << false << 60.0 << 1.0 << 0.4
        << QStringLiteral("重现期P=2年、降雨历时t=2.5分钟没有对应的公式，无法推求芝加哥雨型：雨峰前第一个时段由"
                          "历时Δt/r=1/0.4=2.5分钟的暴雨推求，短于公式适用的最短历时；请加大时间步长Δt");
    QTest::newRow("peak position 0") << false << 60.0 << 5.0 << 0.0 << QStringLiteral("雨峰位置r须大于0且小于1");
    QTest::newRow("peak position 1") << false << 60.0 << 5.0 << 1.0 << QStringLiteral("雨峰位置r须大于0且小于1");
    QTest::newRow("zero step") << false << 60.0 << 0.0 << 0.4 << QStringLiteral("时间步长Δt须大于0");
    // 1440 / 0.05 = 28800 blocks, above the limit of 14400 named in the message.
    QTest::newRow("more blocks than a day at 0.1 min")
        << false << 1440.0 << 0.05 << 0.4
        << QStringLiteral("总历时T=1440分钟按时间步长Δt=0.05分钟分为28800个时段，超过14400个，请加大时间步长");
    // 60 mm in 10 min from a table, 20 mm in 20 min from a formula.
    QTest::newRow("relation not monotone gives a negative block")
        << true << 20.0 << 5.0 << 0.5
        << QStringLiteral("第1时段（0–5分钟）雨量为负（-20mm）：暴雨强度随历时的变化在此不连贯，无法推求芝加哥雨型");
}

// The relation is defined only from 5 to 180 minutes and gives no value outside that range. In the
// table variant, D(10) = 6·10 = 60 mm but D(20) = 1·20 = 20 mm. The two outer blocks around the
// peak at 10 min then share 20 − 60 = −40 mm, split −20 each at r = 0.5.
void TestChicagoHyetograph::refused()
{
    QFETCH(bool, tableBesideFormula);
    QFETCH(double, duration);
    QFETCH(double, step);
    QFETCH(double, peak);
    QFETCH(QString, message);

    // Published for 5 to 180 minutes only.
    const TIntensityAt intensityAt = [tableBesideFormula](double, double t) -> std::optional<double> {
        if (t < 5 || t > 180)
            return std::nullopt;
        if (tableBesideFormula)
            return 167 * (t <= 10 ? 6.0 : 1.0);
        return 167 * Beijing.perMinute(t);
    };
    // ErrorMessageOf runs the call and yields the text of the error it throws, which must match
    // the row exactly.
    QCOMPARE(ErrorMessageOf([&] { BuildChicagoHyetograph(intensityAt, {2, duration, step, peak}); }), message);
}

QTEST_GUILESS_MAIN(TestChicagoHyetograph)
#include "tst_chicagohyetograph.moc"
