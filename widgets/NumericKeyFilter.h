// The key filter of the five input boxes: of the characters typed, only the
// digits, "." and backspace reach the box. Pasted text is not filtered; the
// recalculation validates it.
#pragma once

#include <QObject>

class QKeyEvent;

class TNumericKeyFilter : public QObject
{
public:
    using QObject::QObject;

    // True when the key's character is discarded.
    static bool EditFlowKKeyPress(const QKeyEvent &key);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
