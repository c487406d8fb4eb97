// PaintAreaCard: the card's layout. The body's font shrinks step by step
// until the text fits, so a long list of streets is never clipped.
#include "AreaCard.h"
#include "WrappedText.h"
#include "OmbrolexError.h"

#include <QPainter>
#include <QPainterPath>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The body width is 600 − 2×36 = 528 px, shared by the band, the body and the footer.
constexpr int Margin = 36;
constexpr int BandHeight = 150;
constexpr int FooterHeight = 44;
const QColor BandColour(0x1d, 0x5b, 0x79);
const QColor BandText(0xff, 0xff, 0xff);
const QColor BandMuted(0xc9, 0xdd, 0xe8);
const QColor Accent(0x1d, 0x5b, 0x79);
const QColor Ink(0x22, 0x22, 0x22);
const QColor Muted(0x6a, 0x6a, 0x6a);
const QColor Rule(0xd0, 0xd7, 0xdd);

QFont cardFont(int pixels, bool bold = false)
{
    QFont font(u"Noto Sans CJK SC"_s);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// One piece of the body: a text at an indent, with space above it.
struct Piece
{
    std::unique_ptr<TWrappedText> text;
    QColor colour;
    qreal indent;
    qreal spaceAbove;
    bool bullet;
    bool ruleAbove;
};

// Builds the body for one font size, with each text already wrapped at its final width, so
// heightOf can measure exactly what will be drawn. At 26 px, labels are 23 px bold and bullets are
// indented 31.2 px.
std::vector<Piece> bodyPieces(const TAreaCard &card, int bodyPixels)
{
    const qreal width = AreaCardWidth - 2 * Margin;
    const QFont label = cardFont(bodyPixels - 3, true);
    const QFont body = cardFont(bodyPixels);
    const QFont strong = cardFont(bodyPixels, true);
    const qreal bulletIndent = bodyPixels * 1.2;
    std::vector<Piece> pieces;
    auto add = [&](const QString &text, const QFont &font, const QColor &colour, qreal indent, qreal space,
                   bool bullet = false, bool rule = false) {
        pieces.push_back({std::make_unique<TWrappedText>(text, font, width - indent), colour, indent, space, bullet,
                          rule});
    };
    // The gaps scale with the font: at 26 px a section gap is 23.4 and a line gap 6.5.
    const qreal sectionGap = bodyPixels * 0.9;
    const qreal lineGap = bodyPixels * 0.25;

    // The first piece has no space above, so the body starts exactly at its top.
    add(u"适用地区"_s, label, Accent, 0, 0);
    for (const TAreaCardArea &area : card.areas) {
        if (!area.heading.isEmpty())
            add(area.heading, strong, Ink, 0, lineGap);
        for (const QString &place : area.places)
            add(place, body, Ink, bulletIndent, lineGap, true);
    }
    // The gauge and sources sections appear only when they have content, and each opens with a
    // rule.
    if (!card.gauge.isEmpty()) {
        add(u"雨量站"_s, label, Accent, 0, sectionGap, false, true);
        add(card.gauge, body, Ink, 0, lineGap);
    }
    if (!card.sources.isEmpty()) {
        add(u"公式出处"_s, label, Accent, 0, sectionGap, false, true);
        for (const TAreaCardSource &source : card.sources) {
            add(source.publication, body, Ink, 0, lineGap);
            if (!source.year.isEmpty())
                add(u"发布年份：%1年"_s.arg(source.year), body, Muted, 0, lineGap);
        }
    }
    return pieces;
}

// Adds space-above plus wrapped height, which is exactly how the drawing loop advances y.
qreal heightOf(const std::vector<Piece> &pieces)
{
    qreal height = 0;
    for (const Piece &piece : pieces)
        height += piece.spaceAbove + piece.text->height();
    return height;
}

void drawBand(QPainter &painter, const TAreaCard &card)
{
    painter.fillRect(QRect(0, 0, AreaCardWidth, BandHeight), BandColour);
    painter.setPen(BandMuted);
    const TWrappedText caption(u"暴雨强度公式适用范围  ·  "_s + card.province, cardFont(20), AreaCardWidth - 2 * Margin);
    caption.draw(painter, QPointF(Margin, 24));

    // City names longer than six characters use 38 px instead of 50.
    const QFont cityFont = cardFont(card.city.size() > 6 ? 38 : 50, true);
    const TWrappedText city(card.city, cityFont, AreaCardWidth - 2 * Margin);
    const qreal cityTop = 62;
    painter.setPen(BandText);
    city.draw(painter, QPointF(Margin, cityTop));
    if (card.zone.isEmpty())
        return;

    // The zone as a badge beside the city's name.
    const QFont zoneFont = cardFont(26, true);
    // The badge starts 18 px past the city name's widest line, and the zone wraps within what
    // remains less its 24 px of padding.
    const qreal left = Margin + city.naturalWidth() + 18;
    const TWrappedText zone(card.zone, zoneFont, AreaCardWidth - Margin - left - 24);
    // The badge is centred on the city text, with 12 px of padding at the sides and 4 px above and
    // below, matching the offset used in zone.draw.
    const QRectF badge(left, cityTop + (city.height() - zone.height()) / 2 - 4, zone.naturalWidth() + 24,
                       zone.height() + 8);
    QPainterPath path;
    path.addRoundedRect(badge, 8, 8);
    painter.fillPath(path, BandText);
    painter.setPen(BandColour);
    zone.draw(painter, badge.topLeft() + QPointF(12, 4));
}

} // namespace

QImage PaintAreaCard(const TAreaCard &card)
{
    // The body gets 700 − 150 − 44 − 56 = 450 px, 28 px being kept below the band and 28 above the
    // footer.
    const qreal room = AreaCardHeight - BandHeight - FooterHeight - 2 * 28;
    int bodyPixels = 26;
    std::vector<Piece> pieces = bodyPieces(card, bodyPixels);
    // Shrinks one pixel at a time, from 26 down to 16, rebuilding every piece because wrapping
    // changes with the font.
    while (heightOf(pieces) > room && bodyPixels > 16)
        pieces = bodyPieces(card, --bodyPixels);
    // Still too tall at 16 px, so the card is refused rather than clipped.
    if (heightOf(pieces) > room)
        throw OmbrolexError(u"%1 %2 的适用范围文字太长，放不进图片"_s.arg(card.province, card.entry));

    QImage image(AreaCardWidth, AreaCardHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    drawBand(painter, card);

    qreal y = BandHeight + 28;
    for (const Piece &piece : pieces) {
        y += piece.spaceAbove;
        if (piece.ruleAbove) {
            painter.setPen(QPen(Rule, 1));
            // The rule sits halfway through the gap above the piece.
            const qreal ruleY = y - piece.spaceAbove / 2;
            painter.drawLine(QPointF(Margin, ruleY), QPointF(AreaCardWidth - Margin, ruleY));
        }
        if (piece.bullet) {
            // A square bullet on the first line's middle.
            const qreal size = piece.indent * 0.28;
            // Uses the current body font's line height, so the bullet lines up with the first
            // wrapped line.
            const qreal middle = y + TWrappedText::lineHeight(cardFont(bodyPixels)) / 2;
            painter.fillRect(QRectF(Margin + piece.indent * 0.25, middle - size / 2, size, size), Accent);
        }
        painter.setPen(piece.colour);
        piece.text->draw(painter, QPointF(Margin + piece.indent, y));
        y += piece.text->height();
    }

    painter.setPen(QPen(Rule, 1));
    const int footerTop = AreaCardHeight - FooterHeight;
    painter.drawLine(Margin, footerTop, AreaCardWidth - Margin, footerTop);
    painter.setPen(Muted);
    const TWrappedText footer(u"文字说明，不含地图。以公式出处的原文为准。"_s, cardFont(17), AreaCardWidth - 2 * Margin,
                             Qt::AlignHCenter);
    // The footer text is centred vertically in the 44 px strip below the rule.
    footer.draw(painter, QPointF(Margin, footerTop + (FooterHeight - footer.height()) / 2));
    return image;
}
