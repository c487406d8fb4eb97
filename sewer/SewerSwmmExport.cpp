/*
 * Writes a designed sewer network and its design storm as the text of a SWMM input file. The
 * lowest invert at each node is gathered first, rounded to the millimetre; then SwmmIds gives
 * every node, conduit and subcatchment an ID before any section is written, so every reference
 * resolves. The sections follow in turn: options for a run from a fixed start through the storm
 * plus the time after it, one subcatchment per segment with an area, junctions and outfalls,
 * conduits whose offsets are taken from the node inverts, the storm's own block, and map
 * coordinates laid out from the outfalls upstream. A design with segments beyond the diameter
 * series raises before any text is written.
 */
#include "SewerSwmmExport.h"

#include "NumberFormat.h"
#include "OmbrolexError.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Rounds the magnitude with RoundHalfUp and puts the sign back, so a negative value rounds just
// like its positive counterpart.
QString Fixed(double value, int decimals)
{
    return QString::number(std::copysign(RoundHalfUp(decimals, std::fabs(value)), value), 'f', decimals);
}

// Levels go out to the millimetre; offsets are taken between the rounded
// levels, so that junction + offset is the pipe's invert as printed.
double Millimetre(double level)
{
    // E.g. 12.34567 becomes 12345.67, then 12346, then 12.346.
    return std::round(level * 1000) / 1000;
}

// SWMM reads lines of at most 1,024 bytes, splits them at blanks, takes ";"
// as a comment and '"' as a quote, a line starting with "[" as a section,
// and matches IDs of every kind ignoring case: a subcatchment's outlet may
// name a node or a subcatchment. So every object gets an ID of its own
// across all kinds: the user's name where it is safe, short and free, else
// cleaned, shortened or numbered; the name itself then goes into the
// comment line SWMM keeps as the object's description.
class SwmmIds
{
public:
    // UTF-8 bytes: three IDs and the numbers of a conduit stay far below
    // SWMM's line.
    static constexpr qsizetype MostIdBytes = 60;
    // A longer description is cut to this many characters and ends with an ellipsis.
    static constexpr qsizetype MostCommentCharacters = 200;

    // Marks an ID as used without mapping any object to it, so names written elsewhere, such as
    // the storm's, are never given out again.
    void reserve(const QString &id) { m_taken.insert(Key(id)); }

    // The name is cleaned, prefixed and cut to MostIdBytes; while the key is taken, "~2", "~3", …
    // is appended, with the base cut further so the suffix still fits. As keys ignore case, "p1"
    // after "P1" becomes "p1~2". Entries are keyed by kind and name, so a node and a segment may
    // share a user name.
    QString add(const QString &kind, const QString &name, const QString &prefix = {})
    {
        const QString base = Shortened(prefix + Cleaned(name), MostIdBytes);
        QString id = base;
        for (int n = 2; m_taken.contains(Key(id)); ++n) {
            const QString suffix = QStringLiteral("~%1").arg(n);
            id = Shortened(base, MostIdBytes - suffix.toUtf8().size()) + suffix;
        }
        m_taken.insert(Key(id));
        m_ids.insert(kind + QLatin1Char('\n') + name, id);
        return id;
    }

    // "" for a kind and name never added.
    QString of(const QString &kind, const QString &name) const { return m_ids.value(kind + QLatin1Char('\n') + name); }

    // ";管段“name”" before an object whose ID is not its name; empty else.
    static QString description(const QString &id, const QString &name, const QString &text)
    {
        if (id == name)
            return {};
        QString line = text;
        // Runs of line breaks become one blank, so the text stays a single comment line.
        line.replace(QRegularExpression(QStringLiteral("[\\r\\n]+")), QStringLiteral(" "));
        if (line.size() > MostCommentCharacters)
            line = line.left(MostCommentCharacters) + QStringLiteral("…");
        return QLatin1Char(';') + line + QLatin1Char('\n');
    }

private:
    // SWMM compares IDs with toupper() on bytes: ASCII only; folding more
    // letters only numbers a few IDs more than needed.
    static QString Key(const QString &id) { return id.toUpper(); }

    static QString Cleaned(const QString &name)
    {
        QString id;
        for (const char32_t c : name.toUcs4()) {
            // Blanks, control characters, DEL, ";" and '"' each become "_", since SWMM would
            // split, comment or quote at them; the loop goes by code point, so surrogate pairs
            // stay whole.
            const bool unsafe = QChar::isSpace(c) || c < 0x20 || c == 0x7F || c == ';' || c == '"';
            id += unsafe ? QStringLiteral("_") : QString::fromUcs4(&c, 1);
        }
        // A leading "[" would start a section, so it is pushed back by "_"; an empty name becomes
        // "_".
        if (id.startsWith(QLatin1Char('[')))
            id.prepend(QLatin1Char('_'));
        return id.isEmpty() ? QStringLiteral("_") : id;
    }

    // Keeps whole characters only: with 5 bytes, "ab中文" (1 + 1 + 3 + 3 bytes) keeps "ab中" and
    // drops "文" rather than splitting it.
    static QString Shortened(const QString &id, qsizetype bytes)
    {
        QString kept;
        qsizetype used = 0;
        for (const char32_t c : id.toUcs4()) {
            const QString character = QString::fromUcs4(&c, 1);
            used += character.toUtf8().size();
            if (used > bytes)
                break;
            kept += character;
        }
        return kept;
    }

    QSet<QString> m_taken;
    QHash<QString, QString> m_ids;
};

// Each field is padded to 16 characters, left aligned; a longer field is not cut, so columns may
// shift but fields stay at least one blank apart. Trailing blanks are trimmed.
QString Line(const QStringList &fields)
{
    QString line;
    for (const QString &field : fields)
        line += QStringLiteral("%1 ").arg(field, -16);
    return line.trimmed() + QLatin1Char('\n');
}

// SWMM reads dates as month/day/year.
QString DateText(const QDateTime &at)
{
    return at.toString(QStringLiteral("MM/dd/yyyy"));
}

QString TimeText(const QDateTime &at)
{
    return at.toString(QStringLiteral("HH:mm:ss"));
}

struct NodeLevels
{
    // Infinity lets the first min() take any level; a node no designed segment touches keeps it.
    // Ground defaults to 0.
    double invert = std::numeric_limits<double>::infinity();
    double ground = 0;
};

} // namespace

QString SewerSwmmInput(const TSewerDesign &design, const THyetograph &storm, const TDesignStormCaption &caption,
                       const TSewerSwmmOptions &options)
{
    const TSewerNetwork &network = design.network;
    const std::vector<TSewerSegment> &segments = network.segments();
    // Segments beyond the series and those below them have no levels, so no file is written at
    // all.
    if (const QStringList beyond = design.segmentsExceedingSeries(); !beyond.isEmpty())
        throw OmbrolexError(QStringLiteral("管段%1超出管径系列（需双管、箱涵或调整管网），该管段及其下游没有标高，"
                                           "不能生成SWMM文件。").arg(beyond.join(QStringLiteral("、"))));
    const QString nodeKind = QStringLiteral("检查井");
    const QString segmentKind = QStringLiteral("管段");
    const QString catchmentKind = QStringLiteral("汇水区");

    // A node's invert is the lowest rounded end of any pipe at it: arriving at 9.800 and leaving
    // at 9.750 puts the junction at 9.750.
    QHash<QString, NodeLevels> nodes;
    for (const QString &node : network.nodes())
        nodes[node].ground = Millimetre(network.groundAt(node));
    for (const TSegmentDesign &row : design.segments) {
        const TSewerSegment &segment = segments[size_t(row.segment)];
        NodeLevels &from = nodes[segment.from];
        NodeLevels &to = nodes[segment.to];
        from.invert = std::min(from.invert, Millimetre(row.invertFrom));
        to.invert = std::min(to.invert, Millimetre(row.invertTo));
    }

    // The storm's block brings its own [RAINGAGES] line with these names.
    const TSwmmStorm stormNames = SwmmStormNames(storm, caption);
    const QString gauge = stormNames.gaugeName;
    SwmmIds ids;
    // Reserved first, so a node named like the gauge or series is numbered instead. Then nodes,
    // segments and catchments are added in that order: on a clash the later kind is the one
    // numbered.
    ids.reserve(gauge);
    ids.reserve(stormNames.seriesName);
    for (const QString &node : network.nodes())
        ids.add(nodeKind, node);
    for (const TSegmentDesign &row : design.segments)
        ids.add(segmentKind, segments[size_t(row.segment)].id);
    for (const TSewerSegment &segment : segments) {
        if (segment.area > 0)
            ids.add(catchmentKind, segment.id, QStringLiteral("S_"));
    }
    // End is start plus storm duration and time after it, in minutes, rounded to whole seconds:
    // 120 + 60 minutes gives 10,800 s, END_TIME 03:00:00 on the start date.
    const QDateTime start(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);
    const QDateTime end = start.addSecs(qint64(std::llround((storm.request.duration + options.afterStorm) * 60)));

    QString text = QStringLiteral(
        ";Ombrolex按推理公式设计的雨水管网，供SWMM动力波校核。\n"
        ";各汇水区的不透水率为径流系数ψ，不透水面无洼蓄，透水面全部下渗，故SWMM报告的径流系数约等于ψ。\n"
        ";芝加哥雨型中5分钟时段的峰值雨强大于推理公式所用的历时平均雨强，SWMM算得的峰值流量高于设计流量Q属正常。\n");
    text += QStringLiteral("[TITLE]\n;;Project Title/Notes\n");
    text += QStringLiteral("雨水管渠设计 %1 %2\n").arg(caption.city, caption.formula);
    text += QStringLiteral("P=%1年 t1=%2min；Ombrolex按推理公式设计，管径为内径，未计管壁厚度\n\n")
                .arg(FormatGeneral(design.parameters.period), FormatGeneral(design.parameters.surfaceTime));

    text += QStringLiteral("[OPTIONS]\n;;Option             Value\n");
    const std::pair<QString, QString> settings[] = {
        {QStringLiteral("FLOW_UNITS"), QStringLiteral("LPS")},
        {QStringLiteral("INFILTRATION"), QStringLiteral("HORTON")},
        {QStringLiteral("FLOW_ROUTING"), QStringLiteral("DYNWAVE")},
        {QStringLiteral("LINK_OFFSETS"), QStringLiteral("DEPTH")},
        {QStringLiteral("MIN_SLOPE"), QStringLiteral("0")},
        {QStringLiteral("ALLOW_PONDING"), QStringLiteral("NO")},
        {QStringLiteral("SKIP_STEADY_STATE"), QStringLiteral("NO")},
        {QStringLiteral("START_DATE"), DateText(start)},
        {QStringLiteral("START_TIME"), TimeText(start)},
        {QStringLiteral("REPORT_START_DATE"), DateText(start)},
        {QStringLiteral("REPORT_START_TIME"), TimeText(start)},
        {QStringLiteral("END_DATE"), DateText(end)},
        {QStringLiteral("END_TIME"), TimeText(end)},
        {QStringLiteral("DRY_DAYS"), QStringLiteral("0")},
        {QStringLiteral("REPORT_STEP"), QStringLiteral("00:01:00")},
        {QStringLiteral("WET_STEP"), QStringLiteral("00:01:00")},
        {QStringLiteral("DRY_STEP"), QStringLiteral("00:01:00")},
        {QStringLiteral("ROUTING_STEP"), QStringLiteral("0:00:05")},
        {QStringLiteral("INERTIAL_DAMPING"), QStringLiteral("PARTIAL")},
        {QStringLiteral("NORMAL_FLOW_LIMITED"), QStringLiteral("BOTH")},
        {QStringLiteral("VARIABLE_STEP"), QStringLiteral("0.75")},
        {QStringLiteral("LENGTHENING_STEP"), QStringLiteral("0")},
        {QStringLiteral("MIN_SURFAREA"), QStringLiteral("1.167")},
        {QStringLiteral("HEAD_TOLERANCE"), QStringLiteral("0.0015")},
        {QStringLiteral("MAX_TRIALS"), QStringLiteral("8")},
        {QStringLiteral("THREADS"), QStringLiteral("1")},
    };
    // Names are padded to 20 characters, left aligned, so the values line up.
    for (const auto &[name, value] : settings)
        text += QStringLiteral("%1 %2\n").arg(name, -20).arg(value);

    text += QStringLiteral("\n[EVAPORATION]\nCONSTANT             0.0\nDRY_ONLY             NO\n");


    // A segment without an own area adds no subcatchment: SWMM wants an area.
    QString subcatchments = QStringLiteral("\n[SUBCATCHMENTS]\n;;Name           Rain Gage        Outlet           "
                                           "Area     %Imperv  Width    %Slope   CurbLen\n");
    QString subareas = QStringLiteral("\n[SUBAREAS]\n;;Subcatchment   N-Imperv   N-Perv     S-Imperv   S-Perv     "
                                      "PctZero    RouteTo\n");
    QString infiltration = QStringLiteral("\n[INFILTRATION]\n;;Subcatchment   MaxRate    MinRate    Decay      "
                                          "DryTime    MaxInfil\n");
    for (const TSewerSegment &segment : segments) {
        if (segment.area <= 0)
            continue;
        const QString name = ids.of(catchmentKind, segment.id);
        // The name passed is empty, so it never equals the ID and every subcatchment gets a
        // description naming its segment.
        subcatchments += SwmmIds::description(name, QString(), QStringLiteral("管段“%1”的汇水区").arg(segment.id));
        // Runoff enters at the segment's upstream node. Area is in hectares under LPS units: width
        // is the area in m² over the overland flow length, e.g. 2 ha over 100 m gives 200 m; ψ =
        // 0.65 gives 65.00 % impervious.
        subcatchments += Line({name, gauge, ids.of(nodeKind, segment.from), Fixed(segment.area, 4),
                               Fixed(segment.runoffCoefficient * 100, 2),
                               Fixed(segment.area * 10000 / options.overlandFlowLength, 3),
                               FormatGeneral(options.catchmentSlope), QStringLiteral("0")});
        subareas += Line({name, FormatGeneral(options.imperviousRoughness), FormatGeneral(options.perviousRoughness),
                          FormatGeneral(options.imperviousStorage), FormatGeneral(options.perviousStorage),
                          FormatGeneral(options.zeroStoragePercent), QStringLiteral("OUTLET")});
        infiltration += Line({name, FormatGeneral(options.maximumInfiltration),
                              FormatGeneral(options.minimumInfiltration), FormatGeneral(options.infiltrationDecay),
                              FormatGeneral(options.dryingTime), QStringLiteral("0")});
    }
    // The three sections come from one loop, so they list the catchments in the same order.
    text += subcatchments + subareas + infiltration;

    text += QStringLiteral("\n[JUNCTIONS]\n;;Name           Elevation        MaxDepth         InitDepth        "
                           "SurDepth         Aponded\n");
    QString outfalls = QStringLiteral("\n[OUTFALLS]\n;;Name           Elevation        Type             "
                                      "Stage Data       Gated\n");
    for (const QString &node : network.nodes()) {
        const NodeLevels &levels = nodes.value(node);
        const QString name = ids.of(nodeKind, node);
        const QString description = SwmmIds::description(name, node, QStringLiteral("检查井“%1”").arg(node));
        // Outfalls are free and sit at their lowest invert; a junction's depth runs from invert to
        // ground, e.g. ground 12.300 over invert 9.750 gives 2.550.
        if (network.isOutfall(node)) {
            outfalls += description + Line({name, Fixed(levels.invert, 3), QStringLiteral("FREE"), QStringLiteral("NO")});
            continue;
        }
        text += description + Line({name, Fixed(levels.invert, 3), Fixed(levels.ground - levels.invert, 3), QStringLiteral("0"),
                      QStringLiteral("0"), QStringLiteral("0")});
    }
    text += outfalls;

    QString conduits = QStringLiteral("\n[CONDUITS]\n;;Name           From Node        To Node          "
                                      "Length     Roughness  InOffset   OutOffset  InitFlow   MaxFlow\n");
    QString sections = QStringLiteral("\n[XSECTIONS]\n;;Link           Shape        Geom1      Geom2      "
                                      "Geom3      Geom4      Barrels\n");
    for (const TSegmentDesign &row : design.segments) {
        const TSewerSegment &segment = segments[size_t(row.segment)];
        const QString name = ids.of(segmentKind, segment.id);
        conduits += SwmmIds::description(name, segment.id, QStringLiteral("管段“%1”").arg(segment.id));
        // With LINK_OFFSETS DEPTH the offsets are heights above the node's invert, both from
        // rounded levels, so the lowest pipe at each node gets 0.000.
        conduits += Line({name, ids.of(nodeKind, segment.from), ids.of(nodeKind, segment.to),
                          FormatGeneral(segment.length), FormatGeneral(row.roughness),
                          Fixed(Millimetre(row.invertFrom) - nodes.value(segment.from).invert, 3),
                          Fixed(Millimetre(row.invertTo) - nodes.value(segment.to).invert, 3), QStringLiteral("0"),
                          QStringLiteral("0")});
        // SWMM takes the diameter in m; the design keeps it in mm.
        sections += Line({name, QStringLiteral("CIRCULAR"), Fixed(row.diameter / 1000, 3), QStringLiteral("0"),
                          QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1")});
    }
    text += conduits + sections;

    text += QLatin1Char('\n') + SwmmTimeseries(storm, caption);

    text += QStringLiteral("\n[REPORT]\n;;Reporting Options\nSUBCATCHMENTS ALL\nNODES ALL\nLINKS ALL\n");

    // A plan for SWMM's map: the outfall at x = 0, each node its pipe length
    // further upstream; the pipe bringing the largest area continues its
    // row, each other pipe arriving at a node starts a row of its own.
    text += QStringLiteral("\n[COORDINATES]\n;;Node           X-Coord            Y-Coord\n");
    // Each node keeps as main inflow the incoming segment with the larger area; on equal areas the
    // one found first stays.
    QHash<QString, int> mainInflow;
    for (const TSegmentDesign &row : design.segments) {
        const QString &to = segments[size_t(row.segment)].to;
        const auto found = mainInflow.constFind(to);
        if (found == mainInflow.cend() || design.segments[size_t(*found)].area < row.area)
            mainInflow.insert(to, row.segment);
    }
    QHash<QString, std::pair<double, double>> at;
    double nextRow = 0;
    const double rowSpacing = 50;
    for (const QString &node : network.nodes()) {
        if (network.isOutfall(node)) {
            // Each outfall starts a row of its own at x = 0, rows 50 apart.
            at.insert(node, {0, nextRow});
            nextRow += rowSpacing;
        }
    }
    // Downstream first: the reverse of the design order.
    const std::vector<int> &order = network.designOrder();
    // Placing a segment's upstream node needs its downstream node placed already. E.g. outfall at
    // (0, 0): its main 80 m pipe puts its upstream node at (-80, 0); a second 40 m pipe into it
    // starts a new row at (-40, 50).
    for (auto s = order.rbegin(); s != order.rend(); ++s) {
        const TSewerSegment &segment = segments[size_t(*s)];
        const auto [x, y] = at.value(segment.to);
        double rowY = y;
        if (mainInflow.value(segment.to) != *s) {
            rowY = nextRow;
            nextRow += rowSpacing;
        }
        at.insert(segment.from, {x - segment.length, rowY});
    }
    // A node the walk never placed comes out at (0, 0).
    for (const QString &node : network.nodes()) {
        const auto [x, y] = at.value(node);
        text += Line({ids.of(nodeKind, node), Fixed(x, 3), Fixed(y, 3)});
    }
    return text;
}
