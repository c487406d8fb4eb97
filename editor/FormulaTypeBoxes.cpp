/*
 * Converts between the editor's three type-box indices and a Formula_Type code. Each index picks a
 * constant from its own table, and the three are added to make the code. Reading a code back tests
 * bit patterns per box in a fixed order. A box whose patterns are all absent keeps the item it had
 * in current.
 */
#include "FormulaTypeBoxes.h"

#include "FormulaType.h"

#include <array>

namespace {

// What each item adds: q carries its quantity bit with the unit, i its own.
constexpr std::array<int, 3> UnitValues{FormulaType::QuantityQ | FormulaType::UnitLitresPerSecondHectare,
                                        FormulaType::QuantityI | FormulaType::UnitMillimetresPerMinute,
                                        FormulaType::QuantityI | FormulaType::UnitMillimetresPerHour};
constexpr std::array<int, 2> StyleValues{FormulaType::StyleOne, FormulaType::StyleTwo};
constexpr std::array<int, 2> LogarithmValues{FormulaType::LogarithmLg, FormulaType::LogarithmLn};

// Every bit of bits must be set; one missing bit fails the test.
bool has(int code, int bits)
{
    return (code & bits) == bits;
}

} // namespace

int FormulaTypeCode(const TFormulaTypeItems &items)
{
    // at() throws std::out_of_range for an index outside its table, such as -1 from a combo box
    // with nothing selected.
    return UnitValues.at(items.unit) + StyleValues.at(items.style) + LogarithmValues.at(items.logarithm);
}

TFormulaTypeItems FormulaTypeItems(int code, const TFormulaTypeItems &current)
{
    using namespace FormulaType;
    TFormulaTypeItems items = current;
    if (has(code, StyleOne))
        items.style = 0;
    else if (has(code, StyleTwo))
        items.style = 1;

    // The first full match wins, in the order mm/h, mm/min, q; a code matching none leaves
    // current.unit as it was.
    if (has(code, QuantityI | UnitMillimetresPerHour))
        items.unit = 2;
    else if (has(code, QuantityI | UnitMillimetresPerMinute))
        items.unit = 1;
    else if (has(code, QuantityQ | UnitLitresPerSecondHectare))
        items.unit = 0;

    if (has(code, LogarithmLg))
        items.logarithm = 0;
    else if (has(code, LogarithmLn))
        items.logarithm = 1;
    return items;
}
