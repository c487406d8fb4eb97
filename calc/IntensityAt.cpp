#include "IntensityAt.h"

#include "OmbrolexError.h"

TIntensityAt IntensityFromSession(TCoreSession &session, const TInputData &inputs, int selectedItem)
{
    return [&session, inputs, selectedItem](double period, double duration) -> std::optional<double> {
        TInputData input = inputs;
        input.A_重现期 = period;
        input.A_降雨历时 = duration;
        const TCalculationOutcome outcome = session.calculate(input, selectedItem);
        if (outcome.error)
            throw OmbrolexError(*outcome.error);
        if (!outcome.numbers)
            return std::nullopt;
        return outcome.numbers->q;
    };
}
