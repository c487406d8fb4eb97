#include "ChartPicture.h"

#include "OmbrolexError.h"

#include <QBuffer>
#include <QChartView>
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
    return bytes;
}
