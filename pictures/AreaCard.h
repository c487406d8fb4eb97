// The area cards: one picture per city-list entry of the catalogue, saying in
// words where its formulas apply. No maps: the card names the city, the
// zone, the districts or streets, the publication with its year and, where
// the publication names it, the rain gauge.
//
// ReadAreaCards gathers the cards from the catalogue's storm table (the
// reviewable text source); PaintAreaCard draws one at its natural size, which
// the area window shows scaled to fit or, on a double-click, as it is.
#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

struct TAreaCardArea
{
    // The publication's name of the zone ("一区", the basins), when it gives one.
    QString heading;
    // Districts and streets, one entry per "；"-separated part.
    QStringList places;
};

struct TAreaCardSource
{
    QString publication;
    // The year of the publication, empty when its title gives none.
    QString year;
};

struct TAreaCard
{
    QString province;
    // The city-list entry, e.g. "深圳(西部)".
    QString entry;
    // The entry without its zone, and the zone ("深圳", "西部").
    QString city;
    QString zone;
    QList<TAreaCardArea> areas;
    QList<TAreaCardSource> sources;
    // The rain gauge the formulas were derived from, when known.
    QString gauge;

    // The file name the area window looks for: "<省>-<市>.png".
    QString fileName() const;
};

// The cards of every listed (province, entry) of a storm table in the
// catalogue's text format, in the table's order. A missing column or an
// unreadable file raises OmbrolexError.
QList<TAreaCard> ReadAreaCards(const QString &stormTablePath);
// One card parsed from an entry and the texts of its rows.
TAreaCard MakeAreaCard(const QString &province, const QString &entry, const QStringList &areaTexts,
                       const QStringList &sourceTexts);

// The natural size of a card.
inline constexpr int AreaCardWidth = 600;
inline constexpr int AreaCardHeight = 700;
// Draws a card; a card whose text does not fit even in the smallest font
// raises OmbrolexError naming the entry.
QImage PaintAreaCard(const TAreaCard &card);
