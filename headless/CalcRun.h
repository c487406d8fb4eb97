// One run of ombrolex-calc: the catalogue and the custom formula file opened
// as the main window opens them, then a list or a calculation.
//
// The run drives the core session the window drives: it lists provinces and
// cities, loads the city and calculates. It prints the report unchanged, so
// it is the memo's text for the same city and inputs; the design-storm
// options print the window's tables. The temporary catalogue is deleted
// before anything is written and before the run returns, whatever happened.
#pragma once

#include "CalcExit.h"
#include "CalcRequest.h"

#include <QString>

class QTextStream;

// Writes the result to out and any message to err; returns the exit code.
// The request's customFile, when empty, stands for defaultCustomFile.
int RunCalc(const TCalcRequest &request, const QString &catalogueResource, const QString &defaultCustomFile,
            QTextStream &out, QTextStream &err);
