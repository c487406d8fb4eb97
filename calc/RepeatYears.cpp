/*
 * Turns each formula's condition, minus its first two characters, into a short general number, in
 * list order.
 */
#include "RepeatYears.h"

#include "NumberFormat.h"
#include "FormulaList.h"

QStringList RepeatYears(const TFormulaList &list)
{
    QStringList years;
    for (int i = 0; i < list.count(); ++i)
        years.append(FormatShortGeneral(StrToFloat(list.at(i)->A_condition.mid(2))));
    return years;
}
