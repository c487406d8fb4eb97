// A calculation context for the engine's unit tests: a formula list the test
// fills, a scratch record, a deterministic text width, and the window's
// initial inputs (k 1, F 500, ψ 0.65) with the P and t the test gives.
#pragma once

#include "CalculationContext.h"

#include <memory>

// Six pixels for a character that ASCII holds, twelve for any other, as a
// CJK font roughly measures them.
inline int FixedTextWidth(const QString &text)
{
    int width = 0;
    for (const QChar c : text)
        width += c.unicode() < 128 ? 6 : 12;
    return width;
}

// Six pixels for every character.
inline int UniformTextWidth(const QString &text)
{
    return int(text.size()) * 6;
}

struct ProcedureFixture
{
    explicit ProcedureFixture(double p = 2, double t = 10, TTextWidth textWidth = UniformTextWidth)
        : context(list, scratch, std::move(textWidth))
    {
        setInputs(p, t);
    }

    void setInputs(double p, double t, double k = 1, double f = 500, double psi = 0.65)
    {
        context.InputData.A_重现期 = p;
        context.InputData.A_降雨历时 = t;
        context.InputData.A_流量校正系数 = k;
        context.InputData.A_汇水面积 = f;
        context.InputData.A_综合径流系数 = psi;
    }

    // Appends a formula whose id is its 1-based place in the list and whose
    // title is its condition.
    TFormulaObject &add(int type, const QString &a1, const QString &c, const QString &b, const QString &n,
                        const QString &condition)
    {
        auto formula = std::make_unique<TFormulaObject>();
        formula->id = QString::number(list.count() + 1);
        formula->Formula_Type = type;
        formula->a1 = a1;
        formula->c = c;
        formula->b = b;
        formula->n = n;
        formula->A_condition = condition;
        formula->A_title = condition;
        const QString id = formula->id;
        return *list.append(id, std::move(formula));
    }

    TFormulaList list;
    TFormulaObject scratch;
    TCalculationContext context;
};
