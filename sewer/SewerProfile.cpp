/*
 * Finds flow paths through a network and lays one designed path out as a longitudinal profile.
 * Heads are nodes no segment ends at; a path starts at the first segment leaving its head and
 * follows downstreamOf to an outfall. LongestFlowPathHead compares heads by the pipe lengths
 * summed along their paths, and SewerProfile reads each segment's levels from the design along a
 * path, adding up chainage as it goes.
 */
#include "SewerProfile.h"

#include <QSet>

#include <algorithm>

namespace {

double PathLength(const TSewerNetwork &network, const std::vector<int> &path)
{
    double length = 0;
    for (const int s : path)
        length += network.segments()[size_t(s)].length;
    return length;
}

} // namespace

QStringList SewerProfileHeads(const TSewerNetwork &network)
{
    QSet<QString> ends;
    for (const TSewerSegment &segment : network.segments())
        ends.insert(segment.to);
    QStringList heads;
    for (const QString &node : network.nodes()) {
        if (!ends.contains(node))
            heads.append(node);
    }
    return heads;
}

QString LongestFlowPathHead(const TSewerNetwork &network)
{
    QString longest;
    double most = -1;
    // With most starting at -1 even a path of length zero is taken, and the strict comparison
    // keeps the first head on equal lengths; a network without heads gives "".
    for (const QString &head : SewerProfileHeads(network)) {
        const double length = PathLength(network, SewerFlowPath(network, head));
        if (length > most) {
            most = length;
            longest = head;
        }
    }
    return longest;
}

std::vector<int> SewerFlowPath(const TSewerNetwork &network, const QString &head)
{
    // A name that is no node, or a node where some segment ends, gives an empty path.
    if (!SewerProfileHeads(network).contains(head))
        return {};
    std::vector<int> path;
    // Only the first segment leaving the head, in segment order, starts the walk.
    for (int s = 0; s < int(network.segments().size()); ++s) {
        if (network.segments()[size_t(s)].from == head) {
            path.push_back(s);
            break;
        }
    }
    // The network has no cycle, so the walk ends at an outfall.
    while (!path.empty()) {
        const std::optional<int> down = network.downstreamOf(path.back());
        if (!down)
            break;
        path.push_back(*down);
    }
    return path;
}

TSewerProfile SewerProfile(const TSewerDesign &design, const QString &head)
{
    const TSewerNetwork &network = design.network;
    TSewerProfile profile;
    double chainage = 0;
    for (const int s : SewerFlowPath(network, head)) {
        const TSewerSegment &segment = network.segments()[size_t(s)];
        const TSegmentDesign &row = design.segments[size_t(s)];
        // Downstream of a segment beyond the diameter series there are no levels to draw.
        if (!row.hasLevels)
            break;
        // The diameter is in mm and the levels in m: a 600 mm pipe on invert 10.200 gets its crown
        // at 10.800.
        const double diameter = row.diameter / 1000;
        TProfileReach reach{s,
                            chainage,
                            chainage + segment.length,
                            segment.groundFrom,
                            segment.groundTo,
                            row.invertFrom,
                            row.invertTo,
                            row.invertFrom + diameter,
                            row.invertTo + diameter,
                            row.diameter,
                            row.slope};
        // The first reach adds its upstream node; each later reach starts at the node the previous
        // one added, so that node only takes the lower invert, e.g. 9.800 arriving and 9.750
        // leaving gives 9.750. Nodes thus always number one more than reaches, or both are empty.
        if (profile.nodes.empty())
            profile.nodes.push_back({segment.from, chainage, segment.groundFrom, row.invertFrom});
        else
            profile.nodes.back().lowestInvert = std::min(profile.nodes.back().lowestInvert, row.invertFrom);
        profile.nodes.push_back({segment.to, reach.chainageTo, segment.groundTo, row.invertTo});
        profile.reaches.push_back(reach);
        chainage = reach.chainageTo;
    }
    return profile;
}
