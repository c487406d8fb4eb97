// A one-pixel frame that takes the highlight colour while its widget has the
// keyboard focus, for lists and text boxes whose style shows no focus.
//
// A palette change at focus changes only: a style sheet would do the same
// but slows down every text the widget lays out.
#pragma once

#include <QObject>

class QFrame;

class TFocusFrame : public QObject
{
    Q_OBJECT

public:
    static void install(QFrame *frame);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit TFocusFrame(QFrame *frame);
    void colour(bool focused);

    QFrame *m_frame;
};
