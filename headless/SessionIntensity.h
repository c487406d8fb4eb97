// q as the window's design-storm tools get it, for the tool's tables, storms
// and sewer designs, and what happened on the way: whether anything was
// asked at all (a request is checked first) and whether a (P, t) had no
// formula. An error names the custom file's line of a user's formula, as
// the calculation's own report does.
#pragma once

#include "CalcSession.h"
#include "IntensityAt.h"

class TSessionIntensity
{
public:
    TSessionIntensity(TCalcSession &session, const TInputData &inputs, int selectedItem);

    TIntensityAt function();
    bool asked() const { return m_asked; }
    bool missing() const { return m_missing; }

private:
    // The failed calculation again, for the formula it used.
    QString errorAt(double period, double duration, const QString &message);

    TCalcSession &m_session;
    TInputData m_inputs;
    int m_selectedItem;
    TIntensityAt m_intensityAt;
    bool m_asked = false;
    bool m_missing = false;
};
