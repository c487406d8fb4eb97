/*
 * Builds the one-line trial text shown under the formula editor from a formula record and the main
 * window's inputs. Missing inputs or a blank parameter give a fixed hint before anything is
 * calculated. Otherwise the record goes through CalculateFormula, and every result is prefixed
 * with the P and t used. A failure carries the calculation's message. A q formula shows q. An i
 * formula shows i in its own unit, followed by the q it came from.
 */
#include "FormulaTrial.h"

#include "CoreSession.h"
#include "FormulaType.h"
#include "NumberFormat.h"

namespace {

QString unitOf(int code)
{
    using namespace FormulaType;
    // The mm/h test needs every bit of UnitMillimetresPerHour and comes first. Any other code with
    // a UnitMillimetresPerMinute bit reads as mm/min, and the rest as L/s·ha.
    if ((code & UnitMillimetresPerHour) == UnitMillimetresPerHour)
        return QStringLiteral("mm/h");
    if (code & UnitMillimetresPerMinute)
        return QStringLiteral("mm/min");
    return QStringLiteral("L/s·ha");
}

QString shown(double value)
{
    return FormatGeneral(RoundHalfUp(3, value));
}

} // namespace

QString FormulaTrialText(const TFormulaObject &formula, const std::optional<TInputData> &inputs)
{
    if (!inputs)
        return QStringLiteral("试算：主窗口的重现期P或降雨历时t不是有效数值。");
    // Style two keeps its second coefficient in a1c rather than c, so the blank check reads
    // whichever field that style stores.
    const bool styleTwo = formula.Formula_Type & FormulaType::StyleTwo;
    for (const QString *text : {&formula.a1, styleTwo ? &formula.a1c : &formula.c, &formula.b, &formula.n}) {
        if (text->trimmed().isEmpty())
            return QStringLiteral("试算：填好各项参数后显示计算结果。");
    }

    const QString where = QStringLiteral("试算（P=%1年，t=%2分钟）：")
                              .arg(FormatGeneral(inputs->A_重现期), FormatGeneral(inputs->A_降雨历时));
    // The third argument answers 0 for whatever text it is given.
    const TCalculationOutcome outcome = CalculateFormula(formula, *inputs, [](const QString &) { return 0; });
    // A result with no numbers counts as a failure even without a message; the text then ends at
    // "无法计算，".
    if (outcome.error || !outcome.numbers) {
        const QString message = outcome.error.value_or(QString());
        // The calculation's own refusals say so already.
        if (message.contains(QStringLiteral("无法计算")))
            return where + message;
        return where + QStringLiteral("无法计算，") + message;
    }

    const double q = outcome.numbers->q;
    const QString qText = QStringLiteral("q=%1 L/s·ha").arg(shown(q));
    if (!(formula.Formula_Type & FormulaType::QuantityI))
        return where + qText;
    // The unit conversion is a plain factor, so i is q taken back through it.
    const double i = q / FormulaType::ToLitresPerSecondHectare(1, formula.Formula_Type);
    return where + QStringLiteral("i=%1 %2，即%3").arg(shown(i), unitOf(formula.Formula_Type), qText);
}
