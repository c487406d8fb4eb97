// The key filter of the five input boxes: of the characters typed, only the
// digits, "." and backspace reach the box. Pasted text is not filtered; the
// recalculation validates it.
#pragma once

#include <QObject>

class TNumericKeyFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
