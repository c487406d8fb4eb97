/*
 * Formats a finished TSewerDesign as rows of text, with no calculation here. SewerDesignRows gives
 * a fixed header row, then one row per entry of design.segments, taking id, nodes, length and
 * ground from the network's segment and the rest from the design row. SewerDesignCaptionRows
 * builds three lines from the parameters and the storm caption, and CaptionedSewerDesignRows puts
 * those lines before the table.
 */
#include "SewerDesignTable.h"

#include "NumberFormat.h"

#include <cmath>

namespace {

// A level the design does not give stays empty.
QString Fixed(double value, int decimals)
{
    // Segments without levels carry NaN, so their level and depth cells print empty; infinities
    // print empty too.
    if (!std::isfinite(value))
        return {};
    // The magnitude is rounded and the sign restored afterwards, so a negative value rounds by the
    // same rule as its positive mirror.
    return QString::number(std::copysign(RoundHalfUp(decimals, std::fabs(value)), value), 'f', decimals);
}

} // namespace

TTextRows SewerDesignRows(const TSewerDesign &design)
{
    // The header's column order must match the cells appended for each row below.
    TTextRows rows{{QStringLiteral("管段"), QStringLiteral("起点"), QStringLiteral("终点"), QStringLiteral("管长(m)"),
                    QStringLiteral("汇水面积(hm2)"), QStringLiteral("径流系数"),
                    QStringLiteral("管内流行时间累计(min)"), QStringLiteral("本段流行时间(min)"),
                    QStringLiteral("降雨历时(min)"), QStringLiteral("暴雨强度(L/s·hm2)"),
                    QStringLiteral("设计流量(L/s)"), QStringLiteral("管径(mm)"), QStringLiteral("坡度(‰)"),
                    QStringLiteral("流速(m/s)"), QStringLiteral("输水能力(L/s)"), QStringLiteral("起点地面标高(m)"),
                    QStringLiteral("终点地面标高(m)"), QStringLiteral("起点管内底标高(m)"),
                    QStringLiteral("终点管内底标高(m)"), QStringLiteral("起点埋深(m)"), QStringLiteral("终点埋深(m)"),
                    QStringLiteral("备注")}};
    for (const TSegmentDesign &row : design.segments) {
        // row.segment indexes the network's input-order list, which ties each design row to its
        // own segment.
        const TSewerSegment &segment = design.network.segments()[size_t(row.segment)];
        // The slope is stored in m/m and printed in ‰ by multiplying by 1000, so 0.0035 prints as
        // "3.5". Length and diameter use FormatGeneral rather than fixed decimals.
        rows.append({segment.id, segment.from, segment.to, FormatGeneral(segment.length), Fixed(row.area, 3),
                     Fixed(row.runoffCoefficient, 3), Fixed(row.upstreamTime, 3), Fixed(row.flowTime, 3),
                     Fixed(row.duration, 3), Fixed(row.intensity, 3), Fixed(row.flow, 2),
                     FormatGeneral(row.diameter), Fixed(row.slope * 1000, 1), Fixed(row.velocity, 3),
                     Fixed(row.capacity, 2), Fixed(segment.groundFrom, 3), Fixed(segment.groundTo, 3),
                     Fixed(row.invertFrom, 3), Fixed(row.invertTo, 3), Fixed(row.depthFrom, 3),
                     Fixed(row.depthTo, 3), row.remarks.join(QStringLiteral("；"))});
    }
    return rows;
}

TTextRows SewerDesignCaptionRows(const TSewerDesign &design, const TDesignStormCaption &caption)
{
    const TSewerDesignParameters &p = design.parameters;
    const auto g = [](double value) { return FormatGeneral(value); };
    // The maximum depth joins this line only when one is set.
    QString parameters = QStringLiteral("P=%1年 t1=%2min K=%3 n=%4(混凝土)/%5(塑料) 最小流速%6m/s 最大流速%7m/s "
                                        "最小覆土%8m 最小管径%9mm")
                             .arg(g(p.period), g(p.surfaceTime), g(p.flowCorrection), g(p.concreteRoughness),
                                  g(p.plasticRoughness), g(p.minimumVelocity), g(p.maximumVelocity),
                                  g(p.minimumCover), g(p.minimumDiameter));
    if (p.maximumDepth)
        parameters += QStringLiteral(" 最大埋深%1m").arg(g(*p.maximumDepth));
    // The three lines are the title with the city and formula, the parameters, and the note on the
    // formula and what is assumed.
    return {{QStringLiteral("雨水管渠水力计算表"), caption.city, caption.formula},
            {QStringLiteral("参数"), parameters},
            {QStringLiteral("说明"), QStringLiteral("Q=K·ψ·q·F（F以hm2计）；满流曼宁公式；管径为内径，未计管壁厚度；"
                                                  "埋深为地面至管内底；管顶平接")}};
}

TTextRows CaptionedSewerDesignRows(const TSewerDesign &design, const TDesignStormCaption &caption)
{
    // Caption lines come first, then the header row and the segment rows.
    TTextRows rows = SewerDesignCaptionRows(design, caption);
    rows.append(SewerDesignRows(design));
    return rows;
}
