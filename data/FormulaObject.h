// The formula records every other layer works on.
//
// TFormulaObject holds one storm intensity formula, whatever its origin: a
// catalogue row, a line of the user's custom file or a formula derived while
// calculating (interpolated, or with evaluated interval variables). The
// coefficients stay text: they are shown back exactly as stored and may hold
// expressions in P and t. TInputData holds the selected province and city and
// the five numbers the user typed.
#pragma once

#include <QString>

struct TFormulaObject
{
    QString id;
    QString a1;
    QString c;
    QString a1c;
    QString b;
    QString n;
    int Formula_Type = 0;
    QString A_Area;
    QString A_source;
    QString A_title;
    QString A_condition;
    QString A_显示公式;
    QString A_计算公式;
};

// What defines a formula (form code, coefficients, descriptive texts) copied
// into a derived one; the id and the composed texts are the target's own.
inline void CopyFormulaDefinition(const TFormulaObject &source, TFormulaObject &target)
{
    target.Formula_Type = source.Formula_Type;
    target.a1 = source.a1;
    target.c = source.c;
    target.a1c = source.a1c;
    target.b = source.b;
    target.n = source.n;
    target.A_title = source.A_title;
    target.A_source = source.A_source;
    target.A_Area = source.A_Area;
    target.A_condition = source.A_condition;
}

struct TInputData
{
    QString Province;
    QString City;
    double A_重现期 = 0;
    double A_降雨历时 = 0;
    double A_流量校正系数 = 0;
    double A_汇水面积 = 0;
    double A_综合径流系数 = 0;
};

// P and t with the flow's three factors at one: enough for q of a formula.
inline TInputData IntensityInputs(double period, double duration)
{
    TInputData numbers;
    numbers.A_重现期 = period;
    numbers.A_降雨历时 = duration;
    numbers.A_流量校正系数 = 1;
    numbers.A_汇水面积 = 1;
    numbers.A_综合径流系数 = 1;
    return numbers;
}
