// Where a window goes so that it lies wholly on the screen: as large as it
// asks where the screen allows, centred on its anchor (the opener's centre),
// moved in from the edges. Frame margins (title bar, borders) are the
// window system's and are left out of the rectangle given.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

QRect FitOnScreen(const QSize &wanted, const QPoint &anchor, const QRect &available, const QMargins &frame);
