// The editor's three type boxes and the form code they make.
//
// The unit box (q in L/s·ha, i in mm/min, i in mm/h), the style box ("样式一",
// "样式二") and the logarithm box ("lg", "ln") each add one value; the sum is
// Formula_Type. Read back, each box takes the item of the first rule its bits
// match and keeps its current item when none does.
#pragma once

struct TFormulaTypeItems
{
    int unit = 0;
    int style = 0;
    int logarithm = 0;

    bool operator==(const TFormulaTypeItems &) const = default;
};

int FormulaTypeCode(const TFormulaTypeItems &items);
TFormulaTypeItems FormulaTypeItems(int code, const TFormulaTypeItems &current);
