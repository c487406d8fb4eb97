// ombrolex-calc --sewer: the storm sewer design of a network file on the
// loaded city's q, written as the 雨水管渠水力计算表 (CSV: three caption
// lines, the header row, one row per segment in the file's order) or, with
// --format swmm, as a SWMM 5 input file with the city's Chicago storm;
// --output writes the table to a file (.xlsx a workbook, .csv as the window).
//
// A file that cannot be read or a network that is refused ends the run as a
// wrong input (2), a segment whose t no formula covers as "no formula" (3)
// naming it, an error of a formula as a calculation error (1). A segment
// beyond the diameter series ends it with 4 after the table (which marks it
// and has no levels there and downstream), and with no SWMM file.
#pragma once

#include "CalcRequest.h"
#include "CalcSession.h"

class QTextStream;

// The session has the request's city loaded; inputs are the read inputs with
// the province and city set (P and k of the design). Warnings and the
// reason for exit code 4 go to err; returns the exit code.
int WriteSewerDesign(TCalcSession &session, const TCalcRequest &request, const TInputData &inputs,
                     QTextStream &out, QTextStream &err);
