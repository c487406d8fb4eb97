// The values a publication prints beside the program's own numbers.
//
// CompareCheckValues asks the TIntensityAt for each published (P, t) and
// converts its q into the published quantity with the publication's constant
// (depth = q/167·t, i = q/167), written with as many decimals as the printed
// value; the deviation is (computed − published) / published in percent.
#pragma once

#include "DesignStormExport.h"
#include "IntensityAt.h"
#include "FormulaDatabase.h"

#include <optional>
#include <vector>

struct TCheckComparison
{
    TFormulaDatabase::CheckValue check;
    double published = 0;
    // None where no formula applies to (P, t).
    std::optional<double> computed;
    std::optional<double> deviationPercent;
    QString computedText;
};

std::vector<TCheckComparison> CompareCheckValues(const std::vector<TFormulaDatabase::CheckValue> &checks,
                                                 const TIntensityAt &intensityAt);

// "雨量H(mm)", "设计暴雨总量(mm)", "q(L/s·ha)" or "i(mm/min)".
QString CheckQuantityLabel(const QString &quantity);

// A header row, then per value: P, t, quantity, published, computed,
// deviation (%, two decimals with sign), source.
TTextRows CheckComparisonRows(const std::vector<TCheckComparison> &comparisons);
