/*
 * Stores a pixmap and paints it into pictureRect with smooth scaling; setPicture schedules a
 * repaint.
 */
#include "ProportionalImage.h"

#include <QPainter>

TProportionalImage::TProportionalImage(QWidget *parent)
    : QWidget(parent)
{
}

void TProportionalImage::setPicture(const QPixmap &picture)
{
    m_picture = picture;
    update();
}

QRect TProportionalImage::pictureRect() const
{
    if (m_picture.isNull())
        return {};
    // A 400×200 picture in a 300×300 control scales to 300×150 and is placed at (0, 75).
    const QSize size = m_picture.size().scaled(this->size(), Qt::KeepAspectRatio);
    return QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

void TProportionalImage::paintEvent(QPaintEvent *)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(pictureRect(), m_picture);
}
