// The rational-method design on the shipped catalogue: a textbook chain
// against numbers worked out by hand, a branch, flows taken from upstream,
// an exhausted diameter series, overrides, rising ground, the warnings, and
// q of formula, condition, table and user cities equal to the window's own
// calculation at the same P and t.

#include "SewerSession.h"

#include "NumberFormat.h"
#include "PipeHydraulics.h"
#include "SewerDesign.h"
#include "SewerDesignTable.h"
#include "support/ErrorMessage.h"

#include <QTest>

#include <cmath>

// Each private slot is one test, and each _data slot supplies that test's rows. One session, built
// once in initTestCase, serves every test, and every design call reloads the city it asks for.
class TestSewerDesign : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void textbookChain_data();
    void textbookChain();
    void branchTakesLongestTimeAndLevelsCrowns();
    void flowTakenFromUpstream();
    void diameterSeriesExhausted();
    void beyondTheSeriesNoLevels();
    void unusualInputsRemarked_data();
    void unusualInputsRemarked();
    void surfaceTimeOutsideUsualRange_data();
    void surfaceTimeOutsideUsualRange();
    void overrides_data();
    void overrides();
    void risingGround();
    void warnings_data();
    void warnings();
    void slopeRounding_data();
    void slopeRounding();
    void intensityIsTheWindowsQ_data();
    void intensityIsTheWindowsQ();
    void noFormulaForDuration();

private:
    // Defaults to 北京 and to default parameters, which the tests treat as t1 = 10 min, n = 0.013
    // and 0.7 m minimum cover.
    TSewerDesign design(std::vector<TSewerSegment> segments, TSewerDesignParameters parameters = {},
                        const QString &province = QStringLiteral("北京"), const QString &city = QStringLiteral("北京"));
    std::unique_ptr<SewerSession> m_session;
};

namespace {

// Province names used for lookups; in the catalogue 北京 is both the province and the city.
const QString Beijing = QStringLiteral("北京");
const QString Guangdong = QStringLiteral("广东");

// 北京, q = 2001(1 + 0.811 lg P)/(t + 8)^0.711, P = 3, t1 = 10, n = 0.013.
//
// S1  A→B  L 100  F 1.0  ψ 0.6  ground 50.00 → 49.80 (slope 2.0 ‰)
//     t = 10: q = 2775.277/18^0.711 = 355.4739;  Q = 0.6·355.4739·1.0 = 213.2843
//     D 500 at 2.0 ‰ (ground > vmin's 1.52 ‰) carries 168.8 — too little;
//     D 600 at 2.0 ‰: v = 0.15^(2/3)·√0.002/0.013 = 0.971179, capacity 274.594
//     t2 = 100/(60·0.971179) = 1.716128; inverts 50 − 0.7 − 0.6 = 48.700 → 48.500
// S2  B→C  L 120  F 1.5  ψ 0.7  ground 49.80 → 49.60 (1.667 ‰ → 1.7 ‰)
//     F = 2.5, ψ = (0.6 + 1.05)/2.5 = 0.66, T2 = 1.716128, t = 11.716128
//     q = 333.1872; Q = 0.66·333.1872·2.5 = 549.7588
//     D 800 at 1.7 ‰ carries 545.2 — just short; D 900 at 1.7 ‰: v = 1.173283,
//     capacity 746.410; t2 = 1.704619
//     invert: ground 49.8 − 0.7 − 0.9 = 48.200, crowns 48.5 + 0.6 − 0.9 = 48.200
//     → 48.200 − 0.0017·120 = 47.996
// S3  C→D  L 150  F 2.0  ψ 0.5  ground 49.60 → 49.45 (1.0 ‰)
//     F = 4.5, ψ = 2.65/4.5 = 0.588889, T2 = 3.420746, t = 13.420746
//     q = 314.1109; Q = 832.3939; D 1000 carries 758.2, D 1100 at 1.0 ‰:
//     v = 1.028676, capacity 977.583, t2 = 2.430309
//     invert min(49.6 − 0.7 − 1.1 = 47.800, 47.996 + 0.9 − 1.1 = 47.796)
//     = 47.796 → 47.646; depths 1.804 and 1.804
std::vector<TSewerSegment> TextbookChain()
{
    // Each segment starts at the node where the previous one ends, so B and C are junctions that
    // carry time, area and crown levels downstream.
    return {Segment(QStringLiteral("S1"), QStringLiteral("A"), QStringLiteral("B"), 100, 1.0, 0.6, 50.00, 49.80),
            Segment(QStringLiteral("S2"), QStringLiteral("B"), QStringLiteral("C"), 120, 1.5, 0.7, 49.80, 49.60),
            Segment(QStringLiteral("S3"), QStringLiteral("C"), QStringLiteral("D"), 150, 2.0, 0.5, 49.60, 49.45)};
}

// Only P is changed; every other design parameter keeps its default.
TSewerDesignParameters AtPeriod(double period)
{
    TSewerDesignParameters parameters;
    parameters.period = period;
    return parameters;
}

// Design rows refer to their segment by index into the network, so the id is found through
// network.segments(). An unknown id throws, which fails the test.
const TSegmentDesign &RowOf(const TSewerDesign &design, const QString &id)
{
    for (const TSegmentDesign &row : design.segments) {
        if (design.network.segments()[size_t(row.segment)].id == id)
            return row;
    }
    throw OmbrolexError(QStringLiteral("no segment ") + id);
}

// Absolute tolerance, inclusive. For example, 0.9711795 against 0.971179 passes with 1e-5 and with
// 1e-6.
bool Near(double actual, double expected, double tolerance = 1e-5)
{
    return std::fabs(actual - expected) <= tolerance;
}

// On failure it prints the expression text, the actual value to 12 significant digits and the
// expected value.
#define QCOMPARE_NEAR(actual, expected, tolerance)                                                                 \
    QVERIFY2(Near((actual), (expected), (tolerance)),                                                              \
             qPrintable(QStringLiteral("%1 = %2, expected %3").arg(#actual).arg((actual), 0, 'g', 12).arg(expected)))

} // namespace

void TestSewerDesign::initTestCase()
{
    m_session = std::make_unique<SewerSession>();
}

// The segments are moved into the network; the intensity function comes from the session after it
// loads the city.
TSewerDesign TestSewerDesign::design(std::vector<TSewerSegment> segments, TSewerDesignParameters parameters,
                                     const QString &province, const QString &city)
{
    return DesignSewerNetwork(TSewerNetwork(std::move(segments)), m_session->intensityAt(province, city), parameters);
}

void TestSewerDesign::textbookChain_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<double>("area");
    QTest::addColumn<double>("psi");
    QTest::addColumn<double>("upstreamTime");
    QTest::addColumn<double>("intensity");
    QTest::addColumn<double>("flow");
    QTest::addColumn<double>("diameter");
    QTest::addColumn<double>("slope");
    QTest::addColumn<double>("velocity");
    QTest::addColumn<double>("flowTime");
    QTest::addColumn<double>("invertFrom");
    QTest::addColumn<double>("invertTo");

    // The head row has upstream time 0, so its duration is t1 alone.
    QTest::newRow("head segment: t = t1, ground slope governs")
        << "S1" << 1.0 << 0.6 << 0.0 << 355.473870 << 213.284322 << 600.0 << 0.0020 << 0.971179 << 1.716128
        << 48.700 << 48.500;
    QTest::newRow("second: 800 mm falls just short, crowns and cover agree")
        << "S2" << 2.5 << 0.66 << 1.716128 << 333.187163 << 549.758819 << 900.0 << 0.0017 << 1.173283 << 1.704619
        << 48.200 << 47.996;
    QTest::newRow("third: crowns level sets the invert")
        << "S3" << 4.5 << 0.588889 << 3.420746 << 314.110921 << 832.393940 << 1100.0 << 0.0010 << 1.028676
        << 2.430309 << 47.796 << 47.646;
}

// The whole chain is designed again for each data row, and the row under test is then picked out
// by id.
void TestSewerDesign::textbookChain()
{
    QFETCH(QString, id);
    QFETCH(double, area);
    QFETCH(double, psi);
    QFETCH(double, upstreamTime);
    QFETCH(double, intensity);
    QFETCH(double, flow);
    QFETCH(double, diameter);
    QFETCH(double, slope);
    QFETCH(double, velocity);
    QFETCH(double, flowTime);
    QFETCH(double, invertFrom);
    QFETCH(double, invertTo);

    const TSewerDesign result = design(TextbookChain(), AtPeriod(3));
    const TSegmentDesign &row = RowOf(result, id);
    QCOMPARE_NEAR(row.area, area, 1e-12);
    QCOMPARE_NEAR(row.runoffCoefficient, psi, 1e-6);
    QCOMPARE_NEAR(row.upstreamTime, upstreamTime, 1e-6);
    // Duration must be the default surface time of 10 minutes plus the time taken to flow from
    // upstream.
    QCOMPARE_NEAR(row.duration, 10 + upstreamTime, 1e-6);
    QCOMPARE_NEAR(row.intensity, intensity, 1e-5);
    QCOMPARE_NEAR(row.flow, flow, 1e-5);
    // Diameter and slope are compared directly because they are chosen from discrete series, not
    // computed freely.
    QCOMPARE(row.diameter, diameter);
    QCOMPARE(row.slope, slope);
    QCOMPARE_NEAR(row.velocity, velocity, 1e-6);
    QCOMPARE_NEAR(row.flowTime, flowTime, 1e-6);
    QCOMPARE_NEAR(row.invertFrom, invertFrom, 1e-9);
    QCOMPARE_NEAR(row.invertTo, invertTo, 1e-9);
    // A hand-worked chain with nothing unusual must produce no remarks.
    QVERIFY(row.remarks.isEmpty());
}

// Worked areas: 1.0 + 2.0 + 0.5 = 3.5 hm², and ψ is the area-weighted mean (0.6·1.0 + 0.7·2.0 +
// 0.5·0.5)/3.5 = 2.25/3.5.
void TestSewerDesign::branchTakesLongestTimeAndLevelsCrowns()
{
    // A long, flat branch (slow) and a short one join at J; T2 below is the
    // slower arrival, the inverts keep both crowns at or above the new one.
    const TSewerDesign result = design({
        Segment(QStringLiteral("长"), QStringLiteral("A"), QStringLiteral("J"), 300, 1.0, 0.6, 50.3, 50.0),
        Segment(QStringLiteral("短"), QStringLiteral("B"), QStringLiteral("J"), 60, 2.0, 0.7, 51.0, 50.0),
        Segment(QStringLiteral("下"), QStringLiteral("J"), QStringLiteral("K"), 100, 0.5, 0.5, 50.0, 49.8),
    });
    const TSegmentDesign &longer = RowOf(result, QStringLiteral("长"));
    const TSegmentDesign &shorter = RowOf(result, QStringLiteral("短"));
    const TSegmentDesign &below = RowOf(result, QStringLiteral("下"));
    QVERIFY(longer.flowTime > shorter.flowTime);
    // Only the slower of the two arrivals counts as upstream time; the two are not added.
    QCOMPARE(below.upstreamTime, std::max(longer.flowTime, shorter.flowTime));
    QCOMPARE(below.area, 3.5);
    QCOMPARE_NEAR(below.runoffCoefficient, (0.6 + 1.4 + 0.25) / 3.5, 1e-12);
    // The pipe below a junction is never smaller than any pipe that reaches it.
    QVERIFY(below.diameter >= std::max(longer.diameter, shorter.diameter));
    // Diameters are in mm, so D/1000 converts them to metres for levels.
    const double crown = below.invertFrom + below.diameter / 1000;
    const double lowestArrivingCrown = std::min(longer.invertTo + longer.diameter / 1000,
                                                shorter.invertTo + shorter.diameter / 1000);
    // Ground at J minus the 0.7 m minimum cover.
    const double byCover = 50.0 - 0.7;
    // The new crown takes the lower of the two limits: the lowest arriving crown, or the one that
    // cover allows.
    QCOMPARE_NEAR(crown, std::min(lowestArrivingCrown, byCover), 1e-9);
}

void TestSewerDesign::flowTakenFromUpstream()
{
    // Below a large paved area, a long pipe with a little park: the longer t
    // lowers q so much that K·ψ·q·F falls under the flow arriving.
    const TSewerDesign result = design({
        Segment(QStringLiteral("上"), QStringLiteral("A"), QStringLiteral("B"), 400, 5.0, 0.9, 50.0, 49.2),
        Segment(QStringLiteral("下"), QStringLiteral("B"), QStringLiteral("C"), 80, 0.1, 0.15, 49.2, 49.0),
    });
    const TSegmentDesign &above = RowOf(result, QStringLiteral("上"));
    const TSegmentDesign &below = RowOf(result, QStringLiteral("下"));
    // The flow computed locally from ψ·q·F is smaller than the flow already in the pipe above.
    QVERIFY(below.runoffCoefficient * below.intensity * below.area < above.flow);
    // When that happens, the upstream flow is carried on unchanged, the flag is set and exactly
    // one remark is added. The head segment never sets the flag.
    QCOMPARE(below.flow, above.flow);
    QVERIFY(below.upstreamFlowTaken);
    QCOMPARE(below.remarks, QStringList{UpstreamFlowTakenText});
    QVERIFY(!above.upstreamFlowTaken);
}

// Limiting the series to 300 and 400 mm forces the largest size to be used. Slope is then raised
// instead of diameter.
void TestSewerDesign::diameterSeriesExhausted()
{
    TSewerDesignParameters parameters;
    parameters.diameters = {300, 400};
    const TSewerDesign result =
        design({Segment(QStringLiteral("大"), QStringLiteral("A"), QStringLiteral("B"), 100, 1.0, 0.8, 50, 49.9)},
               parameters);
    const TSegmentDesign &row = result.segments.front();
    QCOMPARE(row.diameter, 400.0);
    QVERIFY(row.beyondSeries);
    // Beyond the series is not the same as exceeding it: the pipe still carries the flow by
    // steepening, so levels are kept.
    QVERIFY(!row.exceedsSeries && row.hasLevels);
    QVERIFY(row.remarks.contains(BeyondSeriesText));
    // Steepened just enough, in whole steps of 0.1 ‰.
    QVERIFY(row.capacity >= row.flow);
    // Steepening stops at the first whole step that carries Q; one step shallower must fall short.
    QVERIFY(FullFlowCapacity(0.4, row.slope - SlopeStep, row.roughness) < row.flow);
    // The slope sits on a multiple of 0.0001, which is 0.1 ‰.
    QCOMPARE(row.slope, std::round(row.slope * 10000) / 10000);
}

void TestSewerDesign::beyondTheSeriesNoLevels()
{
    // 30 hm² at ψ 0.8 wants more than 400 mm at the 5 m/s slope: capped there,
    // marked, and neither it nor the segment below (given a box-sized pipe
    // that carries the flow) gets levels.
    TSewerDesignParameters parameters;
    // Only 300 and 400 mm are available, and 30 hm² at ψ 0.8 is far more than 400 mm can carry
    // below 5 m/s.
    parameters.diameters = {300, 400};
    TSewerSegment below = Segment(QStringLiteral("下"), QStringLiteral("B"), QStringLiteral("C"), 100, 0.1, 0.8, 49.9, 49.8);
    // A 3000 mm pipe is given so that the segment below carries its own flow, and any missing
    // levels must come from upstream.
    below.diameter = 3000;
    const TSewerDesign result = design(
        {Segment(QStringLiteral("大"), QStringLiteral("A"), QStringLiteral("B"), 100, 30.0, 0.8, 50, 49.9), below,
         Segment(QStringLiteral("旁"), QStringLiteral("X"), QStringLiteral("Y"), 100, 0.1, 0.8, 49.9, 49.8)},
        parameters);
    // Rows follow the input order here: the overloaded pipe, the segment below it, and an
    // unconnected one.
    const TSegmentDesign &row = result.segments[0];
    QCOMPARE(row.diameter, 400.0);
    QVERIFY(row.exceedsSeries);
    QVERIFY(row.remarks.contains(ExceedsSeriesText));
    QVERIFY(row.capacity < row.flow);
    QVERIFY(row.velocity <= 5.0);
    // The slope is the steepest whole step that keeps velocity within 5 m/s; one step more goes
    // over.
    QVERIFY(FullFlowVelocity(0.4, row.slope + SlopeStep, row.roughness) > 5.0);
    // Levels are left as NaN, not zero, when none can be set.
    QVERIFY(!row.hasLevels && std::isnan(row.invertFrom) && std::isnan(row.depthTo));
    const TSegmentDesign &belowRow = result.segments[1];
    QVERIFY(!belowRow.exceedsSeries);
    QVERIFY(!belowRow.hasLevels && std::isnan(belowRow.invertTo));
    // Missing levels pass downstream with their own remark, even though the pipe below is
    // adequate.
    QVERIFY(belowRow.remarks.contains(NoLevelsDownstreamText));
    // An unconnected segment is not affected and still gets levels.
    QVERIFY(result.segments[2].hasLevels);
    QCOMPARE(result.segmentsExceedingSeries(), QStringList{QStringLiteral("大")});
    // The table leaves the levels empty.
    const TTextRows rows = SewerDesignRows(result);
    // Table row 0 is the header, so segment i sits in row i + 1. Columns 17 to 20 are the four
    // level cells, and each is blank.
    QCOMPARE(rows[1].mid(17, 4), QStringList(4, QString()));
    QVERIFY(!rows[3][17].isEmpty());
}

void TestSewerDesign::unusualInputsRemarked_data()
{
    QTest::addColumn<double>("length");
    QTest::addColumn<double>("area");
    QTest::addColumn<double>("groundTo");
    QTest::addColumn<QString>("remark");

    QTest::newRow("a segment over 200 m") << 250.0 << 1.0 << 49.0 << QStringLiteral("管长250m超过200m，请核对");
    QTest::newRow("ground rising along the flow")
        << 100.0 << 1.0 << 50.3 << QStringLiteral("地面沿水流方向升高0.300m，请核对");
    QTest::newRow("an area over 2 km²") << 100.0 << 210.0 << 49.0
                                        << QStringLiteral("汇水面积210.000hm2超过2km2，GB 50014要求采用数学模型校核");
    QTest::newRow("nothing unusual") << 100.0 << 1.0 << 49.9 << QString();
}

void TestSewerDesign::unusualInputsRemarked()
{
    QFETCH(double, length);
    QFETCH(double, area);
    QFETCH(double, groundTo);
    QFETCH(QString, remark);
    // One segment at P = 3; only the column under test changes, and the other values are kept
    // ordinary.
    const TSegmentDesign row =
        design({Segment(QStringLiteral("S1"), QStringLiteral("A"), QStringLiteral("B"), length, area, 0.6, 50.0, groundTo)},
               AtPeriod(3))
            .segments.front();
    // Unusual-input remarks are picked out by their text: the length and ground remarks end in
    // 请核对, and the area remark mentions 模型.
    const QStringList unusual = row.remarks.filter(QStringLiteral("请核对")) + row.remarks.filter(QStringLiteral("模型"));
    // Each case expects exactly one such remark, or none at all.
    QCOMPARE(unusual, remark.isEmpty() ? QStringList{} : QStringList{remark});
}

void TestSewerDesign::surfaceTimeOutsideUsualRange_data()
{
    QTest::addColumn<double>("surfaceTime");
    QTest::addColumn<bool>("warned");
    // Surface times 5 and 15 are inside the usual range and give no warning; 4 and 20 fall outside
    // it and warn.
    QTest::newRow("4 min") << 4.0 << true;
    QTest::newRow("5 min") << 5.0 << false;
    QTest::newRow("15 min") << 15.0 << false;
    QTest::newRow("20 min") << 20.0 << true;
}

void TestSewerDesign::surfaceTimeOutsideUsualRange()
{
    QFETCH(double, surfaceTime);
    QFETCH(bool, warned);
    TSewerDesignParameters parameters = AtPeriod(3);
    parameters.surfaceTime = surfaceTime;
    const TSewerDesign result = design(TextbookChain(), parameters);
    // This warning belongs to the whole design, not to a segment, and the chain raises no other
    // warning.
    QCOMPARE(result.warnings.size(), warned ? 1 : 0);
    if (warned)
        QVERIFY(result.warnings.front().startsWith(QStringLiteral("地面集水时间t1=%1min").arg(surfaceTime)));
}

void TestSewerDesign::overrides_data()
{
    // A value of 0 means not given; only positive values are written into the segment.
    QTest::addColumn<double>("givenDiameter");
    QTest::addColumn<double>("givenSlope");
    QTest::addColumn<double>("diameter");
    QTest::addColumn<double>("slope");
    QTest::addColumn<QString>("remark");

    // The head segment S1 of the chain: Q = 213.28 L/s, ground 2.0 ‰.
    QTest::newRow("a given diameter gets the slope that carries Q")
        << 500.0 << 0.0 << 500.0 << 0.0032 << QString();
    QTest::newRow("a given slope picks the diameter") << 0.0 << 0.005 << 500.0 << 0.005 << QString();
    QTest::newRow("both given and too small: marked, kept")
        << 400.0 << 0.002 << 400.0 << 0.002
        << QStringLiteral("指定的管径或坡度不能输送设计流量（输水能力93.14L/s＜213.28L/s）");
    // Below the minimum diameter, the pipe keeps the given size, and the slope it needs climbs to
    // 128.7 ‰.
    QTest::newRow("a given diameter below the minimum: marked")
        << 250.0 << 0.0 << 250.0 << 0.1287 << QStringLiteral("指定管径250mm小于最小管径或上游管径300mm");
    QTest::newRow("a given slope below the ground's: the cover at the end is marked")
        << 0.0 << 0.0005 << 800.0 << 0.0005 << QStringLiteral("终点覆土0.550m小于最小覆土0.7m");
}

void TestSewerDesign::overrides()
{
    QFETCH(double, givenDiameter);
    QFETCH(double, givenSlope);
    QFETCH(double, diameter);
    QFETCH(double, slope);
    QFETCH(QString, remark);

    std::vector<TSewerSegment> chain = TextbookChain();
    // Only S1 is kept, so the override is tested on a head segment with nothing upstream.
    chain.resize(1);
    if (givenDiameter > 0)
        chain[0].diameter = givenDiameter;
    if (givenSlope > 0)
        chain[0].slope = givenSlope;
    const TSegmentDesign row = design(chain, AtPeriod(3)).segments.front();
    QCOMPARE(row.diameter, diameter);
    QCOMPARE(row.slope, slope);
    // With no remark expected, the segment must also carry its design flow.
    if (remark.isEmpty()) {
        QVERIFY2(row.remarks.isEmpty(), qPrintable(row.remarks.join(QLatin1Char('|'))));
        QVERIFY(row.capacity >= row.flow);
    } else {
        QVERIFY2(row.remarks.contains(remark), qPrintable(row.remarks.join(QLatin1Char('|'))));
    }
}

void TestSewerDesign::risingGround()
{
    // Ground rising 1 ‰ downstream: the slope is the minimum velocity's and
    // the pipe gets deeper along its length.
    const TSewerDesign result =
        design({Segment(QStringLiteral("逆坡"), QStringLiteral("A"), QStringLiteral("B"), 200, 0.5, 0.6, 50.0, 50.2)});
    const TSegmentDesign &row = result.segments.front();
    const double d = row.diameter / 1000;
    // Expected slope: the slope for 0.75 m/s full-flow velocity at n 0.013, at least 3 ‰ for pipes
    // of 300 mm or less, then rounded up to the next step.
    QCOMPARE(row.slope, RoundSlopeUp(std::max(row.diameter <= 300 ? 0.003 : 0.0, SlopeForVelocity(d, 0.75, 0.013))));
    QCOMPARE_NEAR(row.depthFrom, 0.7 + d, 1e-9);
    // The far end is deeper by the 0.2 m rise in ground plus the pipe's fall over 200 m.
    QCOMPARE_NEAR(row.depthTo, 0.7 + d + 0.2 + row.slope * 200, 1e-9);
}

void TestSewerDesign::warnings_data()
{
    QTest::addColumn<double>("groundTo");
    QTest::addColumn<double>("maximumDepth");
    QTest::addColumn<QString>("remark");

    // Ground dropping 15 m over 100 m makes the slope steep enough to push velocity past 5 m/s.
    QTest::newRow("steep ground drives the velocity over 5 m/s")
        << 35.0 << 0.0 << QStringLiteral("m/s大于最大设计流速5m/s");
    // A maximum depth of 0 leaves the default limit in place; 1.2 makes the start depth of 1.300 m
    // too deep.
    QTest::newRow("a depth limit the user sets") << 49.8 << 1.2 << QStringLiteral("起点埋深1.300m超过1.2m");
}

void TestSewerDesign::warnings()
{
    QFETCH(double, groundTo);
    QFETCH(double, maximumDepth);
    QFETCH(QString, remark);

    TSewerDesignParameters parameters = AtPeriod(3);
    if (maximumDepth > 0)
        parameters.maximumDepth = maximumDepth;
    const TSegmentDesign row =
        design({Segment(QStringLiteral("S1"), QStringLiteral("A"), QStringLiteral("B"), 100, 1.0, 0.6, 50.0, groundTo)},
               parameters)
            .segments.front();
    // Remarks are matched by their ending, because the velocity warning starts with the computed
    // value.
    QVERIFY2(std::any_of(row.remarks.begin(), row.remarks.end(), [&](const QString &r) { return r.endsWith(remark); }),
             qPrintable(row.remarks.join(QLatin1Char('|'))));
    // The table joins them for the 备注 column.
    const TTextRows rows = SewerDesignRows(
        DesignSewerNetwork(TSewerNetwork({Segment(QStringLiteral("S1"), QStringLiteral("A"), QStringLiteral("B"), 100,
                                                  1.0, 0.6, 50.0, groundTo)}),
                           m_session->intensityAt(Beijing, Beijing), parameters));
    // The last column joins every remark with a full-width semicolon, in the same order.
    QCOMPARE(rows[1].last(), row.remarks.join(QStringLiteral("；")));
}

void TestSewerDesign::slopeRounding_data()
{
    QTest::addColumn<double>("slope");
    QTest::addColumn<double>("rounded");

    // RoundSlopeUp rounds up to multiples of 0.0001 but allows floating-point noise. For example,
    // 0.0030000000004 stays 0.003, while 0.00301 rises to 0.0031.
    QTest::newRow("on a step stays") << 0.003 << 0.003;
    QTest::newRow("a hair above a step stays (0.1 + 0.2 style)") << 0.0030000000004 << 0.003;
    QTest::newRow("above a step goes up") << 0.00301 << 0.0031;
    QTest::newRow("just under a step goes to it") << 0.00209 << 0.0021;
}

void TestSewerDesign::slopeRounding()
{
    QFETCH(double, slope);
    QFETCH(double, rounded);
    QCOMPARE(RoundSlopeUp(slope), rounded);
}

void TestSewerDesign::intensityIsTheWindowsQ_data()
{
    QTest::addColumn<QString>("province");
    QTest::addColumn<QString>("city");
    QTest::addColumn<double>("period");

    // One city for each kind of catalogue entry, plus the user formula written by SewerSession.
    QTest::newRow("formula city (北京)") << Beijing << Beijing << 3.0;
    QTest::newRow("condition city (广州 zone)") << Guangdong << QStringLiteral("广州(中心城区)") << 5.0;
    QTest::newRow("interval and table city (深圳 zone)") << Guangdong << QStringLiteral("深圳(西部)") << 3.0;
    QTest::newRow("the user's own formula") << UserProvince << UserCity << 2.0;
}

void TestSewerDesign::intensityIsTheWindowsQ()
{
    QFETCH(QString, province);
    QFETCH(QString, city);
    QFETCH(double, period);

    const TSewerDesign result = design(TextbookChain(), AtPeriod(period), province, city);
    const TTextRows rows = SewerDesignRows(result);
    for (const TSegmentDesign &row : result.segments) {
        // Each segment's own duration is passed to the window's calculation, so a different q is
        // checked for every segment.
        const TCalculationOutcome outcome = m_session->calculate(province, city, period, row.duration);
        QVERIFY2(outcome.numbers, qPrintable(outcome.error.value_or(QStringLiteral("no numbers"))));
        QCOMPARE(row.intensity, outcome.numbers->q);
        // The table prints it as the report does.
        QCOMPARE(rows[qsizetype(row.segment) + 1][9].toDouble(), outcome.numbers->reportedQ);
    }
}

void TestSewerDesign::noFormulaForDuration()
{
    // 深圳's formulas end at 180 minutes.
    TSewerDesignParameters parameters = AtPeriod(3);
    // S1 at 179 min is still covered. Adding S1's flow time of about 2.188 min puts S2 past the
    // 180-minute limit.
    parameters.surfaceTime = 179;
    // The design throws, and ErrorMessageOf captures the thrown message for comparison.
    const QString message = ErrorMessageOf(
        [&] { design(TextbookChain(), parameters, Guangdong, QStringLiteral("深圳(西部)")); });
    // S1 at t = 179 has a formula; S2 starts 2.188 minutes later.
    QCOMPARE(message, QStringLiteral("管段S2的降雨历时t=181.188分钟（P=3年）没有对应的公式：城市的暴雨强度公式不适用于这一历时。"));
}

// Runs the tests under a non-GUI application. The moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestSewerDesign)
#include "tst_sewerdesign.moc"
