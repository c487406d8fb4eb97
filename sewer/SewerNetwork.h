// A storm sewer network (雨水管网): pipe segments (管段) joined at nodes
// (检查井), checked to be a set of trees that each drain to one outfall.
//
// A segment runs from its upstream node to its downstream node; a node has at
// most one outgoing segment, so every connected network ends in exactly one
// node without one, its outfall (出水口). Building a TSewerNetwork checks the
// segments and the shape and raises OmbrolexError with a message that names
// the segment or node (and the file line where the segment came from a file).
// The design walks designOrder(), where every segment comes after all the
// segments upstream of it; tables keep the input order.
#pragma once

#include "OmbrolexError.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

enum class TPipeMaterial { Concrete, Plastic };

// The physical ranges of a segment's values: beyond them a value is a typing
// slip, not a network.
inline constexpr double LongestSegment = 10000;  // m
inline constexpr double LargestOwnArea = 1000;   // hm²
inline constexpr double LowestGround = -500;     // m
inline constexpr double HighestGround = 9000;    // m
inline constexpr double LargestGivenDiameter = 10000; // mm
inline constexpr double SteepestGivenSlope = 1;  // m/m (1000 ‰)

// A segment's fields in the order of the file's columns (SewerNetworkColumns).
enum class TSewerField { Id, From, To, Length, Area, RunoffCoefficient, GroundFrom, GroundTo, Material, Diameter, Slope };

// A refusal of the network that says which segment and field it is about, so
// that the window can mark the cell; segment is -1 when it is about none.
class TSewerNetworkError : public OmbrolexError
{
public:
    TSewerNetworkError(QString message, int segment, TSewerField field)
        : OmbrolexError(std::move(message)), m_segment(segment), m_field(field)
    {
    }
    int segment() const { return m_segment; }
    TSewerField field() const { return m_field; }

private:
    int m_segment;
    TSewerField m_field;
};

struct TSewerSegment
{
    QString id;
    QString from; // upstream node
    QString to;   // downstream node
    double length = 0;            // m
    double area = 0;              // hm², the segment's own catchment
    double runoffCoefficient = 0; // ψ of the own catchment
    double groundFrom = 0;        // m, ground at the upstream node
    double groundTo = 0;          // m, ground at the downstream node
    TPipeMaterial material = TPipeMaterial::Concrete;
    // Overrides: used as given instead of chosen.
    std::optional<double> diameter; // mm
    std::optional<double> slope;    // m/m (the file gives ‰)
    // The line of the file it came from; 0 when it came from elsewhere.
    int line = 0;
};

class TSewerNetwork
{
public:
    TSewerNetwork() = default;
    // Raises TSewerNetworkError for an empty list, an empty id or node name, a
    // duplicate id, a length outside (0, LongestSegment], an area outside
    // [0, LargestOwnArea], ψ outside (0, 1], a ground level outside
    // [LowestGround, HighestGround], a diameter override outside
    // (0, LargestGivenDiameter] or a slope override outside
    // (0, SteepestGivenSlope], a node with two outgoing segments, a node whose
    // segments give it two ground levels, and a cycle.
    explicit TSewerNetwork(std::vector<TSewerSegment> segments);

    // In the input order.
    const std::vector<TSewerSegment> &segments() const { return m_segments; }
    // Indices of segments(), every segment after those upstream of it.
    const std::vector<int> &designOrder() const { return m_designOrder; }
    // The segments that end at the upstream node of segment s.
    const std::vector<int> &upstreamOf(int s) const { return m_upstream[size_t(s)]; }
    // The segment leaving the downstream node of s; none at an outfall.
    std::optional<int> downstreamOf(int s) const;

    // Node names in the order they first appear in the input.
    const QStringList &nodes() const { return m_nodes; }
    bool isOutfall(const QString &node) const { return !m_outgoing.contains(node); }
    double groundAt(const QString &node) const { return m_ground.value(node); }

    // "管段Y3" or "管段Y3（第5行）": how messages name a segment.
    static QString segmentName(const TSewerSegment &segment);

private:
    void checkSegment(int s) const;
    void orderForDesign();

    std::vector<TSewerSegment> m_segments;
    std::vector<std::vector<int>> m_upstream;
    std::vector<int> m_designOrder;
    QStringList m_nodes;
    QHash<QString, int> m_outgoing;
    QHash<QString, double> m_ground;
};
