/*
 * Lists every syntax problem of one condition, one message per fault; an empty list means the
 * condition passes.
 */
#include "ConditionSyntax.h"

#include <QRegularExpression>

namespace {

const QString Operators = QStringLiteral("=>\u2265<\u2264");

bool isPlainNumber(const QString &text)
{
    // "5" and "0.5" pass; ".5", "-1" and "1e3" do not.
    static const QRegularExpression number(QStringLiteral("^[0-9]+(\\.[0-9]+)?$"));
    return number.match(text).hasMatch();
}

bool readsReturnPeriodFromCondition(int calcType)
{
    return calcType == 1 || calcType == 4;
}

} // namespace

QStringList ConditionSyntax::problems(const QString &condition, int calcType)
{
    QStringList found;
    // This runs before the empty test, so an empty condition for calc_type 1 or 4 yields just this
    // problem. The "P=" test is case-sensitive.
    if (readsReturnPeriodFromCondition(calcType)
        && !(condition.startsWith(QStringLiteral("P=")) && isPlainNumber(condition.mid(2)))) {
        found.append(QStringLiteral("条件“%1”：按重现期列表或插值计算的城市只能写“P=数值”").arg(condition));
    }
    if (condition.isEmpty())
        return found;
    // A trailing or doubled bar makes an empty item, reported as not starting with P or T. Only
    // one operator character is read, so "P>=5" fails the number test on "=5".
    for (const QString &item : condition.split(QLatin1Char('|'))) {
        const QString upper = item.toUpper();
        if (!upper.startsWith(QLatin1Char('P')) && !upper.startsWith(QLatin1Char('T')))
            found.append(QStringLiteral("条件项“%1”应以P或T开头").arg(item));
        else if (upper.size() < 2 || !Operators.contains(upper.at(1)))
            found.append(QStringLiteral("条件项“%1”的运算符应为 =、>、≥、<、≤ 之一").arg(item));
        else if (!isPlainNumber(upper.mid(2)))
            found.append(QStringLiteral("条件项“%1”中“%2”不是数值").arg(item, item.mid(2)));
    }
    return found;
}
