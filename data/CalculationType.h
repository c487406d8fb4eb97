// How a city's intensity is calculated: the autocity table's calc_type.
#pragma once

enum class TCalculationType {
    // No autocity row: the formula the user picks.
    Plain = 0,
    Interpolation = 1,
    Conditions = 2,
    TableLookup = 3,
    // Conditions too, and the return periods are picked from a list.
    ConditionsWithPeriodList = 4,
};
