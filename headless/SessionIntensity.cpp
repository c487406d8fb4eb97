/*
 * Wraps the session's q for one input set and formula item. Every call sets m_asked, and a call
 * with no result sets m_missing. A core error is rethrown with errorAt's text.
 */
#include "SessionIntensity.h"

#include "OmbrolexError.h"

TSessionIntensity::TSessionIntensity(TCalcSession &session, const TInputData &inputs, int selectedItem)
    : m_session(session)
    , m_inputs(inputs)
    , m_selectedItem(selectedItem)
    , m_intensityAt(IntensityFromSession(session.core(), inputs, selectedItem))
{
}

TIntensityAt TSessionIntensity::function()
{
    return m_intensityAt.through([this](double period, double duration) -> std::optional<double> {
        m_asked = true;
        std::optional<double> q;
        try {
            q = m_intensityAt(period, duration);
        } catch (const OmbrolexError &error) {
            throw OmbrolexError(errorAt(period, duration, error.message()));
        }
        if (!q)
            m_missing = true;
        return q;
    });
}

QString TSessionIntensity::errorAt(double period, double duration, const QString &message)
{
    TInputData input = m_inputs;
    input.A_重现期 = period;
    input.A_降雨历时 = duration;
    // Reruns the calculation at that P and t so errorText can name the custom file's line; if that
    // text is empty, the original message is kept.
    const QString text = m_session.errorText(m_session.core().calculate(input, m_selectedItem));
    return text.isEmpty() ? message : text;
}
