// What a design storm is of, as its exports and windows name it: the place
// (province and city-list entry) and the formula's box text and display
// text, or the procedure that chooses by P and t. The core session makes it.
#pragma once

#include <QString>

struct TDesignStormCaption
{
    QString city;
    QString formula;
};
