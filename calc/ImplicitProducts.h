// A factor written against P, t, a bracket or lg/ln multiplies it, with or
// without blanks between: 12.8P, 12.8 P, P 12.8, 12.8 (P) and 0.811lgP are
// all products, as they are read in print. Two numbers side by side are not
// joined here or anywhere: the evaluator refuses "28 06".
#pragma once

#include <QString>

QString WithImplicitProducts(const QString &expression);
