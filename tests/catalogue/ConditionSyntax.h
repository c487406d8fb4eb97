// The syntax of a catalogue condition, as the condition matcher reads it.
//
// A condition is items joined by "|"; an item is a letter P or T (either
// case), an operator =, >, ≥ (U+2265), <, ≤ (U+2264) and a plain decimal
// number from the third character on. A malformed item would stop every
// calculation of its city with a conversion error, so the catalogue must hold
// none. Cities whose procedure reads the return period from the condition
// (interpolation, return-period list) need exactly "P=" and a number.
#pragma once

#include <QString>
#include <QStringList>

class ConditionSyntax
{
public:
    static QStringList problems(const QString &condition, int calcType);
};
