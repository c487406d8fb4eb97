// The key filter of the five input boxes: of the characters typed, only the
// digits, the characters that can belong to a written number (point, comma,
// sign, exponent letter, blank) and backspace reach the box; other letters are
// dropped. Pasted text is not filtered. The recalculation validates the text,
// so nothing that changes a number's value is lost on the way.
#pragma once

#include <QObject>

class QKeyEvent;

class TNumericKeyFilter : public QObject
{
public:
    using QObject::QObject;

    // True when the key's character is discarded.
    static bool EditFlowKKeyPress(const QKeyEvent &key);
    static bool BelongsToNumber(QChar ch);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
