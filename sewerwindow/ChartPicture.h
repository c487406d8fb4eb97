// A chart view as a picture file: PNG at a fixed scale, SVG at its size.
//
// The PNG is rendered into an image of the view's size times the scale,
// with that scale as the image's device pixel ratio; the painter works in
// the view's own pixels, so the ratio is applied once and the whole chart,
// title included, fills the picture whatever the screen's ratio. The SVG
// names, after each font family Qt writes, the family Qt draws Chinese with
// and generic fallbacks, so that any viewer finds Chinese glyphs.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

class QChartView;

QImage ChartImage(QChartView *view, qreal scale);
// Raises OmbrolexError when the image cannot be encoded.
QByteArray ChartPngBytes(QChartView *view, qreal scale = 2);
QByteArray ChartSvgBytes(QChartView *view, const QString &title);
