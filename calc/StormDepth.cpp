/*
 * Builds a design storm's depth curve from an intensity procedure and one formula. The constructor
 * asks the procedure for q at the total duration T, takes the formula for P and T, and keeps it
 * only if it reproduces that q. depth() then asks the procedure at each τ, so an uncovered τ is
 * still refused, but takes D from the kept formula; it records where the procedure's own answer
 * disagrees. jointNote() reads those marks, so it belongs after the depth() calls. Errors from
 * either source are raised again with τ prefixed.
 */
#include "StormDepth.h"

#include "IntensityUnit.h"
#include "NumberFormat.h"
#include "OmbrolexError.h"

#include <cmath>

namespace {

// Relative tolerance of 1e-9 of the larger magnitude: 100 and 100.00000005 differ by 5e-8 ≤ 1e-7,
// so they count as the same; two zeros are the same.
bool SameIntensity(double a, double b)
{
    return std::fabs(a - b) <= 1e-9 * std::max(std::fabs(a), std::fabs(b));
}

// For example, 0.8349 at two decimals gives 0.83.
QString Rounded(double value, int decimals)
{
    return FormatGeneral(RoundHalfUp(decimals, value));
}

} // namespace

QString NoFormulaForStormText(const THyetographRequest &request, double duration)
{
    return QStringLiteral("重现期P=%1年、降雨历时t=%2分钟没有对应的公式，无法推求%3")
        .arg(FormatGeneral(request.period), Rounded(duration, 2), HyetographPatternName(request.pattern));
}

TStormDepth::TStormDepth(const TIntensityAt &intensityAt, const THyetographRequest &request)
    : m_intensityAt(intensityAt)
    , m_request(request)
{
    // T is asked before anything else, so a storm no formula reaches is refused naming T as the
    // user gave it.
    const std::optional<double> atTotal = procedureIntensity(request.duration);
    if (!atTotal)
        throw OmbrolexError(NoFormulaForStormText(request, request.duration));
    m_formula = intensityAt.formulaAt(request.period, request.duration);
    // A formula that does not give the procedure's own q at T is not the
    // one that holds there; keep to the procedure then.
    if (m_formula && !SameIntensity(formulaIntensity(request.duration), *atTotal))
        m_formula.reset();
    // The total comes from the procedure's q at T; a kept formula agrees with it within tolerance.
    m_total = millimetres(*atTotal, request.duration);
}

std::optional<double> TStormDepth::procedureIntensity(double duration) const
{
    try {
        return m_intensityAt(m_request.period, duration);
    } catch (const OmbrolexError &error) {
        // Only the message changes: τ is put in front of the original text.
        throw OmbrolexError(QStringLiteral("降雨历时t=%1分钟：%2").arg(FormatGeneral(duration), error.message()));
    }
}

double TStormDepth::formulaIntensity(double duration) const
{
    try {
        return m_formula->intensity(duration);
    } catch (const OmbrolexError &error) {
        throw OmbrolexError(QStringLiteral("降雨历时t=%1分钟：%2").arg(FormatGeneral(duration), error.message()));
    }
}

double TStormDepth::millimetres(double q, double duration) const
{
    return ConvertIntensity(q, duration, TIntensityUnit::DepthMillimetres, m_request.conversion);
}

std::optional<double> TStormDepth::depth(double duration)
{
    // Asked even with a kept formula, so a τ without any formula returns none.
    const std::optional<double> q = procedureIntensity(duration);
    if (!q)
        return std::nullopt;
    if (!m_formula)
        return millimetres(*q, duration);
    const double own = formulaIntensity(duration);
    // A disagreeing τ lies beyond a joint; the longest such τ is kept.
    if (!SameIntensity(own, *q)) {
        if (!m_otherBelow || duration > *m_otherBelow)
            m_otherBelow = duration;
    } else if (duration < m_request.duration && (!m_sameAbove || duration < *m_sameAbove)) {
        m_sameAbove = duration;
    }
    // D uses the storm formula's q, not the procedure's, so every block comes from one formula.
    return millimetres(own, duration);
}

QString TStormDepth::jointNote()
{
    if (!m_formula || !m_otherBelow)
        return {};
    // Narrow the joint down between the durations asked: the procedure's
    // conditions put it at a few hundredths of a minute.
    double low = *m_otherBelow;
    // The joint lies between the longest disagreeing τ and T, or a shorter agreeing τ above it.
    double high = m_request.duration;
    if (m_sameAbove && *m_sameAbove > low)
        high = std::min(high, *m_sameAbove);
    // Bisection stops at 0.005 min: from 5 to 10 min that takes ten halvings (5/1024 ≈ 0.0049).
    while (high - low > 0.005) {
        const double middle = (low + high) / 2;
        const std::optional<double> q = procedureIntensity(middle);
        // An agreeing midpoint becomes the upper end; none or another formula's q moves the lower
        // end up.
        if (q && SameIntensity(*q, formulaIntensity(middle)))
            high = middle;
        else
            low = middle;
    }
    // Both formulas at the joint as printed, where the procedure's own
    // answer there is still the other formula's; else just below it.
    const double joint = RoundHalfUp(1, high);
    const double own = formulaIntensity(joint);
    std::optional<double> other = procedureIntensity(joint);
    // The rounded joint may fall on the storm formula's side; low always disagreed when recorded.
    if (!other || SameIntensity(*other, own))
        other = procedureIntensity(low);
    const QString at = FormatGeneral(joint);
    if (!other) {
        return QStringLiteral("本雨型全程按t=%1分钟适用的公式推求；t=%2分钟以下原无公式")
            .arg(FormatGeneral(m_request.duration), at);
    }
    // The gap is a percentage of the storm formula's q: 101 against 100 gives 1%, and anything
    // under 0.1% counts as joined.
    const double apart = std::fabs(*other - own) / own * 100;
    const QString head = QStringLiteral("本雨型全程按t=%1分钟适用的公式推求；本市公式在t=%2分钟处换用另一公式，")
                             .arg(FormatGeneral(m_request.duration), at);
    if (apart < 0.1)
        return head + QStringLiteral("两式在此衔接");
    return head + QStringLiteral("两式在此不衔接（q=%1与%2L/s·ha，相差%3%），分段相接会在雨型中造成虚假的雨峰")
                      .arg(QString::number(RoundHalfUp(3, *other), 'f', 3), QString::number(RoundHalfUp(3, own), 'f', 3),
                           QString::number(RoundHalfUp(1, apart), 'f', 1));
}
