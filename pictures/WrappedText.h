// Text broken into lines within a width, measured before it is drawn, so
// that the pictures can refuse content that would not fit instead of
// clipping it. Chinese text breaks between any two characters; "_{1}"
// writes a subscript.
#pragma once

#include <QFont>
#include <QPointF>
#include <QString>
#include <QTextLayout>

#include <memory>

class QPainter;

class TWrappedText
{
public:
    TWrappedText(const QString &text, const QFont &font, qreal width, Qt::Alignment alignment = Qt::AlignLeft);

    qreal height() const { return m_height; }
    // The widest line, for centring a block of its own.
    qreal naturalWidth() const { return m_naturalWidth; }
    void draw(QPainter &painter, QPointF topLeft) const;

    // The distance from one line to the next for a font: its ascent and
    // descent, without the CJK fonts' generous leading.
    static qreal lineHeight(const QFont &font);

private:
    std::unique_ptr<QTextLayout> m_layout;
    qreal m_height = 0;
    qreal m_naturalWidth = 0;
};
