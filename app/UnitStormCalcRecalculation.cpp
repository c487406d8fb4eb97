// Recalculation: the five inputs read, the engine run, its outcome shown.

#include "UnitStormCalc.h"

#include "BalloonHint.h"
#include "FormulaPanel.h"
#include "InputFields.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>

#include <algorithm>
#include <optional>

void TFormStormCalc::EditRepeatYearKeyUp()
{
    // A value on the way to the one being typed (P = 0 before 0.5) may not
    // calculate: the report says why, and the next key goes on typing.
    m_typing = true;
    try {
        Recalculate();
    } catch (...) {
        m_typing = false;
        throw;
    }
    m_typing = false;
}

bool TFormStormCalc::watchInputKeys(QLineEdit *edit, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        m_keysDown.insert({edit, key->key()});
        // Enter moves on to the next box, as Tab does.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            const std::array<QLineEdit *, 5> boxes = inputBoxes();
            const auto at = std::find(boxes.begin(), boxes.end(), edit);
            if (at != boxes.end()) {
                QLineEdit *next = *(at + 1 == boxes.end() ? boxes.begin() : at + 1);
                // A city that picks P from a list shows the list instead.
                if (next == EditRepeatYear && !next->isVisible()) {
                    ComboBoxRepeatYear->setFocus(Qt::TabFocusReason);
                } else {
                    next->setFocus(Qt::TabFocusReason);
                    next->selectAll();
                }
            }
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::KeyRelease) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Every key released in an input box recalculates, whatever the key,
        // if its press came to this box too.
        if (m_keysDown.remove({edit, key->key()}))
            guarded([this] { EditRepeatYearKeyUp(); });
        return false;
    }
    if (event->type() == QEvent::FocusOut) {
        // Keys held while the focus leaves (Tab, or a box that opened) were
        // pressed for this box only.
        for (auto it = m_keysDown.begin(); it != m_keysDown.end();) {
            if (it->first == edit)
                it = m_keysDown.erase(it);
            else
                ++it;
        }
    }
    return false;
}

void TFormStormCalc::ComboBoxFormulaInCityChange()
{
    m_presenter.pickFormula(ComboBoxFormulaInCity->currentIndex());
}

void TFormStormCalc::ComboBoxRepeatYearChange()
{
    m_presenter.pickRepeatYear(ComboBoxRepeatYear->currentIndex());
}

void TFormStormCalc::Recalculate()
{
    // The boxes as they stand, also after a change made with signals blocked.
    const std::array<QLineEdit *, 5> boxes = inputBoxes();
    for (size_t i = 0; i < boxes.size(); ++i)
        m_presenter.setInputText(int(i), boxes[i]->text());
    m_presenter.setFormulaItem(ComboBoxFormulaInCity->currentIndex());
    m_presenter.recalculate(m_typing);
}

std::array<QLineEdit *, 5> TFormStormCalc::inputBoxes() const
{
    return {EditRepeatYear, EditStormTime, EditFlowK, EditFlowArea, EditRunoffCoefficient};
}

void TFormStormCalc::showOutcome()
{
    const TCalculationOutcome &outcome = m_presenter.outcome();
    // The panel's state is decided once: toggling its pieces on every
    // keystroke costs more than the calculation. Nothing selected: no
    // formula of another place stays in view.
    std::optional<QString> message = outcome.panelMessage;
    if (!message && m_presenter.city().isEmpty())
        message = QString();
    if (!message)
        PanelFormula->showFormulaState();
    if (outcome.composed)
        PanelFormula->showFormula(*outcome.composed);
    if (message)
        PanelFormula->showMessage(*message);

    // A long report keeps its place, so q and Q stay in view while typing.
    const int scrolled = Memo_Result->verticalScrollBar()->value();
    Memo_Result->showReport(m_presenter.report());
    Memo_Result->verticalScrollBar()->setValue(scrolled);

    if (const auto wrong = m_presenter.wrongInput()) {
        // What is wrong with it: not a number, or not above zero.
        showInputError(inputBoxes()[size_t(*wrong)],
                       InputFieldErrorText(*wrong, m_presenter.inputTexts()[size_t(*wrong)]));
    } else {
        BalloonHint1->hide();
        m_balloonBox = nullptr;
    }
}

void TFormStormCalc::showInputError(QLineEdit *edit, const QString &message)
{
    // Typing in another box keeps the focus there: the balloon shows which
    // box is wrong without pulling the user back to it.
    const std::array<QLineEdit *, 5> boxes = inputBoxes();
    if (std::find(boxes.begin(), boxes.end(), QApplication::focusWidget()) == boxes.end())
        edit->setFocus();
    m_balloonBox = edit;
    BalloonHint1->setText(message);
    BalloonHint1->setHideAfter(5000);
    BalloonHint1->showAt(QRect(edit->mapToGlobal(edit->rect().topLeft()), edit->mapToGlobal(edit->rect().bottomRight())));
}
