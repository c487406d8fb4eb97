// Where the design-storm tools get their numbers: q of the city's procedure
// or of the selected formula for a return period P and a duration t.
//
// TIntensityAt answers q in L/s·ha as the calculation computes it before the
// report rounds it, or none when no formula applies to (P, t); an error of
// the calculation leaves it as the calculation's OmbrolexError.
// IntensityFromSession builds one on the core session, so every number of a
// table or hyetograph is the number the report prints for the same inputs.
//
// Where a procedure changes formulas with t, a storm of duration T must not
// stitch the formulas together (their joint would show as a burst): it asks
// formulaAt(P, T) for the one formula that gave q at T and takes every
// duration's q from it.
#pragma once

#include "CoreSession.h"

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

// One formula answered for every duration at one P, and what it shows.
struct TStormFormula
{
    std::function<double(double duration)> intensity;
    QString text;
};

class TIntensityAt
{
public:
    using Function = std::function<std::optional<double>(double period, double duration)>;
    using FormulaFinder = std::function<std::optional<TStormFormula>(double period, double duration)>;

    TIntensityAt() = default;
    template <typename F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, TIntensityAt> && std::is_constructible_v<Function, F>)
    TIntensityAt(F function, FormulaFinder formulaAt = {})
        : m_function(std::move(function))
        , m_formulaAt(std::move(formulaAt))
    {
    }

    std::optional<double> operator()(double period, double duration) const { return m_function(period, duration); }
    explicit operator bool() const { return bool(m_function); }

    // The formula that gave q at (P, t) when the procedure picks formulas by
    // t; none where q is one relation throughout (a picked formula) or comes
    // from a table.
    std::optional<TStormFormula> formulaAt(double period, double duration) const
    {
        return m_formulaAt ? m_formulaAt(period, duration) : std::nullopt;
    }
    // Another way to the same q (one that notes what was asked), keeping
    // the formulas.
    TIntensityAt through(Function function) const { return TIntensityAt(std::move(function), m_formulaAt); }

private:
    Function m_function;
    FormulaFinder m_formulaAt;
};

// Calculates the session's loaded city with the inputs' P and t replaced;
// the other inputs, the province and city and the selected item stay as
// given. The session must outlive the returned function and keep the city.
TIntensityAt IntensityFromSession(TCoreSession &session, const TInputData &inputs, int selectedItem);
