// Design hyetographs of every pattern: the alternating block and the
// uniform storm worked by hand, and a relation of two formulas that do not
// meet, whose storm comes from the formula that holds at T alone, with the
// joint named.

#include "DesignHyetograph.h"
#include "OmbrolexError.h"
#include "support/ErrorMessage.h"

#include <QTest>

#include <cmath>

class TestDesignHyetograph : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void alternatingBlockByHand();
    void uniformByHand();
    void oneFormulaAcrossJoint_data();
    void oneFormulaAcrossJoint();
    void noFormulaForFirstBlock();
};

namespace {

// D(τ) = √τ mm: q = 167·D/τ.
std::optional<double> RootDepth(double, double t)
{
    return 167 / std::sqrt(t);
}

// Two formulas of i = A/(t+b)^n (mm/min) that do not meet at 60 minutes:
// the long one gives 12 % more there. formulaAt hands out the long one.
double ShortFormula(double t)
{
    return 167 * 20 / std::pow(t + 10, 0.7);
}
double LongFormula(double t)
{
    return 167 * 30 / std::pow(t + 15, 0.75);
}
TIntensityAt TwoFormulas()
{
    return TIntensityAt(
        [](double, double t) -> std::optional<double> { return t <= 60 ? ShortFormula(t) : LongFormula(t); },
        [](double, double t) -> std::optional<TStormFormula> {
            if (t <= 60)
                return TStormFormula{ShortFormula, QStringLiteral("短历时")};
            return TStormFormula{LongFormula, QStringLiteral("长历时")};
        });
}

} // namespace

void TestDesignHyetograph::alternatingBlockByHand()
{
    // T = 20, Δt = 5: increments √5, √10−√5, √15−√10, √20−√15 = 2.2361,
    // 0.9262, 0.7107, 0.5992 mm. r = 0.4 puts the largest in block 2 (8 min
    // lies in 5–10); then after, before, after: 0.7107, 2.2361, 0.9262,
    // 0.5992.
    const THyetograph storm = BuildAlternatingBlockHyetograph(RootDepth, {2, 20, 5, 0.4});
    const std::vector<double> expected{std::sqrt(15.0) - std::sqrt(10.0), std::sqrt(5.0),
                                       std::sqrt(10.0) - std::sqrt(5.0), std::sqrt(20.0) - std::sqrt(15.0)};
    QCOMPARE(storm.blocks.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        QVERIFY2(std::fabs(storm.blocks[i].depth - expected[i]) < 1e-12, qPrintable(QString::number(i)));
    QVERIFY(std::fabs(storm.totalDepth - std::sqrt(20.0)) < 1e-12);
    QVERIFY(std::fabs(storm.blocks.back().cumulative - std::sqrt(20.0)) < 1e-12);
    QCOMPARE(storm.peakTime, 7.5);
    QCOMPARE(storm.request.pattern, THyetographPattern::AlternatingBlock);
}

void TestDesignHyetograph::uniformByHand()
{
    const THyetograph storm = BuildUniformHyetograph(RootDepth, {2, 100, 10, 0.4});
    QCOMPARE(storm.blocks.size(), size_t(10));
    for (const THyetographBlock &block : storm.blocks)
        QVERIFY(std::fabs(block.depth - 1) < 1e-12); // √100 / 10
    QVERIFY(std::fabs(storm.blocks.back().cumulative - 10) < 1e-12);
}

void TestDesignHyetograph::oneFormulaAcrossJoint_data()
{
    QTest::addColumn<int>("pattern");
    QTest::newRow("Chicago") << int(THyetographPattern::Chicago);
    QTest::newRow("alternating block") << int(THyetographPattern::AlternatingBlock);
}

void TestDesignHyetograph::oneFormulaAcrossJoint()
{
    QFETCH(int, pattern);
    THyetographRequest request{5, 180, 1, 0.4};
    request.pattern = THyetographPattern(pattern);

    const THyetograph storm = BuildHyetograph(TwoFormulas(), request);
    // The same storm from the long formula alone.
    const THyetograph alone = BuildHyetograph([](double, double t) { return std::optional<double>(LongFormula(t)); },
                                              request);
    QCOMPARE(storm.blocks.size(), alone.blocks.size());
    for (size_t i = 0; i < storm.blocks.size(); ++i)
        QVERIFY2(storm.blocks[i].depth == alone.blocks[i].depth, qPrintable(QString::number(i)));
    QCOMPARE(storm.formulaText, QStringLiteral("长历时"));
    QCOMPARE(storm.jointNote,
             QStringLiteral("本雨型全程按t=180分钟适用的公式推求；本市公式在t=60分钟处换用另一公式，两式在此不衔接"
                            "（q=%1与%2L/s·ha，相差%3%），分段相接会在雨型中造成虚假的雨峰")
                 .arg(std::round(ShortFormula(60) * 1000) / 1000)
                 .arg(std::round(LongFormula(60) * 1000) / 1000)
                 .arg(std::round(std::fabs(ShortFormula(60) - LongFormula(60)) / LongFormula(60) * 1000) / 10));

    // A storm within the short formula's range never meets the joint.
    request.duration = 60;
    const THyetograph shortStorm = BuildHyetograph(TwoFormulas(), request);
    QCOMPARE(shortStorm.formulaText, QStringLiteral("短历时"));
    QVERIFY(shortStorm.jointNote.isEmpty());
}

void TestDesignHyetograph::noFormulaForFirstBlock()
{
    const TIntensityAt fromFiveMinutes = [](double, double t) -> std::optional<double> {
        return t < 5 ? std::nullopt : RootDepth(0, t);
    };
    THyetographRequest request{2, 60, 2, 0.4};
    request.pattern = THyetographPattern::AlternatingBlock;
    QCOMPARE(ErrorMessageOf([&] { BuildHyetograph(fromFiveMinutes, request); }),
             QStringLiteral("重现期P=2年、降雨历时t=2分钟没有对应的公式，无法推求交替区块法雨型：第一个区块为历时Δt=2分钟"
                            "的暴雨，短于公式适用的最短历时；请加大时间步长Δt"));
}

QTEST_GUILESS_MAIN(TestDesignHyetograph)
#include "tst_designhyetograph.moc"
