/*
 * Turns a fitted total formula into a user formula record: q form with lg, and coefficients stored
 * as six-significant-digit text.
 */
#include "CompiledFormulaRecord.h"

#include "FormulaType.h"
#include "StormFormulaCompilation.h"

#include <QLocale>

QString StoredCoefficient(double value)
{
    return QLocale::c().toString(value, 'g', 6);
}

TCustomFormulaValues CompiledFormulaValues(const TTotalFormula &formula, const QString &province, const QString &city)
{
    TCustomFormulaValues values;
    values.province = province;
    values.city = city;
    values.formCode = FormulaType::QuantityQ | FormulaType::UnitLitresPerSecondHectare | FormulaType::StyleOne
                      | FormulaType::LogarithmLg;
    // Only A1 is scaled to the q form. Six significant digits turn 1756.8413, for example, into
    // "1756.84".
    values.a1 = StoredCoefficient(LitresPerHectarePerMillimetrePerMinute * formula.a1);
    values.c = StoredCoefficient(formula.c);
    values.b = StoredCoefficient(formula.b);
    values.n = StoredCoefficient(formula.n);
    return values;
}
