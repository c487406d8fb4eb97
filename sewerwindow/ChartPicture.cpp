#include "ChartPicture.h"

#include "OmbrolexError.h"

#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QFontDatabase>
#include <QRawFont>
#include <QRegularExpression>
#include <QPainter>
#include <QSvgGenerator>

namespace {

// The view's viewport onto a target of its own size in the painter's
// (device-independent) pixels; a null target would be the device's
// physical size and draw the chart scaled up and cut off.
void RenderView(QChartView *view, QPainter &painter)
{
    const QRect source = view->viewport()->rect();
    view->render(&painter, QRectF(QPointF(0, 0), QSizeF(source.size())), source, Qt::IgnoreAspectRatio);
}

// Qt names only the widget's family ("Sans Serif"), which a browser or an
// editor without Qt's font fallback draws no Chinese with: each family list
// gets the family Qt draws Chinese with, then the generic ones.
QByteArray WithChineseFontFamilies(QByteArray svg, const QFont &font)
{
    const QString chinese = QRawFont::fromFont(font, QFontDatabase::SimplifiedChinese).familyName();
    QStringList fallbacks;
    if (!chinese.isEmpty())
        fallbacks.append(QLatin1Char('\'') + chinese.toHtmlEscaped() + QLatin1Char('\''));
    fallbacks.append(QStringLiteral("'Noto Sans CJK SC', 'Source Han Sans SC', 'Microsoft YaHei', 'PingFang SC', sans-serif"));
    static const QRegularExpression family(QStringLiteral("font-family=\"([^\"]*)\""));
    QString text = QString::fromUtf8(svg);
    QString written;
    qsizetype from = 0;
    for (auto match = family.globalMatch(text); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        QString names = found.captured(1).trimmed();
        if (!names.startsWith(QLatin1Char('\'')))
            names = QLatin1Char('\'') + names + QLatin1Char('\'');
        written += QStringView(text).mid(from, found.capturedStart() - from);
        written += QStringLiteral("font-family=\"%1, %2\"").arg(names, fallbacks.join(QStringLiteral(", ")));
        from = found.capturedEnd();
    }
    written += QStringView(text).mid(from);
    return written.toUtf8();
}

} // namespace

QImage ChartImage(QChartView *view, qreal scale)
{
    const QSize size = view->viewport()->size();
    QImage image((QSizeF(size) * scale).toSize(), QImage::Format_ARGB32);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    RenderView(view, painter);
    painter.end();
    return image;
}

QByteArray ChartPngBytes(QChartView *view, qreal scale)
{
    QImage image = ChartImage(view, scale);
    // A viewer shows the picture at its pixels, not at half of them.
    image.setDevicePixelRatio(1);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        throw OmbrolexError(QStringLiteral("无法生成PNG图片。"));
    return bytes;
}

QByteArray ChartSvgBytes(QChartView *view, const QString &title)
{
    const QSize size = view->viewport()->size();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(size);
    generator.setViewBox(QRect(QPoint(0, 0), size));
    generator.setTitle(title);
    QPainter painter(&generator);
    RenderView(view, painter);
    painter.end();
    return WithChineseFontFamilies(bytes, view->chart()->font());
}
