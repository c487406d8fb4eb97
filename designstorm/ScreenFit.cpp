/*
 * Shrinks the wanted size to the room left inside the frame margins, centres it on the anchor, and
 * clamps its corner so the whole rectangle stays in that room.
 */
#include "ScreenFit.h"

#include <algorithm>

QRect FitOnScreen(const QSize &wanted, const QPoint &anchor, const QRect &available, const QMargins &frame)
{
    const QRect room = available.marginsRemoved(frame);
    const QSize size = wanted.boundedTo(room.size());
    const int x = std::clamp(anchor.x() - size.width() / 2, room.left(), room.right() + 1 - size.width());
    const int y = std::clamp(anchor.y() - size.height() / 2, room.top(), room.bottom() + 1 - size.height());
    return {QPoint(x, y), size};
}
