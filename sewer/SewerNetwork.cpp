/*
 * Builds a TSewerNetwork in a fixed sequence. First it checks each segment's values, id uniqueness
 * and the one-outgoing-segment rule; then each node's ground level across the segments that name
 * it; then it fills the upstream lists; last it computes the design order, refusing a cycle.
 * m_outgoing maps each node to the segment leaving it, and downstreamOf, the upstream lists and
 * the order are all built on it. Every refusal is a TSewerNetworkError carrying the segment index
 * and field, so a caller can mark the offending cell.
 */
#include "SewerNetwork.h"

#include "NumberFormat.h"
#include "OmbrolexError.h"

#include <algorithm>
#include <cmath>

namespace {

// Levels are given to the millimetre; a node's two readings may differ by
// less than that from rounding in a spreadsheet.
constexpr double GroundTolerance = 0.0005;

// The defaults, segment -1 and the Id field, serve refusals that concern no single segment, such
// as an empty list.
[[noreturn]] void Refuse(const QString &message, int segment = -1, TSewerField field = TSewerField::Id)
{
    throw TSewerNetworkError(message, segment, field);
}

} // namespace

QString TSewerNetwork::segmentName(const TSewerSegment &segment)
{
    const QString name = QStringLiteral("管段") + segment.id;
    // A line of 0 means the segment did not come from a file, so no line is added to its name.
    return segment.line > 0 ? name + QStringLiteral("（第%1行）").arg(segment.line) : name;
}

TSewerNetwork::TSewerNetwork(std::vector<TSewerSegment> segments)
    : m_segments(std::move(segments))
{
    // An empty list is refused before anything else, with segment -1.
    if (m_segments.empty())
        Refuse(QStringLiteral("管网中没有管段：请至少给出一行管段。"));

    QHash<QString, int> byId;
    for (int s = 0; s < int(m_segments.size()); ++s) {
        const TSewerSegment &segment = m_segments[size_t(s)];
        // checkSegment runs before the id becomes a key, so an empty id is refused as empty rather
        // than as a duplicate.
        checkSegment(s);
        // The message names the earlier holder of the id from byId, but the refusal points at the
        // later segment.
        if (const auto found = byId.constFind(segment.id); found != byId.cend()) {
            Refuse(QStringLiteral("管段编号%1重复：%2和%3用了同一个编号，请改为各不相同的编号。")
                       .arg(segment.id, segmentName(m_segments[size_t(*found)]), segmentName(segment)),
                   s, TSewerField::Id);
        }
        byId.insert(segment.id, s);
        // Because a node can have only one segment leaving it, downstreamOf yields at most one
        // segment and every connected part drains to a single outfall.
        if (const auto found = m_outgoing.constFind(segment.from); found != m_outgoing.cend()) {
            Refuse(QStringLiteral("检查井%1有两条出流管段：%2和%3。每个检查井只能有一条出流管段，请检查起点和终点。")
                       .arg(segment.from, segmentName(m_segments[size_t(*found)]), segmentName(segment)),
                   s, TSewerField::From);
        }
        m_outgoing.insert(segment.from, s);
    }

    // Each node's ground level, as every segment touching it gives it.
    QHash<QString, int> groundGivenBy;
    // The first segment to name a node fixes its level and records where it came from as s*2 plus
    // 0 for the upstream end or 1 for the downstream end. For example, segment 3's downstream end
    // is stored as 7, which decodes as 7/2 = 3 and 7%2 = 1, meaning 终点.
    const auto setGround = [&](const QString &node, double level, int s, bool atFrom) {
        if (!m_ground.contains(node)) {
            m_nodes.append(node);
            m_ground.insert(node, level);
            groundGivenBy.insert(node, s * 2 + (atFrom ? 0 : 1));
            return;
        }
        const double known = m_ground.value(node);
        // A reading within 0.0005 m of the first is accepted, and the first reading stays as the
        // node's level.
        if (std::fabs(known - level) <= GroundTolerance)
            return;
        const int given = groundGivenBy.value(node);
        const TSewerSegment &first = m_segments[size_t(given / 2)];
        const auto end = [](bool from) { return from ? QStringLiteral("起点地面标高") : QStringLiteral("终点地面标高"); };
        Refuse(QStringLiteral("检查井%1的地面标高不一致：%2的%3为%4m，%5的%6为%7m。同一检查井应填相同的地面标高。")
                   .arg(node, segmentName(first), end(given % 2 == 0), FormatGeneral(known),
                        segmentName(m_segments[size_t(s)]), end(atFrom), FormatGeneral(level)),
               s, atFrom ? TSewerField::GroundFrom : TSewerField::GroundTo);
    };
    // Upstream ends are handled before downstream ends for each segment, so m_nodes lists nodes in
    // the order of their first mention.
    for (int s = 0; s < int(m_segments.size()); ++s) {
        setGround(m_segments[size_t(s)].from, m_segments[size_t(s)].groundFrom, s, true);
        setGround(m_segments[size_t(s)].to, m_segments[size_t(s)].groundTo, s, false);
    }

    // Each segment is appended to the list of the segment it flows into, so every upstream list
    // keeps input order.
    m_upstream.resize(m_segments.size());
    for (int s = 0; s < int(m_segments.size()); ++s) {
        if (const auto down = downstreamOf(s))
            m_upstream[size_t(*down)].push_back(s);
    }
    orderForDesign();
}

// The checks run in a fixed order and stop at the first failure. Every range test is a negated
// comparison, so NaN fails each one.
void TSewerNetwork::checkSegment(int s) const
{
    const TSewerSegment &segment = m_segments[size_t(s)];
    if (segment.id.isEmpty())
        Refuse(segment.line > 0 ? QStringLiteral("第%1行的管段编号是空的。").arg(segment.line)
                                : QStringLiteral("有一个管段的编号是空的。"),
               s, TSewerField::Id);
    const QString name = segmentName(segment);
    if (segment.from.isEmpty() || segment.to.isEmpty())
        Refuse(QStringLiteral("%1的%2是空的：请填检查井编号。")
                   .arg(name, segment.from.isEmpty() ? QStringLiteral("起点") : QStringLiteral("终点")),
               s, segment.from.isEmpty() ? TSewerField::From : TSewerField::To);
    // A segment whose two ends are the same node is a one-segment loop.
    if (segment.from == segment.to)
        Refuse(QStringLiteral("%1的起点和终点是同一个检查井%2，构成环路。").arg(name, segment.from), s, TSewerField::To);
    const auto value = [](double v) { return FormatGeneral(v); };
    if (!(segment.length > 0 && segment.length <= LongestSegment))
        Refuse(QStringLiteral("%1的管长应大于0且不大于%2m，现为%3m。").arg(name, value(LongestSegment), value(segment.length)),
               s, TSewerField::Length);
    if (!(segment.area >= 0 && segment.area <= LargestOwnArea))
        Refuse(QStringLiteral("%1的汇水面积应在0～%2hm2之间，现为%3hm2。").arg(name, value(LargestOwnArea), value(segment.area)),
               s, TSewerField::Area);
    if (!(segment.runoffCoefficient > 0 && segment.runoffCoefficient <= 1))
        Refuse(QStringLiteral("%1的径流系数应大于0且不大于1，现为%2。").arg(name, value(segment.runoffCoefficient)), s,
               TSewerField::RunoffCoefficient);
    for (const bool atFrom : {true, false}) {
        const double ground = atFrom ? segment.groundFrom : segment.groundTo;
        if (!(ground >= LowestGround && ground <= HighestGround))
            Refuse(QStringLiteral("%1的%2应在%3～%4m之间，现为%5m。")
                       .arg(name, atFrom ? QStringLiteral("起点地面标高") : QStringLiteral("终点地面标高"),
                            value(LowestGround), value(HighestGround), value(ground)),
                   s, atFrom ? TSewerField::GroundFrom : TSewerField::GroundTo);
    }
    // The overrides are range-checked only when they are given.
    if (segment.diameter && !(*segment.diameter > 0 && *segment.diameter <= LargestGivenDiameter))
        Refuse(QStringLiteral("%1指定的管径应大于0且不大于%2mm，现为%3mm。")
                   .arg(name, value(LargestGivenDiameter), value(*segment.diameter)),
               s, TSewerField::Diameter);
    if (segment.slope && !(*segment.slope > 0 && *segment.slope <= SteepestGivenSlope))
        Refuse(QStringLiteral("%1指定的坡度应大于0且不大于%2‰，现为%3‰。")
                   .arg(name, value(SteepestGivenSlope * 1000), value(*segment.slope * 1000)),
               s, TSewerField::Slope);
}

std::optional<int> TSewerNetwork::downstreamOf(int s) const
{
    // The next segment is the one leaving the node this segment ends at; an outfall node has none.
    const auto found = m_outgoing.constFind(m_segments[size_t(s)].to);
    if (found == m_outgoing.cend())
        return std::nullopt;
    return *found;
}

void TSewerNetwork::orderForDesign()
{
    // Kahn's order: a segment is ready once every segment upstream of it is.
    std::vector<int> waiting(m_segments.size());
    // waiting[s] counts the segments upstream of s that are not yet placed, and ready starts with
    // the heads in input order.
    std::vector<int> ready;
    for (int s = 0; s < int(m_segments.size()); ++s) {
        waiting[size_t(s)] = int(m_upstream[size_t(s)].size());
        if (waiting[size_t(s)] == 0)
            ready.push_back(s);
    }
    m_designOrder.reserve(m_segments.size());
    // Heads in input order, so that equal inputs design in the same order.
    for (size_t next = 0; next < ready.size(); ++next) {
        // ready grows while it is being read, so the loop indexes into it instead of holding
        // iterators that push_back could invalidate. Each placed segment lowers only its one
        // downstream segment's count, and that segment becomes ready when the count reaches zero.
        const int s = ready[next];
        m_designOrder.push_back(s);
        if (const auto down = downstreamOf(s); down && --waiting[size_t(*down)] == 0)
            ready.push_back(*down);
    }
    // If every segment was placed, there is no cycle.
    if (m_designOrder.size() == m_segments.size())
        return;

    // Left over: a cycle, or segments below one. Walk down from one of them
    // until a segment comes again; the walk from there is the cycle.
    int s = 0;
    // The walk starts from the first left-over segment in input order.
    while (waiting[size_t(s)] == 0)
        ++s;
    // seen[s] holds the position of s in walk, so when a segment comes round again, walk from that
    // position onward is the cycle.
    std::vector<int> seen(m_segments.size(), -1);
    std::vector<int> walk;
    while (seen[size_t(s)] < 0) {
        seen[size_t(s)] = int(walk.size());
        walk.push_back(s);
        s = *downstreamOf(s);
    }
    QStringList cycle;
    // The cycle's ids are listed from the repeated segment, which is appended again to show the
    // loop closing, e.g. Y1→Y2→Y3→Y1.
    for (size_t i = size_t(seen[size_t(s)]); i < walk.size(); ++i)
        cycle.append(m_segments[size_t(walk[i])].id);
    cycle.append(m_segments[size_t(s)].id);
    // The last segment typed closes the cycle; its downstream node is the cell to mark.
    int closing = walk[size_t(seen[size_t(s)])];
    // The closing segment is the highest input index in the cycle, and the refusal points at its
    // To field.
    for (size_t i = size_t(seen[size_t(s)]); i < walk.size(); ++i)
        closing = std::max(closing, walk[i]);
    Refuse(QStringLiteral("管段%1首尾相连构成环路，雨水流不到出水口。请检查这些管段的起点和终点。")
               .arg(cycle.join(QStringLiteral("→"))),
           closing, TSewerField::To);
}
