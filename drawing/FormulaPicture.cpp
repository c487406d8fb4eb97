/*
 * Draws a formula as a picture: the left text, then a fraction whose numerator is top and whose
 * denominator is bottom1 followed by bottom2 in a smaller font, then the right text. Widths and
 * heights are first measured on a 1×1 probe image with the same resolution and fonts, and then a
 * white image of exactly the measured size is drawn. RenderFormulaPicture picks the image format
 * from the file suffix and writes through QSaveFile, so the target file is only replaced when
 * encoding and commit both succeed.
 */
#include "FormulaPicture.h"

#include "FileErrorText.h"
#include "OmbrolexError.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>

namespace {

constexpr int PicturePixelsPerInch = 96;
constexpr int LargePointSize = 20;
constexpr int ExponentPointSize = 16;

QImage blankPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB888);
    // 96 / 0.0254 is 3779.5 dots per metre, rounded to 3780, so the saved file reports 96 dpi.
    const int dotsPerMeter = qRound(PicturePixelsPerInch / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    return image;
}

QFont pictureFont(int pointSize)
{
    QFont font(QStringLiteral("微软雅黑"));
    font.setPointSize(pointSize);
    return font;
}

// The widths and heights the layout needs, measured on one picture's own
// surface so that measuring and drawing agree.
struct PictureMetrics
{
    int wL = 0, wT = 0, wB1 = 0, wB2 = 0, wR = 0;
    int hT = 0, hB = 0;
    int wB() const { return wB1 + wB2; }
    int wM() const { return wT > wB() ? wT : wB(); }
    // Four pixels of margin on each side make up the 8, and the middle column is as wide as the
    // wider of numerator and denominator.
    int width() const { return wL + wM() + wR + 8; }
    int height() const { return hT + hB + 8; }
};

// The pen's text drawing takes the baseline; the layout gives the top edge.
void drawTextAt(QPainter &painter, int x, int top, const QString &text)
{
    painter.drawText(x, top + painter.fontMetrics().ascent(), text);
}

} // namespace

QImage DrawFormulaPicture(const TComposedFormula &formula)
{
    const QString &left = formula.left;
    const QString &top = formula.top;
    const QString &bottom1 = formula.bottom1;
    const QString &bottom2 = formula.bottom2;
    const QString &right = formula.right;
    const QString leftSide = left + u' ';
    const QString rightSide = u' ' + right;
    const QFont large = pictureFont(LargePointSize);
    const QFont exponent = pictureFont(ExponentPointSize);

    PictureMetrics m;
    {
        QImage probe = blankPicture(1, 1);
        QPainter painter(&probe);
        painter.setFont(large);
        const QFontMetrics fm = painter.fontMetrics();
        m.wT = fm.horizontalAdvance(top);
        m.wB1 = fm.horizontalAdvance(bottom1);
        m.wL = fm.horizontalAdvance(leftSide);
        m.wR = fm.horizontalAdvance(rightSide);
        m.hT = fm.height();
        m.hB = fm.height();
        painter.setFont(exponent);
        m.wB2 = painter.fontMetrics().horizontalAdvance(bottom2);
    }

    const int W = m.width();
    const int H = m.height();
    const int wM = m.wM();
    QImage image = blankPicture(W, H);
    QPainter painter(&image);
    painter.setPen(Qt::black);

    painter.setFont(large);
    const int lineHeight = painter.fontMetrics().height();
    drawTextAt(painter, 4, (H - lineHeight) / 2, leftSide);
    // The numerator is centred in the upper half and the denominator starts just below the middle.
    // With a line height of 30, H is 68, the side texts' top is (68 - 30) / 2 = 19, the
    // numerator's is (34 - 30) / 2 = 2 and the denominator's is (34 + 30) / 2 + 2 = 34.
    drawTextAt(painter, m.wL + 4 + (wM - m.wT) / 2, (H / 2 - m.hT) / 2, top);
    const int x1 = m.wL + 4 + (wM - m.wB()) / 2;
    const int y1 = (H / 2 + m.hB) / 2 + 2;
    drawTextAt(painter, x1, y1, bottom1);
    // The exponent shares the denominator's top edge, so its smaller glyphs
    // stand raised.
    painter.setFont(exponent);
    drawTextAt(painter, x1 + m.wB1, y1, bottom2);
    painter.setFont(large);
    drawTextAt(painter, m.wL + 4 + wM, (H - lineHeight) / 2, rightSide);

    painter.setPen(QPen(Qt::black, 2));
    // The fraction bar is 2 pixels thick and runs across the middle column at half height.
    painter.drawLine(m.wL + 4, H / 2, m.wL + 4 + wM, H / 2);
    painter.end();
    return image;
}

bool RenderFormulaPicture(const TComposedFormula &formula, const QString &fileName)
{
    const QString extension = QFileInfo(fileName).suffix().toUpper();
    QByteArray format;
    // The suffix is compared upper-cased, so .png and .PNG both work; any other suffix, including
    // .jpeg, returns false before anything is drawn or opened.
    if (extension == u"BMP")
        format = "bmp";
    else if (extension == u"JPG")
        format = "jpg";
    else if (extension == u"PNG")
        format = "png";
    else
        return false;

    const QImage picture = DrawFormulaPicture(formula);
    const auto fail = [&fileName](const QString &reason) {
        return OmbrolexError(
            QStringLiteral("无法保存公式图片“%1”：%2").arg(QDir::toNativeSeparators(fileName), reason));
    };
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw fail(FileErrorText::fromSystemText(file.errorString()));
    // No quality is set for JPG: the encoder's default applies.
    QImageWriter writer(&file, format);
    if (!writer.write(picture))
        throw fail(FileErrorText::fromSystemText(writer.errorString()));
    if (!file.commit())
        throw fail(FileErrorText::fromSystemText(file.errorString()));
    return true;
}
