/*
 * Spells an integer in Chinese numerals. A negative number gets 负 in front of its absolute value.
 * Below 100, a leading ten is 十 alone (十五). From 100 to 99999, every nonzero place is spoken, with
 * one 零 for each run of inner zeros.
 */
#include "ChineseNumeral.h"

namespace {

const QString Digits = QStringLiteral("零一二三四五六七八九");

QString belowHundred(int n)
{
    if (n <= 10)
        return n == 10 ? QStringLiteral("十") : QString(Digits.at(n));
    const int tens = n / 10;
    const int units = n % 10;
    // 35 gives 三十五, while 15 gives 十五.
    QString text = tens == 1 ? QStringLiteral("十") : Digits.at(tens) + QStringLiteral("十");
    if (units != 0)
        text += Digits.at(units);
    return text;
}

} // namespace

QString ChineseNumeral(int n)
{
    if (n < 0)
        return QStringLiteral("负") + ChineseNumeral(-n);
    if (n < 100)
        return n == 0 ? QString(Digits.at(0)) : belowHundred(n);

    // Larger numbers: every place spoken ("一百一十", not "一百十"), one 零
    // for each run of zeros inside the number.
    static const QString units[] = {QString(), QStringLiteral("十"), QStringLiteral("百"), QStringLiteral("千"),
                                    QStringLiteral("万")};
    // The place names end at 万, so 100000 and above come back as Arabic digits.
    if (n >= 100000)
        return QString::number(n);
    const QString decimal = QString::number(n);
    QString text;
    bool pendingZero = false;
    for (qsizetype i = 0; i < decimal.size(); ++i) {
        const int digit = decimal.at(i).digitValue();
        const qsizetype place = decimal.size() - 1 - i;
        if (digit == 0) {
            pendingZero = true;
            continue;
        }
        // 1005 reads 一千, then 零 for the two zeros, then 五. Trailing zeros emit nothing: 110 gives
        // 一百一十.
        if (pendingZero)
            text += Digits.at(0);
        pendingZero = false;
        text += Digits.at(digit) + units[place];
    }
    return text;
}
