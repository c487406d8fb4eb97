#include "ManualPdf.h"
#include "OmbrolexError.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace {

// Headings in the manual's colour and with room above them; Markdown's own
// headings are only bold and larger.
void styleHeadings(QTextDocument &document)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const int level = block.blockFormat().headingLevel();
        if (level == 0)
            continue;
        QTextCursor cursor(block);
        QTextBlockFormat format = block.blockFormat();
        format.setTopMargin(level == 1 ? 0 : 14);
        format.setBottomMargin(6);
        if (level == 1)
            format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        cursor.setBlockFormat(format);
        cursor.select(QTextCursor::BlockUnderCursor);
        QTextCharFormat characters;
        characters.setForeground(QColor(0x1d, 0x5b, 0x79));
        cursor.mergeCharFormat(characters);
    }
    // The first heading opens the first page without a blank one before it.
    QTextCursor first(document.begin());
    QTextBlockFormat format = first.blockFormat();
    format.setPageBreakPolicy(QTextFormat::PageBreak_Auto);
    first.setBlockFormat(format);
}

} // namespace

void WriteManualPdf(const QString &markdown, const QString &title, const QString &pdfPath)
{
    QPdfWriter writer(pdfPath);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(20, 20, 20, 22), QPageLayout::Millimeter);
    writer.setResolution(300);
    writer.setTitle(title);
    writer.setCreator(u"霁川衡流"_s);

    QPainter painter;
    if (!painter.begin(&writer))
        throw OmbrolexError(u"无法写入 %1"_s.arg(pdfPath));

    QTextDocument document;
    // Not Noto Sans CJK: its cmap maps an ideograph and its Kangxi radical
    // twin to one glyph, and Qt's PDF text map names the glyph by the radical,
    // so the text could not be searched or copied. WenQuanYi Micro Hei gives
    // each code point a glyph of its own.
    QFont font(u"WenQuanYi Micro Hei"_s);
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(10.5);
    document.setDefaultFont(font);
    document.setDocumentMargin(0);
    document.setMarkdown(markdown, QTextDocument::MarkdownDialectGitHub);
    styleHeadings(document);
    // Lay out at the printer's resolution so that text measures as printed.
    document.documentLayout()->setPaintDevice(&writer);
    const QRect body = painter.viewport();
    const int footer = writer.resolution() / 3;
    const QSizeF pageSize(body.width(), body.height() - footer);
    document.setPageSize(pageSize);

    QFont footerFont(font);
    footerFont.setPointSizeF(9);
    const int pages = document.pageCount();
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            writer.newPage();
        painter.save();
        painter.translate(0, -page * pageSize.height());
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(0, page * pageSize.height(), pageSize.width(), pageSize.height());
        painter.setClipRect(context.clip);
        document.documentLayout()->draw(&painter, context);
        painter.restore();
        painter.setFont(footerFont);
        painter.setPen(QColor(0x55, 0x55, 0x55));
        painter.drawText(QRectF(0, body.height() - footer, body.width(), footer), Qt::AlignHCenter | Qt::AlignBottom,
                         u"— %1 / %2 —"_s.arg(page + 1).arg(pages));
    }
    if (!painter.end())
        throw OmbrolexError(u"无法写入 %1"_s.arg(pdfPath));
    if (!QFile::exists(pdfPath))
        throw OmbrolexError(u"无法写入 %1"_s.arg(pdfPath));
}
