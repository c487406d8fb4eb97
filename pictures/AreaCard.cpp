/*
 * Builds area cards from a tab-separated storm table. ReadAreaCards requires a header naming the
 * province, city, area, source and hide columns, and skips rows whose hide cell is not blank. It
 * groups the remaining rows by province and entry in first-seen order, keeping unique non-empty
 * area and source texts. MakeAreaCard then splits the entry into city and zone, each area into
 * heading and places, and each source with its year, and finds a gauge.
 */
#include "AreaCard.h"
#include "OmbrolexError.h"

#include <QFile>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

QString TAreaCard::fileName() const
{
    // Uses the full entry, zone bracket included.
    return province + u'-' + entry + u".png"_s;
}

namespace {

TAreaCardArea splitArea(const QString &text)
{
    TAreaCardArea area;
    QString places = text;
    const qsizetype colon = text.indexOf(u'：');
    // Only a colon after at least one character starts a heading; "主城区：渝中区；江北区" gives heading
    // "主城区" and places "渝中区", "江北区".
    if (colon > 0) {
        area.heading = text.left(colon).trimmed();
        places = text.mid(colon + 1);
    }
    for (const QString &place : places.split(u'；', Qt::SkipEmptyParts))
        area.places.append(place.trimmed());
    return area;
}

// The first "2024年", or failing that the last year a standard's number ends
// with ("DB4201/T 641-2020").
QString yearOf(const QString &publication)
{
    // The written form wins; for example, "2018年发布，2021年修订" gives 2018.
    static const QRegularExpression written(u"((?:19|20)\\d\\d)年"_s);
    static const QRegularExpression anyYear(u"(?<!\\d)((?:19|20)\\d\\d)(?!\\d)"_s);
    if (const auto match = written.match(publication); match.hasMatch())
        return match.captured(1);
    // Keeps the last match; the result is empty when the text has no year.
    QString year;
    for (auto it = anyYear.globalMatch(publication); it.hasNext();)
        year = it.next().captured(1);
    return year;
}

// A zone named after a station ("巴南站") or an area "采用…站数据".
QString gaugeOf(const QString &zone, const QStringList &areaTexts)
{
    if (zone.endsWith(u'站'))
        return zone;
    // Takes the shortest run ending in 站 without brackets or separators, from the first area text
    // that has one; "采用沙坪坝站数据" gives "沙坪坝站".
    static const QRegularExpression adopted(u"采用([^（）()、；，]+?站)"_s);
    for (const QString &text : areaTexts) {
        if (const auto match = adopted.match(text); match.hasMatch())
            return match.captured(1);
    }
    return {};
}

} // namespace

TAreaCard MakeAreaCard(const QString &province, const QString &entry, const QStringList &areaTexts,
                       const QStringList &sourceTexts)
{
    TAreaCard card;
    card.province = province;
    card.entry = entry;
    card.city = entry;
    const qsizetype open = entry.indexOf(u'(');
    // Only an ASCII bracket after at least one character and a closing bracket at the end split
    // the entry. For "重庆(巴南站)" (size 7, open 2), mid(3, 3) gives zone "巴南站".
    if (open > 0 && entry.endsWith(u')')) {
        card.city = entry.left(open);
        card.zone = entry.mid(open + 1, entry.size() - open - 2);
    }
    for (const QString &text : areaTexts)
        card.areas.append(splitArea(text));
    for (const QString &text : sourceTexts)
        card.sources.append({text, yearOf(text)});
    // Uses the zone after the split, so an entry without brackets can only get a gauge from its
    // area texts.
    card.gauge = gaugeOf(card.zone, areaTexts);
    return card;
}

QList<TAreaCard> ReadAreaCards(const QString &stormTablePath)
{
    QFile file(stormTablePath);
    // Text mode turns "\r\n" into "\n" before the split.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw OmbrolexError(u"无法读取 %1：%2"_s.arg(stormTablePath, file.errorString()));
    // Blank lines are dropped, so the row numbers in later errors count only non-empty lines.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    if (lines.isEmpty())
        throw OmbrolexError(u"%1 是空文件"_s.arg(stormTablePath));
    const QStringList header = lines.first().split(u'\t');
    const QStringList wanted{u"province"_s, u"city"_s, u"area"_s, u"source"_s, u"hide"_s};
    QList<qsizetype> column;
    for (const QString &name : wanted) {
        // Indices follow the order of wanted: column[4] is hide.
        column.append(header.indexOf(name));
        if (column.last() < 0)
            throw OmbrolexError(u"%1 缺少列 %2"_s.arg(stormTablePath, name));
    }

    struct Gathered
    {
        QString province, entry;
        QStringList areas, sources;
    };
    QList<Gathered> gathered;
    for (qsizetype index = 1; index < lines.size(); ++index) {
        const QStringList cells = lines[index].split(u'\t');
        // Every row must have exactly as many cells as the header.
        if (cells.size() != header.size())
            throw OmbrolexError(u"%1 第%2行：应有%3列，实有%4列"_s.arg(stormTablePath)
                                    .arg(index + 1)
                                    .arg(header.size())
                                    .arg(cells.size()));
        // Hidden rows are in no list, so no card is looked for under their names.
        if (!cells[column[4]].trimmed().isEmpty())
            continue;
        const QString province = cells[column[0]].trimmed();
        const QString entry = cells[column[1]].trimmed();
        // A linear search keeps the groups in first-seen order.
        auto found = std::find_if(gathered.begin(), gathered.end(), [&](const Gathered &g) {
            return g.province == province && g.entry == entry;
        });
        if (found == gathered.end()) {
            gathered.append({province, entry, {}, {}});
            found = gathered.end() - 1;
        }
        const QString area = cells[column[2]].trimmed();
        const QString source = cells[column[3]].trimmed();
        // Duplicate texts are dropped, and the first occurrence keeps its place.
        if (!area.isEmpty() && !found->areas.contains(area))
            found->areas.append(area);
        if (!source.isEmpty() && !found->sources.contains(source))
            found->sources.append(source);
    }

    QList<TAreaCard> cards;
    for (const Gathered &g : gathered)
        cards.append(MakeAreaCard(g.province, g.entry, g.areas, g.sources));
    return cards;
}
