// The design-storm options of ombrolex-calc: the storm intensity table, the
// Chicago hyetograph and the published check values of the loaded city,
// written for scripts from the numbers the window's design-storm tools show.
//
// Everything goes out as CSV (RFC 4180 cells, lines ending CR LF like the
// tool's other output, UTF-8 without the byte-order mark that the window's
// CSV files carry for Excel) or, for --format swmm, as SWMM's [TIMESERIES]
// section with the same line ends. A failure raises TCalcFailure: a request
// the hyetograph refuses is a wrong input, a table or storm with no formula
// at all is "没有对应的公式", a formula that fails is a calculation error.
#pragma once

#include "CalcRequest.h"
#include "CalcSession.h"

class QTextStream;

// The session has loaded the request's city; inputs are the read inputs
// with the province and city set.
void WriteIntensityTable(TCalcSession &session, const TCalcRequest &request, const TInputData &inputs,
                         QTextStream &out);
void WriteHyetograph(TCalcSession &session, const TCalcRequest &request, const TInputData &inputs,
                     QTextStream &out);
void WriteCheckComparison(TCalcSession &session, const TCalcRequest &request, const TInputData &inputs,
                          QTextStream &out);
