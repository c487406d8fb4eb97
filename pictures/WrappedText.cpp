/*
 * Lays text out once, at construction, into a QTextLayout whose height and widest line are known
 * before anything is drawn. "_{…}" markers are first turned into plain text plus subscript format
 * ranges. Lines are stacked at a fixed step from lineHeight, so the height is simply the line
 * count times that step.
 */
#include "WrappedText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextOption>

namespace {

// "_{1}" marks a subscript: t_{1} is drawn as t with a lowered, smaller 1.
// Subscript digits of their own are missing from the CJK fonts.
QString withSubscripts(const QString &text, QList<QTextLayout::FormatRange> &formats)
{
    QString plain;
    qsizetype from = 0;
    while (true) {
        // A "_{" with no closing brace ends the loop, and the rest is appended unchanged. For
        // example, "t_{1}+x" becomes "t1+x" with a subscript range of start 1 and length 1.
        const qsizetype open = text.indexOf(QStringLiteral("_{"), from);
        const qsizetype close = open < 0 ? -1 : text.indexOf(QLatin1Char('}'), open);
        if (close < 0)
            break;
        plain += text.mid(from, open - from);
        QTextLayout::FormatRange range;
        range.start = int(plain.size());
        range.length = int(close - open - 2);
        range.format.setVerticalAlignment(QTextCharFormat::AlignSubScript);
        formats.append(range);
        plain += text.mid(open + 2, close - open - 2);
        from = close + 1;
    }
    return plain + text.mid(from);
}

} // namespace

TWrappedText::TWrappedText(const QString &text, const QFont &font, qreal width, Qt::Alignment alignment)
    : m_layout(std::make_unique<QTextLayout>(QString(), font))
{
    QList<QTextLayout::FormatRange> formats;
    m_layout->setText(withSubscripts(text, formats));
    m_layout->setFormats(formats);
    QTextOption option(alignment);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_layout->setTextOption(option);
    // Each line advances by this fixed step rather than Qt's own line height, so height() is lines
    // × step.
    const qreal step = lineHeight(font);
    m_layout->beginLayout();
    for (QTextLine line = m_layout->createLine(); line.isValid(); line = m_layout->createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, m_height));
        m_height += step;
        m_naturalWidth = qMax(m_naturalWidth, line.naturalTextWidth());
    }
    m_layout->endLayout();
}

void TWrappedText::draw(QPainter &painter, QPointF topLeft) const
{
    m_layout->draw(&painter, topLeft);
}

qreal TWrappedText::lineHeight(const QFont &font)
{
    const QFontMetricsF metrics(font);
    // Rounded up to whole pixels, so stacked lines land on pixel rows.
    return qCeil(metrics.ascent() + metrics.descent());
}
