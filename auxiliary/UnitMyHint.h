// The parameter help window: one picture of the design rules of GB
// 50015-2003 (2009 edition) for each of the five inputs, shown at its
// natural pixel size. The pictures are drawn at build time from
// auxiliary/help/ and carried inside the program.
//
// The main window keeps one QPointer<TFormMyHint> and calls, from the click
// of any of its five parameter buttons (tags 1 to 5):
//
//     ShowParameterHelp(FormMyHint, this, button->property("Tag").toInt(), button->text());
#pragma once

#include <QDialog>
#include <QPointer>

class QLabel;

class TFormMyHint : public QDialog
{
    Q_OBJECT

public:
    explicit TFormMyHint(QWidget *owner);

    // Tags 1 to 5, in this order.
    QLabel *Image1;
    QLabel *Image2;
    QLabel *Image3;
    QLabel *Image4;
    QLabel *Image5;

    // Caption: the button's caption less its last character (the colon);
    // shows only the picture of the tag and takes its size.
    void showPictureOf(int tag, const QString &buttonCaption);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// SpeedButton1Click: creates the window on first use (owned by owner), shows
// the parameter's picture and runs the window modally until a click on the
// picture or its close button.
void ShowParameterHelp(QPointer<TFormMyHint> &FormMyHint, QWidget *owner, int tag, const QString &buttonCaption);
