/*
 * Checks the design parameters one at a time in a fixed order and throws OmbrolexError at the
 * first one out of range, naming it with its formatted value. Nothing is returned or changed, so a
 * caller runs it before designing and lets the exception carry the message.
 */
#include "SewerDesignParameters.h"

#include "NumberFormat.h"
#include "OmbrolexError.h"

#include <cmath>

namespace {

void RequirePositive(double value, const QString &name)
{
    // The negated comparison also catches NaN, because NaN > 0 is false. std::isfinite rejects
    // +infinity, so zero, negatives, NaN and infinity all fail.
    if (!(value > 0) || !std::isfinite(value))
        throw OmbrolexError(QStringLiteral("%1应为正数：%2").arg(name, FormatGeneral(value)));
}

} // namespace

void CheckSewerDesignParameters(const TSewerDesignParameters &p)
{
    RequirePositive(p.period, QStringLiteral("重现期P"));
    RequirePositive(p.flowCorrection, QStringLiteral("流量校正系数K"));
    RequirePositive(p.surfaceTime, QStringLiteral("地面集水时间t1"));
    RequirePositive(p.concreteRoughness, QStringLiteral("混凝土管的粗糙系数n"));
    RequirePositive(p.plasticRoughness, QStringLiteral("塑料管的粗糙系数n"));
    RequirePositive(p.minimumVelocity, QStringLiteral("最小设计流速"));
    RequirePositive(p.maximumVelocity, QStringLiteral("最大设计流速"));
    // Equal velocities are refused as well, since the maximum must be strictly greater.
    if (p.maximumVelocity <= p.minimumVelocity)
        throw OmbrolexError(QStringLiteral("最大设计流速%1m/s应大于最小设计流速%2m/s。")
                                .arg(FormatGeneral(p.maximumVelocity), FormatGeneral(p.minimumVelocity)));
    // Zero cover is allowed, while NaN fails through the negated comparison.
    if (!(p.minimumCover >= 0) || !std::isfinite(p.minimumCover))
        throw OmbrolexError(QStringLiteral("最小覆土厚度不能为负：%1").arg(FormatGeneral(p.minimumCover)));
    RequirePositive(p.minimumDiameter, QStringLiteral("最小管径"));
    // A minimum slope of exactly zero is accepted here.
    if (!(p.minimumSlope >= 0) || !(p.plasticMinimumSlope >= 0))
        throw OmbrolexError(QStringLiteral("最小坡度不能为负。"));
    // The maximum depth is checked only when one is set.
    if (p.maximumDepth)
        RequirePositive(*p.maximumDepth, QStringLiteral("最大埋深"));
    if (p.diameters.isEmpty())
        throw OmbrolexError(QStringLiteral("管径系列是空的。"));
    // Each diameter must be positive and strictly greater than the one before it. A repeat such as
    // 300 followed by 300 is refused, and the message names both values.
    for (qsizetype i = 0; i < p.diameters.size(); ++i) {
        RequirePositive(p.diameters[i], QStringLiteral("管径系列中的管径"));
        if (i > 0 && p.diameters[i] <= p.diameters[i - 1])
            throw OmbrolexError(QStringLiteral("管径系列应从小到大排列：%1在%2之后。")
                                    .arg(FormatGeneral(p.diameters[i]), FormatGeneral(p.diameters[i - 1])));
    }
}
