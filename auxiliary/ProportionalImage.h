// A picture control that draws its picture scaled to fit, up or down,
// keeping the aspect ratio, centred in the control.
#pragma once

#include <QPixmap>
#include <QWidget>

class TProportionalImage : public QWidget
{
    Q_OBJECT

public:
    explicit TProportionalImage(QWidget *parent = nullptr);

    void setPicture(const QPixmap &picture);
    const QPixmap &picture() const { return m_picture; }
    // Where the picture is drawn, in the control's coordinates.
    QRect pictureRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_picture;
};
