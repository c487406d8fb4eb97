#include "calc/IntensityAt.h"

#include "calc/NumberFormat.h"
#include "calc/Recalculation.h"

#include <QRegularExpression>

TIntensityAt IntensityFromRecalculation(TCalculationContext &context, int selectedItem)
{
    return [&context, selectedItem](double period, double duration) -> std::optional<double> {
        context.InputData.A_重现期 = period;
        context.InputData.A_降雨历时 = duration;
        // The report holds q rounded to three decimals; a calculation that
        // hands back its unrounded q replaces this one place.
        return ReportedIntensity(Recalculate(context, selectedItem).report);
    };
}

std::optional<double> ReportedIntensity(const QString &report)
{
    static const QRegularExpression line(QStringLiteral("^      暴雨强度q = (\\S+)\\(L/S\\.ha\\)\r$"),
                                         QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(report);
    if (!match.hasMatch())
        return std::nullopt;
    return TryStrToFloat(match.capturedView(1));
}
