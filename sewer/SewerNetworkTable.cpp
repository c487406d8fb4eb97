/*
 * Reads the rows a user is typing into as much of a network as holds together. Each non-blank row
 * is first read into a segment on its own; a row with cell problems is left out, with its first
 * message as its remark. Then a loop repeats: it cuts every row fed from a node a left-out row
 * drains to, gathers the rows still kept, and tries to build the network from them. When the build
 * refuses a segment, that row is left out too and the loop runs again, so each round drops at
 * least one row until a build succeeds or no row is left.
 */
#include "SewerNetworkTable.h"

#include "SewerNetworkFile.h"

#include <QSet>

namespace {

bool IsBlank(const QStringList &cells)
{
    for (const QString &cell : cells) {
        if (!cell.trimmed().isEmpty())
            return false;
    }
    return true;
}

// The cell at the field's position, trimmed; a row shorter than that gives "" instead of reading
// past its end.
QString NodeCell(const QStringList &cells, TSewerField field)
{
    const qsizetype at = qsizetype(field);
    return at < cells.size() ? cells[at].trimmed() : QString();
}

} // namespace

TSewerTableReading ReadSewerNetworkTable(const TTextRows &rows)
{
    const int count = int(rows.size());
    TSewerTableReading reading;
    reading.segmentOfRow.assign(size_t(count), -1);
    for (int r = 0; r < count; ++r)
        reading.rowRemarks.append(QString());

    std::vector<std::optional<TSewerSegment>> segments(static_cast<size_t>(count));
    std::vector<bool> leftOut(size_t(count), false);
    for (int r = 0; r < count; ++r) {
        if (IsBlank(rows[r]))
            continue;
        std::vector<TSewerCellProblem> problems;
        segments[size_t(r)] = ReadSewerSegmentCells(rows[r], r + 1, problems);
        for (const TSewerCellProblem &problem : problems)
            reading.problems.push_back({r, problem.field, problem.message});
        if (!problems.empty()) {
            leftOut[size_t(r)] = true;
            // Every problem goes into reading.problems, but only the first one becomes the row's
            // remark.
            reading.rowRemarks[r] = problems.front().message;
        }
    }

    for (;;) {
        // What flows out of a row left out reaches every row below it.
        QHash<QString, QString> cutNodes;
        // Rebuilt each round from the typed To cells, not from parsed segments, so a row that did
        // not read still cuts what lies below its downstream node; two left-out rows ending at one
        // node keep the later row's message.
        for (int r = 0; r < count; ++r) {
            const QString to = NodeCell(rows[r], TSewerField::To);
            if (leftOut[size_t(r)] && !to.isEmpty())
                cutNodes.insert(to, QStringLiteral("上游管段%1有误，本段未计算").arg(NodeCell(rows[r], TSewerField::Id)));
        }
        // Passes repeat until one changes nothing, because a row may sit above its upstream row in
        // the table: with A cut, row 0 (B→C) and row 1 (A→B), the first pass cuts only row 1 and
        // adds B, the second then cuts row 0.
        for (bool spread = true; spread;) {
            spread = false;
            for (int r = 0; r < count; ++r) {
                const std::optional<TSewerSegment> &segment = segments[size_t(r)];
                if (!segment || leftOut[size_t(r)] || !cutNodes.contains(segment->from))
                    continue;
                leftOut[size_t(r)] = true;
                reading.rowRemarks[r] = cutNodes.value(segment->from);
                if (!segment->to.isEmpty())
                    cutNodes.insert(segment->to, QStringLiteral("上游管段%1未计算，本段也未计算").arg(segment->id));
                spread = true;
            }
        }

        std::vector<TSewerSegment> kept;
        std::vector<int> rowOfSegment;
        for (int r = 0; r < count; ++r) {
            if (segments[size_t(r)] && !leftOut[size_t(r)]) {
                kept.push_back(*segments[size_t(r)]);
                rowOfSegment.push_back(r);
            }
        }
        // With nothing kept, network stays empty and every segmentOfRow entry stays -1.
        if (kept.empty())
            return reading;
        try {
            // Kept segments go in table order, so s is both the position in kept and the row's
            // index into network->segments(); the map is filled only after the build succeeds.
            reading.network.emplace(std::move(kept));
            for (size_t s = 0; s < rowOfSegment.size(); ++s)
                reading.segmentOfRow[size_t(rowOfSegment[s])] = int(s);
            return reading;
        } catch (const TSewerNetworkError &error) {
            // Every refusal names a segment once the list is not empty.
            const int r = rowOfSegment[size_t(error.segment())];
            reading.problems.push_back({r, error.field(), error.message()});
            reading.rowRemarks[r] = error.message();
            leftOut[size_t(r)] = true;
        }
    }
}
