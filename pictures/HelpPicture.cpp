/*
 * Turns a line-based text source into a THelpPicture and draws it. ParseHelpPicture checks each
 * line as it reads it, attaching header and row lines to the table opened by the latest columns
 * line. It then requires a size and a source, and checks every table's total width.
 * PaintHelpPicture runs PictureLayout twice: first without a painter, only to find the bottom and
 * refuse overflowing content, then with one to draw. The source line is pinned to the bottom edge,
 * and resolveSpans turns the "<" and "^" cells into anchor cells that cover several grid cells.
 */
#include "HelpPicture.h"
#include "WrappedText.h"
#include "OmbrolexError.h"

#include <QPainter>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The usable width is the picture width minus 12 px.
constexpr int Margin = 6;
constexpr int TopMargin = 4;
constexpr int BottomMargin = 3;
constexpr int BlockGap = 4;
constexpr int CellPadding = 3;
constexpr int RowPadding = 3;
const QColor Ink(0x20, 0x20, 0x20);
const QColor Rule(0x80, 0x80, 0x80);
const QColor HeaderShade(0xe8, 0xee, 0xf4);
const QColor SourceInk(0x55, 0x55, 0x55);

// Marked noreturn so the parser can go on as if the checked value were valid; lines are numbered
// from 1.
[[noreturn]] void failAt(const QString &fileName, int line, const QString &what)
{
    throw OmbrolexError(u"%1 第%2行：%3"_s.arg(fileName).arg(line).arg(what));
}

// A trailing comment needs a space before "#", so a "#" inside a word stays. For example, "row a |
// K = 1.5   # checked" becomes "row a | K = 1.5".
QString withoutComment(const QString &line)
{
    if (line.trimmed().startsWith(u'#'))
        return {};
    const qsizetype comment = line.indexOf(u" #"_s);
    return (comment < 0 ? line : line.left(comment)).trimmed();
}

// Empty parts are kept, so "a | | b" is three cells with an empty middle one.
QStringList cellsOf(const QString &rest)
{
    QStringList cells = rest.split(u'|');
    for (QString &cell : cells)
        cell = cell.trimmed();
    return cells;
}

QFont pictureFont(int pixels, bool bold = false)
{
    QFont font(u"Noto Sans CJK SC"_s);
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

// A table's cells with their spans resolved: each anchor cell covers the
// cells "<" and "^" join to it.
struct CellSpan
{
    int row, column, rowSpan = 1, columnSpan = 1;
    QString text;
};

// Walks the grid row by row, with owner mapping each position to a span index. A "<" takes its
// left neighbour's owner and widens it only when that anchor starts on this row; a "^" stretches
// its upper neighbour's span down to this row. Example: "A | < | B" gives A covering columns 0–1
// and B at column 2.
QList<CellSpan> resolveSpans(const THelpBlock &table)
{
    QList<CellSpan> spans;
    // For each row and column, the index of the span covering it.
    QList<QList<int>> owner(table.rows.size(), QList<int>(table.columns.size(), -1));
    for (int r = 0; r < table.rows.size(); ++r) {
        for (int c = 0; c < table.columns.size(); ++c) {
            const QString &cell = table.rows[r][c];
            if (cell == u"<"_s && c > 0) {
                const int anchor = owner[r][c - 1];
                owner[r][c] = anchor;
                if (spans[anchor].row == r)
                    spans[anchor].columnSpan = c - spans[anchor].column + 1;
            } else if (cell == u"^"_s && r > 0) {
                const int anchor = owner[r - 1][c];
                owner[r][c] = anchor;
                spans[anchor].rowSpan = r - spans[anchor].row + 1;
            } else {
                owner[r][c] = int(spans.size());
                spans.append({r, c, 1, 1, cell});
            }
        }
    }
    return spans;
}

class PictureLayout
{
public:
    PictureLayout(const THelpPicture &picture, QPainter *painter)
        : m_picture(picture), m_painter(painter), m_width(picture.size.width() - 2 * Margin)
    {
    }

    // Lays out (and with a painter, draws) every block; returns the bottom.
    qreal run()
    {
        // Each block starts BlockGap below the previous one, and the last gap is taken off, so the
        // result is the bottom of the last block.
        qreal y = TopMargin;
        for (const THelpBlock &block : m_picture.blocks) {
            y = place(block, y) + BlockGap;
        }
        return y - BlockGap;
    }

    qreal sourceHeight() const
    {
        // Uses the same font and width as drawSource, so the room check in PaintHelpPicture
        // matches what is drawn.
        return TWrappedText(m_picture.source, sourceFont(), m_width).height();
    }

    void drawSource() const
    {
        const TWrappedText text(m_picture.source, sourceFont(), m_width, Qt::AlignRight);
        // The source ends 3 px above the bottom edge, with a 1 px rule 1.5 px above its text.
        const qreal top = m_picture.size.height() - BottomMargin - text.height();
        m_painter->setPen(QPen(Rule, 1));
        m_painter->drawLine(QPointF(Margin, top - 1.5), QPointF(Margin + m_width, top - 1.5));
        m_painter->setPen(SourceInk);
        text.draw(*m_painter, QPointF(Margin, top));
    }

private:
    // Two pixels below the body size, but never under 10.
    QFont sourceFont() const { return pictureFont(qMax(m_picture.fontPixels - 2, 10)); }

    qreal place(const THelpBlock &block, qreal y)
    {
        // Headings are one pixel larger and bold, formulas two larger and centred, and notes one
        // smaller.
        switch (block.kind) {
        case THelpBlock::Kind::Heading:
            return paragraph(block.text, pictureFont(m_picture.fontPixels + 1, true), y, Qt::AlignLeft, 0);
        case THelpBlock::Kind::Text:
            return paragraph(block.text, pictureFont(m_picture.fontPixels), y, Qt::AlignLeft, 0);
        case THelpBlock::Kind::Formula:
            return paragraph(block.text, pictureFont(m_picture.fontPixels + 2), y, Qt::AlignHCenter, 0);
        case THelpBlock::Kind::Note:
            return paragraph(block.text, pictureFont(m_picture.fontPixels - 1), y, Qt::AlignLeft, 0);
        case THelpBlock::Kind::Table:
            return table(block, y);
        }
        return y;
    }

    qreal paragraph(const QString &text, const QFont &font, qreal y, Qt::Alignment alignment, qreal indent)
    {
        const TWrappedText wrapped(text, font, m_width - indent, alignment);
        // Without a painter this only measures.
        if (m_painter) {
            m_painter->setPen(Ink);
            wrapped.draw(*m_painter, QPointF(Margin + indent, y));
        }
        return y + wrapped.height();
    }

    qreal table(const THelpBlock &block, qreal y)
    {
        const QFont font = pictureFont(m_picture.fontPixels);
        const QFont headerFont = pictureFont(m_picture.fontPixels, true);
        // Column edges, one more than the columns: with columns 250 135 they are 6, 256 and 391.
        QList<qreal> left{Margin};
        for (int width : block.columns)
            left.append(left.last() + width);
        const QList<CellSpan> spans = resolveSpans(block);
        auto cellText = [&](const CellSpan &span) {
            // A joined cell wraps across all of its columns minus padding on both sides, so a
            // single 250 px column gives 244.
            const qreal width = left[span.column + span.columnSpan] - left[span.column] - 2 * CellPadding;
            return std::make_unique<TWrappedText>(span.text, block.headerRows[span.row] ? headerFont : font, width,
                                                 Qt::AlignHCenter);
        };
        // A row is as high as its tallest single-row cell.
        QList<qreal> rowHeight(block.rows.size(), TWrappedText::lineHeight(font) + RowPadding);
        for (const CellSpan &span : spans) {
            if (span.rowSpan == 1)
                rowHeight[span.row] = qMax(rowHeight[span.row], cellText(span)->height() + RowPadding);
        }
        QList<qreal> top{y};
        for (qreal height : rowHeight)
            top.append(top.last() + height);
        if (m_painter) {
            for (const CellSpan &span : spans) {
                const QRectF cell(QPointF(left[span.column], top[span.row]),
                                  QPointF(left[span.column + span.columnSpan], top[span.row + span.rowSpan]));
                if (block.headerRows[span.row])
                    m_painter->fillRect(cell, HeaderShade);
                m_painter->setPen(QPen(Rule, 1));
                // Shifted by half a pixel so the 1 px pen falls on whole pixels; neighbouring
                // cells share their edges.
                m_painter->drawRect(cell.adjusted(0.5, 0.5, 0.5, 0.5));
                const auto text = cellText(span);
                m_painter->setPen(Ink);
                // The text is centred vertically in the cell and rounded to a whole pixel.
                text->draw(*m_painter, QPointF(cell.left() + CellPadding,
                                               std::round(cell.top() + (cell.height() - text->height()) / 2)));
            }
        }
        // One pixel more leaves room for the bottom border, which is drawn half a pixel down.
        return top.last() + 1;
    }

    const THelpPicture &m_picture;
    QPainter *m_painter;
    qreal m_width;
};

} // namespace

THelpPicture ParseHelpPicture(const QString &text, const QString &fileName)
{
    THelpPicture picture;
    const QStringList lines = text.split(u'\n');
    for (int index = 0; index < lines.size(); ++index) {
        const int lineNumber = index + 1;
        const QString line = withoutComment(lines[index]);
        if (line.isEmpty())
            continue;
        // The keyword runs up to the first space, and the trimmed remainder holds its arguments.
        const qsizetype space = line.indexOf(u' ');
        const QString keyword = space < 0 ? line : line.left(space);
        const QString rest = space < 0 ? QString() : line.mid(space + 1).trimmed();
        if (keyword == u"size"_s) {
            const QStringList numbers = rest.split(u' ', Qt::SkipEmptyParts);
            bool widthOk = false, heightOk = false;
            // Anything but exactly two integers leaves the ok flags false; isEmpty also rejects
            // zero or negative sides.
            if (numbers.size() == 2)
                picture.size = QSize(numbers[0].toInt(&widthOk), numbers[1].toInt(&heightOk));
            if (!widthOk || !heightOk || picture.size.isEmpty())
                failAt(fileName, lineNumber, u"size 后应是宽和高两个正整数"_s);
        } else if (keyword == u"font"_s) {
            bool ok = false;
            picture.fontPixels = rest.toInt(&ok);
            if (!ok || picture.fontPixels < 8)
                failAt(fileName, lineNumber, u"font 后应是不小于8的字号（像素）"_s);
        } else if (keyword == u"columns"_s) {
            // Each columns line opens a new table, to which the following header and row lines
            // attach.
            THelpBlock table{THelpBlock::Kind::Table, {}, {}, {}, {}};
            for (const QString &number : rest.split(u' ', Qt::SkipEmptyParts)) {
                bool ok = false;
                table.columns.append(number.toInt(&ok));
                if (!ok || table.columns.last() <= 0)
                    failAt(fileName, lineNumber, u"columns 后应是各列的宽度（正整数）"_s);
            }
            if (table.columns.isEmpty())
                failAt(fileName, lineNumber, u"columns 后应是各列的宽度（正整数）"_s);
            picture.blocks.append(table);
        } else if (keyword == u"header"_s || keyword == u"row"_s) {
            // Any other block between columns and a row makes the last block a non-table, and the
            // row is rejected.
            if (picture.blocks.isEmpty() || picture.blocks.last().kind != THelpBlock::Kind::Table)
                failAt(fileName, lineNumber, u"表格行之前缺少 columns 行"_s);
            THelpBlock &table = picture.blocks.last();
            const QStringList cells = cellsOf(rest);
            if (cells.size() != table.columns.size())
                failAt(fileName, lineNumber, u"该行有%1格，表格有%2列"_s.arg(cells.size()).arg(table.columns.size()));
            // A "<" in the first cell or a "^" in the first row has no neighbour to join, so
            // resolveSpans always finds an existing anchor.
            if (cells.first() == u"<"_s || (table.rows.isEmpty() && cells.contains(u"^"_s)))
                failAt(fileName, lineNumber, u"“<”或“^”没有可合并的格"_s);
            table.rows.append(cells);
            table.headerRows.append(keyword == u"header"_s);
        } else if (keyword == u"heading"_s || keyword == u"text"_s || keyword == u"formula"_s
                   || keyword == u"note"_s) {
            const auto kind = keyword == u"heading"_s ? THelpBlock::Kind::Heading
                              : keyword == u"text"_s  ? THelpBlock::Kind::Text
                              : keyword == u"formula"_s ? THelpBlock::Kind::Formula
                                                        : THelpBlock::Kind::Note;
            picture.blocks.append({kind, rest, {}, {}, {}});
        } else if (keyword == u"source"_s) {
            // When several source lines are given, the last one wins.
            picture.source = rest;
        } else {
            failAt(fileName, lineNumber, u"不认识的行“%1”"_s.arg(keyword));
        }
    }
    // Size and source are required once all lines are read; the font defaults to 12.
    if (picture.size.isEmpty())
        throw OmbrolexError(u"%1：缺少 size 行"_s.arg(fileName));
    if (picture.source.isEmpty())
        throw OmbrolexError(u"%1：缺少 source 行（图片底部的出处）"_s.arg(fileName));
    for (const THelpBlock &block : picture.blocks) {
        if (block.kind != THelpBlock::Kind::Table)
            continue;
        int total = 0;
        for (int width : block.columns)
            total += width;
        // For a 400 px picture the columns may total at most 388 px.
        if (total > picture.size.width() - 2 * Margin)
            throw OmbrolexError(u"%1：表格各列共宽%2像素，超过图片可用的%3像素"_s.arg(fileName).arg(total).arg(
                picture.size.width() - 2 * Margin));
    }
    return picture;
}

QImage PaintHelpPicture(const THelpPicture &picture, const QString &fileName)
{
    QImage image(picture.size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    PictureLayout layout(picture, &painter);
    // What lies above the source text and the 4 px kept for its rule.
    const qreal room = picture.size.height() - BottomMargin - layout.sourceHeight() - 4;
    // The measuring pass draws nothing, so an overflowing picture is refused before any paint.
    const qreal bottom = PictureLayout(picture, nullptr).run();
    if (bottom > room)
        throw OmbrolexError(u"%1：内容高%2像素，放不进%3像素高的图片，请删减文字或改小字号"_s.arg(fileName)
                                .arg(std::ceil(bottom + picture.size.height() - room))
                                .arg(picture.size.height()));
    // The drawing pass repeats the measured layout exactly.
    layout.run();
    layout.drawSource();
    return image;
}
