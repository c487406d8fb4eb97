// A combo box for long item texts: the shown text ends in "…" where it does
// not fit, the whole text is its hint, and the pop-up list is as wide as its
// longest item (within the screen).
#pragma once

#include <QComboBox>

class TElidingComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit TElidingComboBox(QWidget *parent = nullptr);

    // The text as shown in the box.
    QString shownText() const;
    void showPopup() override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    int textRoom() const;
};
