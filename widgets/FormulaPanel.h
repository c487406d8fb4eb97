// The formula panel: the selected formula in textbook form.
//
// A left side ("q=" or "i="), a fraction (numerator over a 2-pixel bar, a
// denominator with a smaller raised exponent) and a unit. Two states: the
// formula state shows the five labels; the message state hides the left
// side, the fraction and the unit and shows one caption line instead, while
// the labels keep their texts (a picture export still draws them).
#pragma once

#include "FormulaComposer.h"

#include <QFrame>

class QLabel;

class TFormulaPanel : public QFrame
{
    Q_OBJECT

public:
    explicit TFormulaPanel(QWidget *parent = nullptr);

    // Sets the five pieces and centres the denominator under the numerator.
    void showFormula(const TComposedFormula &formula);
    // The five pieces the labels hold (the display and calculation texts
    // stay empty).
    TComposedFormula pieces() const;
    void showFormulaState();
    void showMessage(const QString &caption);
    QString caption() const { return m_caption; }
    bool isMessageState() const;

    QLabel *LabelFormulaLeft;
    QLabel *LabelFormulaTop;
    QLabel *LabelFormulaBottom1;
    QLabel *LabelFormulaBottom2;
    QLabel *LabelFormulaRight;
    QWidget *PanelMid;
    QFrame *Bevel1;
    QWidget *PanelBottom;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void PanelFormulaResize();
    void centreDenominator();
    void fitFonts();
    void layoutPieces();
    int scaled(int pixels) const;

    QString m_caption;
    // What the fonts were last fitted to: the five texts and the width.
    QString m_fittedFor;
    int m_topHeight = 20;
    int m_bottom1Width = 0;
};
