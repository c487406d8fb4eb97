// The return-period list of a city that picks P from a list.
#pragma once

#include <QStringList>

class TFormulaList;

// Each formula's condition without its first two characters ("P="), as a
// number in the shortest general format ("2", "0.5", "5E-5"); raises
// OmbrolexError when one is not a number.
QStringList RepeatYears(const TFormulaList &list);
