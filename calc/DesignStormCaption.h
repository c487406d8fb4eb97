// What a design storm is of, as its exports and windows name it: the place
// (province and city-list entry) and the formula's box text and display
// text, or the procedure that chooses by P and t; and how i is taken from q
// for it. The core session makes it.
#pragma once

#include "IntensityUnit.h"

#include <QString>

struct TDesignStormCaption
{
    QString city;
    QString formula;
    // How the tables take i from q: by the formula's own 0.006 where it is
    // published as i.
    TIntensityConversion conversion = TIntensityConversion::QuotientBy167;
};
