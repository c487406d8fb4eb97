// A balloon that points at an input box: an error icon and one line of text
// in a box with a pointer to the box it names, hidden again after a delay.
//
// It never takes the mouse or the focus: clicks pass through to whatever it
// covers. It stays on the screen of the box it points at, below the box when
// there is room and above it otherwise.
#pragma once

#include <QFrame>
#include <QPainterPath>

class QLabel;
class QTimer;

class TBalloonHint : public QFrame
{
    Q_OBJECT

public:
    explicit TBalloonHint(QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    void setHideAfter(int milliseconds);
    // Shows the balloon pointing at a rectangle in global coordinates.
    void showAt(const QRect &screenRect);
    // The rectangle it points at, and whether the pointer is on its top edge
    // (the balloon below the rectangle).
    QRect target() const { return m_target; }
    bool pointsUp() const { return m_pointsUp; }
    // The tip of the pointer, in global coordinates.
    QPoint pointerTip() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QPainterPath outline() const;
    void place();

    QLabel *m_icon;
    QLabel *m_text;
    QTimer *m_hideTimer;
    QRect m_target;
    bool m_pointsUp = true;
    int m_pointerX = 16;
};
