/*
 * Adapts the core session to TIntensityAt. Each (P, t) query copies the inputs with P and t
 * replaced and runs the session's calculation for the selected item. A calculation error becomes
 * an OmbrolexError and a missing result becomes none. On routes that pick formulas by duration, a
 * second query hands back the formula used, as a function of t alone.
 */
#include "IntensityAt.h"

#include "OmbrolexError.h"

namespace {

TInputData InputsAt(TInputData inputs, double period, double duration)
{
    inputs.A_重现期 = period;
    inputs.A_降雨历时 = duration;
    return inputs;
}

bool PicksByDuration(TCalculationRoute route)
{
    switch (route) {
    case TCalculationRoute::Conditions:
    case TCalculationRoute::IntervalParameters:
    case TCalculationRoute::Interpolation:
    case TCalculationRoute::Extrapolation:
    case TCalculationRoute::TableFallback:
        return true;
    default:
        return false;
    }
}

} // namespace

TIntensityAt IntensityFromSession(TCoreSession &session, const TInputData &inputs, int selectedItem)
{
    // Holds the session by reference; the inputs and the item are copies taken now, so later
    // changes to the caller's inputs are not seen.
    const auto intensity = [&session, inputs, selectedItem](double period, double duration) -> std::optional<double> {
        const TCalculationOutcome outcome = session.calculate(InputsAt(inputs, period, duration), selectedItem);
        if (outcome.error)
            throw OmbrolexError(*outcome.error);
        if (!outcome.numbers)
            return std::nullopt;
        return outcome.numbers->q;
    };
    const auto formulaAt = [&session, inputs, selectedItem](double period,
                                                            double duration) -> std::optional<TStormFormula> {
        const TCalculationOutcome outcome = session.calculate(InputsAt(inputs, period, duration), selectedItem);
        // Any failure here, or a route outside PicksByDuration, gives none rather than an error.
        if (outcome.error || !outcome.numbers || !outcome.formula || !PicksByDuration(outcome.route))
            return std::nullopt;
        const TFormulaObject formula = *outcome.formula;
        const TTextWidth textWidth = session.textWidth();
        // Captures copies of the formula, inputs, period and text width, not the session, and
        // recalculates that one formula at each t with P fixed.
        return TStormFormula{[formula, inputs, period, textWidth](double t) {
                                 const TCalculationOutcome alone =
                                     CalculateFormula(formula, InputsAt(inputs, period, t), textWidth);
                                 if (alone.error)
                                     throw OmbrolexError(*alone.error);
                                 if (!alone.numbers)
                                     throw OmbrolexError(QStringLiteral("公式%1没有算出q").arg(formula.A_显示公式));
                                 return alone.numbers->q;
                             },
                             formula.A_显示公式};
    };
    return TIntensityAt(intensity, formulaAt);
}
