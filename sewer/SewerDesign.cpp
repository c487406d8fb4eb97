/*
 * Designs a storm sewer network one segment at a time, in the network's design order, so each row
 * can read its finished upstream rows. For each segment SegmentDesigner adds up the drained area
 * and the runoff coefficient weighted by area, takes the rain duration as t1 plus the longest
 * upstream time, looks up the intensity, and derives a design flow that is never below any
 * upstream flow. It then picks a diameter and slope, computes velocity, capacity and flow time,
 * sets inverts with crowns level at the nodes, and adds remarks for values that break a rule or
 * look unusual. DesignSewerNetwork also checks the parameters and warns about an unusual t1.
 */
#include "SewerDesign.h"

#include "NumberFormat.h"
#include "OmbrolexError.h"
#include "PipeHydraulics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace {

// Q against a capacity computed from a slope that was itself computed from Q.
bool Carries(double capacity, double flow)
{
    // A relative tolerance of 1e-12 lets a capacity of 99.9999999999999 carry a flow of 100.
    return capacity >= flow * (1 - 1e-12);
}

QString Number(double value, int decimals)
{
    // RoundHalfUp works on the magnitude and the sign is put back, so a negative value is rounded
    // the same way as its positive counterpart.
    return QString::number(std::copysign(RoundHalfUp(decimals, std::fabs(value)), value), 'f', decimals);
}

class SegmentDesigner
{
public:
    // The designer keeps references into the design; rowOf reads rows that design() has already
    // written.
    SegmentDesigner(const TSewerDesign &design, const TIntensityAt &intensityAt)
        : m_design(design)
        , m_parameters(design.parameters)
        , m_intensityAt(intensityAt)
    {
    }

    void design(TSegmentDesign &row)
    {
        const TSewerSegment &segment = m_design.network.segments()[size_t(row.segment)];
        const std::vector<int> &upstream = m_design.network.upstreamOf(row.segment);
        gather(row, segment, upstream);
        row.duration = m_parameters.surfaceTime + row.upstreamTime;
        row.intensity = intensityAt(segment, row.duration);
        // For example, correction 1, ψ 0.6, q 200 and area 2 give a flow of 240.
        row.flow = m_parameters.flowCorrection * row.runoffCoefficient * row.intensity * row.area;
        double upstreamFlow = 0;
        for (const int u : upstream)
            upstreamFlow = std::max(upstreamFlow, rowOf(u).flow);
        // A segment never carries less than its largest upstream flow; the row notes when it takes
        // that flow instead.
        if (row.flow < upstreamFlow) {
            row.flow = upstreamFlow;
            row.upstreamFlowTaken = true;
            row.remarks.append(UpstreamFlowTakenText);
        }
        row.roughness = segment.material == TPipeMaterial::Plastic ? m_parameters.plasticRoughness
                                                                    : m_parameters.concreteRoughness;
        choosePipe(row, segment, upstream);
        // Diameters are in millimetres; the hydraulics take metres.
        row.velocity = FullFlowVelocity(row.diameter / 1000, row.slope, row.roughness);
        row.capacity = FullFlowCapacity(row.diameter / 1000, row.slope, row.roughness);
        // v·60 is metres per minute, so the flow time is in minutes, like the duration: 120 m at 1
        // m/s takes 2 min.
        row.flowTime = segment.length / (60 * row.velocity);
        // Levels need this pipe within its limits and levels on every upstream row; otherwise they
        // are NaN. A pipe beyond the limits already has its own remark.
        row.hasLevels = !row.exceedsSeries;
        for (const int u : upstream)
            row.hasLevels = row.hasLevels && rowOf(u).hasLevels;
        if (row.hasLevels) {
            setLevels(row, segment, upstream);
        } else {
            row.invertFrom = row.invertTo = row.depthFrom = row.depthTo = std::numeric_limits<double>::quiet_NaN();
            if (!row.exceedsSeries)
                row.remarks.append(NoLevelsDownstreamText);
        }
        // check comes after the levels because it uses the end invert.
        check(row, segment);
        remarkUnusual(row, segment, upstream);
    }

private:
    // Rows upstream are finished: the design order put them first.
    const TSegmentDesign &rowOf(int s) const { return m_design.segments[size_t(s)]; }

    void gather(TSegmentDesign &row, const TSewerSegment &segment, const std::vector<int> &upstream)
    {
        double area = segment.area;
        double weighted = segment.area * segment.runoffCoefficient;
        for (const int u : upstream) {
            const TSegmentDesign &above = rowOf(u);
            // above.area already holds the total upstream area, so the area adds up down the
            // network.
            area += above.area;
            weighted += above.area * above.runoffCoefficient;
            row.upstreamTime = std::max(row.upstreamTime, above.upstreamTime + above.flowTime);
        }
        row.area = area;
        // Nothing drains here yet: the own ψ stands for the empty mean.
        row.runoffCoefficient = area > 0 ? weighted / area : segment.runoffCoefficient;
    }

    double intensityAt(const TSewerSegment &segment, double duration)
    {
        // Head segments share t1; their q is calculated once.
        auto found = m_intensities.find(duration);
        if (found == m_intensities.end()) {
            // No intensity is also cached, so a duration the formula does not cover is not asked
            // again. A thrown error gets the segment and duration added and is not cached.
            std::optional<double> q;
            try {
                q = m_intensityAt(m_parameters.period, duration);
            } catch (const OmbrolexError &error) {
                throw OmbrolexError(QStringLiteral("%1（降雨历时t=%2分钟）：%3")
                                        .arg(TSewerNetwork::segmentName(segment), Number(duration, 3), error.message()));
            }
            found = m_intensities.emplace(duration, q).first;
        }
        if (!found->second) {
            throw OmbrolexError(QStringLiteral("%1的降雨历时t=%2分钟（P=%3年）没有对应的公式：城市的暴雨强度公式不适用于这一历时。")
                                    .arg(TSewerNetwork::segmentName(segment), Number(duration, 3),
                                         FormatGeneral(m_parameters.period)));
        }
        return *found->second;
    }

    double minimumSlope(const TSewerSegment &segment, double diameter) const
    {
        // Only pipes no larger than the minimum diameter have a minimum slope.
        if (diameter > m_parameters.minimumDiameter)
            return 0;
        return segment.material == TPipeMaterial::Plastic ? m_parameters.plasticMinimumSlope
                                                          : m_parameters.minimumSlope;
    }

    // The slope the rules give a pipe of this diameter.
    double ruleSlope(const TSewerSegment &segment, double diameter, double roughness) const
    {
        // Negative where the ground rises; the max below then takes the other terms.
        const double ground = (segment.groundFrom - segment.groundTo) / segment.length;
        return RoundSlopeUp(std::max({ground, minimumSlope(segment, diameter),
                                      SlopeForVelocity(diameter / 1000, m_parameters.minimumVelocity, roughness)}));
    }

    // From the slope given up, in steps of 0.1 ‰, until the pipe carries Q.
    static double slopeCarrying(double diameter, double flow, double roughness, double from)
    {
        double slope = std::max(from, RoundSlopeUp(SlopeForCapacity(diameter / 1000, flow, roughness)));
        // Counting whole steps keeps each tried slope an exact multiple of the step, without added
        // rounding error.
        long steps = std::lround(slope / SlopeStep);
        while (!Carries(FullFlowCapacity(diameter / 1000, double(steps) / 10000, roughness), flow))
            ++steps;
        return double(steps) / 10000;
    }

    void choosePipe(TSegmentDesign &row, const TSewerSegment &segment, const std::vector<int> &upstream)
    {
        // The smallest allowed diameter: the minimum diameter or the largest upstream one. check
        // compares a given diameter with it.
        double start = m_parameters.minimumDiameter;
        for (const int u : upstream)
            start = std::max(start, rowOf(u).diameter);
        m_startDiameter = start;

        if (segment.diameter) {
            row.diameter = *segment.diameter;
            // A given diameter without a slope gets the rule slope, steepened until it carries the
            // flow.
            row.slope = segment.slope ? *segment.slope
                                      : slopeCarrying(row.diameter, row.flow, row.roughness,
                                                      ruleSlope(segment, row.diameter, row.roughness));
            return;
        }
        QList<double> candidates;
        for (const double d : m_parameters.diameters) {
            // The 1e-9 tolerance keeps a series diameter equal to the start diameter.
            if (d >= start - 1e-9)
                candidates.append(d);
        }
        // With no series diameter at or above the start, the start diameter itself is tried and
        // flagged as outside the series.
        if (candidates.isEmpty())
            candidates.append(start);
        // The first candidate, in the series order, that carries the flow at its own slope is
        // chosen.
        for (const double d : std::as_const(candidates)) {
            const double slope = segment.slope ? *segment.slope : ruleSlope(segment, d, row.roughness);
            if (Carries(FullFlowCapacity(d / 1000, slope, row.roughness), row.flow)) {
                row.diameter = d;
                row.slope = slope;
                if (!m_parameters.diameters.contains(d)) {
                    row.beyondSeries = true;
                    row.remarks.append(BeyondSeriesText);
                }
                return;
            }
        }
        // Even the largest pipe does not carry Q at its slope: keep it and
        // steepen it, unless the slope was given, as far as the maximum
        // velocity allows.
        row.diameter = candidates.last();
        if (segment.slope) {
            row.slope = *segment.slope;
            row.beyondSeries = true;
            row.remarks.append(BeyondSeriesText);
            return;
        }
        const double rule = ruleSlope(segment, row.diameter, row.roughness);
        // The rule slope wins even above the maximum-velocity slope, so steepest is never below
        // it.
        const double steepest = std::max(rule, RoundSlopeDown(SlopeForVelocity(row.diameter / 1000,
                                                                               m_parameters.maximumVelocity,
                                                                               row.roughness)));
        const double carrying = slopeCarrying(row.diameter, row.flow, row.roughness, rule);
        row.slope = std::min(carrying, steepest);
        row.beyondSeries = true;
        // The series is exceeded when carrying the flow needs more slope than steepest allows; the
        // slope is then capped.
        row.exceedsSeries = carrying > steepest;
        row.remarks.append(row.exceedsSeries ? ExceedsSeriesText : BeyondSeriesText);
    }

    // Down to a multiple of SlopeStep, so that the velocity stays below the one asked.
    static double RoundSlopeDown(double slope)
    {
        // +1e-9 keeps a value like 29.9999999 steps at 30.
        return std::floor(slope / SlopeStep + 1e-9) * SlopeStep;
    }

    void remarkUnusual(TSegmentDesign &row, const TSewerSegment &segment, const std::vector<int> &upstream) const
    {
        if (segment.length > UsualLongestSegment)
            row.remarks.append(QStringLiteral("管长%1m超过%2m，请核对").arg(FormatGeneral(segment.length),
                                                                         FormatGeneral(UsualLongestSegment)));
        if (segment.groundTo > segment.groundFrom)
            row.remarks.append(QStringLiteral("地面沿水流方向升高%1m，请核对").arg(Number(segment.groundTo - segment.groundFrom, 3)));
        bool largeAbove = false;
        for (const int u : upstream)
            largeAbove = largeAbove || rowOf(u).area > UsualLargestArea;
        // The area remark is only made at the first segment past the limit, not again below an
        // upstream segment that already passed it.
        if (row.area > UsualLargestArea && !largeAbove)
            row.remarks.append(QStringLiteral("汇水面积%1hm2超过2km2，GB 50014要求采用数学模型校核").arg(Number(row.area, 3)));
    }

    void setLevels(TSegmentDesign &row, const TSewerSegment &segment, const std::vector<int> &upstream) const
    {
        const double diameter = row.diameter / 1000;
        // The invert puts the crown at minimum cover below the starting ground.
        double invert = segment.groundFrom - m_parameters.minimumCover - diameter;
        // Crowns level (管顶平接) with every pipe arriving at the node.
        for (const int u : upstream)
            invert = std::min(invert, rowOf(u).invertTo + rowOf(u).diameter / 1000 - diameter);
        // An upstream end invert of 10.0 with a 0.4 m pipe puts the crown at 10.4; a 0.5 m pipe
        // here then starts at 9.9.
        row.invertFrom = invert;
        row.invertTo = invert - row.slope * segment.length;
        row.depthFrom = segment.groundFrom - row.invertFrom;
        row.depthTo = segment.groundTo - row.invertTo;
    }

    void check(TSegmentDesign &row, const TSewerSegment &segment) const
    {
        const TSewerDesignParameters &p = m_parameters;
        // These checks apply only when the user gave a diameter or a slope.
        if (segment.diameter || segment.slope) {
            if (!Carries(row.capacity, row.flow))
                row.remarks.append(QStringLiteral("指定的管径或坡度不能输送设计流量（输水能力%1L/s＜%2L/s）")
                                       .arg(Number(row.capacity, 2), Number(row.flow, 2)));
            if (segment.diameter && row.diameter < m_startDiameter - 1e-9)
                row.remarks.append(QStringLiteral("指定管径%1mm小于最小管径或上游管径%2mm")
                                       .arg(FormatGeneral(row.diameter), FormatGeneral(m_startDiameter)));
            const double least = minimumSlope(segment, row.diameter);
            if (segment.slope && row.slope < least - 1e-12)
                row.remarks.append(QStringLiteral("指定坡度%1‰小于最小坡度%2‰")
                                       .arg(FormatGeneral(row.slope * 1000), FormatGeneral(least * 1000)));
            if (row.velocity < p.minimumVelocity - 1e-12)
                row.remarks.append(QStringLiteral("流速%1m/s小于最小设计流速%2m/s")
                                       .arg(Number(row.velocity, 3), FormatGeneral(p.minimumVelocity)));
            // Cover at the end: ground less crown level.
            const double cover = segment.groundTo - row.invertTo - row.diameter / 1000;
            if (cover < p.minimumCover - 1e-9)
                row.remarks.append(QStringLiteral("终点覆土%1m小于最小覆土%2m")
                                       .arg(Number(cover, 3), FormatGeneral(p.minimumCover)));
        }
        if (row.velocity > p.maximumVelocity)
            row.remarks.append(QStringLiteral("流速%1m/s大于最大设计流速%2m/s")
                                   .arg(Number(row.velocity, 3), FormatGeneral(p.maximumVelocity)));
        // The depths of a row without levels are NaN and compare false, so they give no depth
        // remark.
        if (p.maximumDepth) {
            if (row.depthFrom > *p.maximumDepth)
                row.remarks.append(QStringLiteral("起点埋深%1m超过%2m")
                                       .arg(Number(row.depthFrom, 3), FormatGeneral(*p.maximumDepth)));
            if (row.depthTo > *p.maximumDepth)
                row.remarks.append(QStringLiteral("终点埋深%1m超过%2m")
                                       .arg(Number(row.depthTo, 3), FormatGeneral(*p.maximumDepth)));
        }
    }

    const TSewerDesign &m_design;
    const TSewerDesignParameters &m_parameters;
    const TIntensityAt &m_intensityAt;
    std::map<double, std::optional<double>> m_intensities;
    double m_startDiameter = 0;
};

} // namespace

TSewerDesign DesignSewerNetwork(const TSewerNetwork &network, const TIntensityAt &intensityAt,
                                const TSewerDesignParameters &parameters)
{
    CheckSewerDesignParameters(parameters);
    TSewerDesign design{network, parameters, {}, {}};
    if (parameters.surfaceTime < UsualSurfaceTimeLeast || parameters.surfaceTime > UsualSurfaceTimeMost)
        design.warnings.append(QStringLiteral("地面集水时间t1=%1min不在通常的%2～%3min之间，请核对")
                                   .arg(FormatGeneral(parameters.surfaceTime), FormatGeneral(UsualSurfaceTimeLeast),
                                        FormatGeneral(UsualSurfaceTimeMost)));
    // Each segment index gets a row before the designer takes references into design.segments;
    // rows are filled in design order.
    design.segments.resize(network.segments().size());
    SegmentDesigner designer(design, intensityAt);
    for (const int s : network.designOrder()) {
        design.segments[size_t(s)].segment = s;
        designer.design(design.segments[size_t(s)]);
    }
    return design;
}

// Ids of the segments whose flow needs more slope than the maximum velocity allows, in segment
// order.
QStringList TSewerDesign::segmentsExceedingSeries() const
{
    QStringList ids;
    for (const TSegmentDesign &row : segments) {
        if (row.exceedsSeries)
            ids.append(network.segments()[size_t(row.segment)].id);
    }
    return ids;
}
