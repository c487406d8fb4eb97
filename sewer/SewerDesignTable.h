// The design as the 雨水管渠水力计算表 prints it: one row of texts per
// segment in the input order, after a header row, and a caption that names
// the city, the formula, the parameters and what the table does not model.
#pragma once

#include "DesignStormExport.h"
#include "SewerDesign.h"

// The header row, then one row per segment: q to three decimals (as the
// report), Q, capacity to two, slope in ‰ to one, velocity and levels to
// three, the remarks joined by "；".
TTextRows SewerDesignRows(const TSewerDesign &design);
// Three caption lines (table and city, parameters, what is not modelled).
TTextRows SewerDesignCaptionRows(const TSewerDesign &design, const TDesignStormCaption &caption);
// The caption lines, then SewerDesignRows.
TTextRows CaptionedSewerDesignRows(const TSewerDesign &design, const TDesignStormCaption &caption);
