// A balloon that points at an input box: an error icon and one line of text,
// hidden again after a delay.
#pragma once

#include <QFrame>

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
    // Shows the balloon under the screen rectangle it points at.
    void showAt(const QRect &screenRect);

private:
    QLabel *m_icon;
    QLabel *m_text;
    QTimer *m_hideTimer;
};
