/*
 * Parses the update endpoint's reply into a TUpdateOffer and compares versions. The body is cut,
 * split into items by SplitDelimitedItems, trimmed and checked. The version is read with
 * ParseVersionNumber, which IsNewerVersion also uses on the running version.
 */
#include "UpdateCheckResponse.h"

#include "OmbrolexError.h"

#include <QLocale>

#include <cmath>

namespace {

// Blanks and control characters, the way the check trims its items.
QString trimBlanksAndControls(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    // Every code unit at or below 0x20 is trimmed from both ends, so "\t2.5 " gives "2.5".
    while (first < last && text.at(first).unicode() <= 0x20)
        ++first;
    while (last > first && text.at(last - 1).unicode() <= 0x20)
        --last;
    return text.mid(first, last - first);
}

} // namespace

QString TUpdateOffer::whatNewText() const
{
    QString text;
    for (const QString &note : notes)
        text += note + QStringLiteral("\r\n");
    return text;
}

QStringList SplitDelimitedItems(const QString &text)
{
    const QChar delimiter = u'|';
    const QChar quote = u'"';
    QStringList items;
    qsizetype at = 0;
    const qsizetype end = text.size();
    while (at < end) {
        QString item;
        if (text.at(at) == quote) {
            // A quoted item runs to its closing quote; whatever follows it
            // before the next delimiter starts an item of its own.
            ++at;
            while (at < end) {
                if (text.at(at) == quote) {
                    // A doubled quote inside a quoted item stands for one quote, e.g. a|"b""c"|
                    // yields a, b"c and an empty last item.
                    if (at + 1 < end && text.at(at + 1) == quote) {
                        item += quote;
                        at += 2;
                        continue;
                    }
                    ++at;
                    break;
                }
                item += text.at(at++);
            }
        } else {
            const qsizetype next = text.indexOf(delimiter, at);
            const qsizetype stop = next < 0 ? end : next;
            item = text.mid(at, stop - at);
            at = stop;
        }
        items << item;
        if (at < end && text.at(at) == delimiter) {
            ++at;
            // A delimiter at the very end adds one empty item, so "|" gives two empty items; an
            // empty text gives none.
            if (at == end)
                items << QString();
        }
    }
    return items;
}

bool ParseVersionNumber(const QString &text, double *value)
{
    bool ok = false;
    // The C locale fixes the point as "." whatever the user's locale. Infinities and NaN are
    // refused, and value stays untouched on failure.
    const double number = QLocale::c().toDouble(text, &ok);
    if (!ok || !std::isfinite(number))
        return false;
    *value = number;
    return true;
}

TUpdateOffer ParseUpdateCheckResponse(const QByteArray &body)
{
    const QString text = QString::fromUtf8(body);
    const qsizetype marker = text.indexOf(QStringLiteral("@@@@"));
    if (marker < 0)
        throw OmbrolexError(QStringLiteral("更新服务器的回答不完整（缺少结束标记 @@@@），请稍后再试"));
    QString kept = text.left(marker);
    // CR LF becomes a delimiter before splitting, so "2.5\r\npkg.zip\r\nnote@@@@" gives three
    // items.
    kept.replace(QStringLiteral("\r\n"), QStringLiteral("|"));
    const QStringList items = SplitDelimitedItems(kept);
    if (items.size() < 2)
        throw OmbrolexError(QStringLiteral("更新服务器的回答缺少版本号或下载地址，请稍后再试"));

    TUpdateOffer offer;
    offer.versionText = trimBlanksAndControls(items.at(0));
    if (!ParseVersionNumber(offer.versionText, &offer.version))
        throw OmbrolexError(QStringLiteral("更新服务器给出的版本号“%1”不是数字").arg(offer.versionText));
    offer.downZipUrl = trimBlanksAndControls(items.at(1));
    offer.notes = items.mid(2);
    return offer;
}

bool IsNewerVersion(double offered, const QString &runningVersion)
{
    double running = 0;
    // A running version that cannot be read never counts as older, so no update is offered.
    if (!ParseVersionNumber(runningVersion, &running))
        return false;
    return offered > running;
}
