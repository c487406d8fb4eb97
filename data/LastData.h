// The last-used selection and inputs as options.ini keeps them between runs:
// section LASTDATA with the province, the city, the formula number and the
// five input texts, section OPTIONS with the area-picture switch and the
// folder pictures were last saved to, section WINDOW with the window's place
// and size (files without the last two read as before).
//
// The whole state is read in one reading and written in one write, so two
// programs closing at the same moment leave the file with the complete state
// of one of them. A session that could not restore the state compares what
// it would save with what it showed when start-up ended (the baseline) and
// writes only the parts the user has changed since; the rest of the file,
// the user's saved state, stays as it was.
#pragma once

#include <QRect>
#include <QString>

#include <optional>

#include <array>

struct TLastData
{
    // 重现期, 降雨历时, 流量校正系数, 汇水面积, 综合径流系数: the keys of the
    // five input boxes, in the order they are written.
    static const std::array<QString, 5> InputKeys;

    QString province;
    QString city;
    int formulaIndex = -1; // -1: no formula selected
    std::array<QString, 5> inputs;
    bool showAreaDefine = true;
    QString pictureFolder;
    // The frame's top-left corner and the client area's size; none when
    // never saved. Of a maximised window its normal place, to go back to.
    std::optional<QRect> window;
    bool maximized = false;

    bool operator==(const TLastData &) const = default;

    // A missing file or key reads as the default: empty texts, formula 0,
    // the area pictures on.
    static TLastData read(const QString &path);
    // Without a baseline every key is written. With one, only the parts that
    // differ from it - the selection (province, city and formula together),
    // each input, the switch - and nothing at all, not even a new file, when
    // none does. Returns whether the file was written.
    bool write(const QString &path, const TLastData *baseline = nullptr) const;
};
