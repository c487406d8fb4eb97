// The depth curve a design storm of return period P and total duration T is
// built on: D(τ) = i(τ)·τ in mm, i from q as the request says.
//
// Where the procedure picks formulas by t, every D(τ) comes from the one
// formula that gives q at T, so a joint between formulas never enters the
// storm as a burst or a negative block. The procedure is still asked at each
// τ: a duration no formula covers stays refused, and where the procedure's
// own formula differs from the storm's the joint nearest T is found, with
// how far apart the two formulas stand there.
#pragma once

#include "ChicagoHyetograph.h"
#include "IntensityAt.h"

#include <optional>

class TStormDepth
{
public:
    // Calculates T first, so a storm longer than the formulas reach is
    // named as the user gave it; raises OmbrolexError as depth() does.
    TStormDepth(const TIntensityAt &intensityAt, const THyetographRequest &request);

    double total() const { return m_total; }
    // D(τ); none where no formula covers τ. A calculation's error is raised
    // naming τ.
    std::optional<double> depth(double duration);
    // The formula every τ is taken from, where the procedure picks by t.
    QString formulaText() const { return m_formula ? m_formula->text : QString(); }
    // Where the procedure changed formulas below T, in words; empty when it
    // never did for the durations asked.
    QString jointNote();

private:
    std::optional<double> procedureIntensity(double duration) const;
    double formulaIntensity(double duration) const;
    double millimetres(double q, double duration) const;

    const TIntensityAt &m_intensityAt;
    THyetographRequest m_request;
    std::optional<TStormFormula> m_formula;
    double m_total = 0;
    // The longest duration asked whose procedure q is another formula's,
    // and the shortest above it that is the storm's formula's.
    std::optional<double> m_otherBelow;
    std::optional<double> m_sameAbove;
};

// "重现期P=5年、降雨历时t=0.83分钟没有对应的公式，无法推求芝加哥雨型", with τ rounded.
QString NoFormulaForStormText(const THyetographRequest &request, double duration);
