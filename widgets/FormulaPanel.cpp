/*
 * Shows a composed formula as five labels. A left and a right part flank a middle panel holding a
 * numerator, a rule and a denominator; the denominator is a base followed by a smaller exponent.
 * layoutPieces() sets all geometry by hand from the panel's size, m_topHeight and m_bottom1Width.
 * showFormula() sets the texts, shrinks the fonts until the formula fits, then recentres the
 * denominator. A message state hides the labels and paints a caption instead, and a resize refits
 * the fonts and resets the base width to half.
 */
#include "FormulaPanel.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>

namespace {

// Fonts are sized in pixels, so callers pass values already adjusted by scaled().
QFont pixelFont(const QString &family, int pixels)
{
    QFont font(family);
    font.setPixelSize(pixels);
    return font;
}

// The width of the label's text in its current font, not the label's own width.
int textWidth(const QLabel *label)
{
    return QFontMetrics(label->font()).horizontalAdvance(label->text());
}

} // namespace

TFormulaPanel::TFormulaPanel(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("PanelFormula"));
    setFrameShape(QFrame::NoFrame);
    // The panel's own font is used only for the caption that paintEvent draws.
    setFont(pixelFont(QStringLiteral("宋体"), scaled(14)));

    const QFont labelFont = pixelFont(QStringLiteral("微软雅黑"), scaled(14));
    auto makeLabel = [&](QWidget *owner, const char *name, Qt::Alignment alignment) {
        auto *label = new QLabel(owner);
        label->setObjectName(QString::fromLatin1(name));
        label->setFont(labelFont);
        label->setAlignment(alignment);
        return label;
    };
    LabelFormulaLeft = makeLabel(this, "LabelFormulaLeft", Qt::AlignLeft | Qt::AlignVCenter);
    LabelFormulaRight = makeLabel(this, "LabelFormulaRight", Qt::AlignLeft | Qt::AlignVCenter);
    PanelMid = new QWidget(this);
    PanelMid->setObjectName(QStringLiteral("PanelMid"));
    LabelFormulaTop = makeLabel(PanelMid, "LabelFormulaTop", Qt::AlignCenter);
    Bevel1 = new QFrame(PanelMid);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    PanelBottom = new QWidget(PanelMid);
    PanelBottom->setObjectName(QStringLiteral("PanelBottom"));
    LabelFormulaBottom1 = makeLabel(PanelBottom, "LabelFormulaBottom1", Qt::AlignRight | Qt::AlignVCenter);
    LabelFormulaBottom2 = makeLabel(PanelBottom, "LabelFormulaBottom2", Qt::AlignLeft | Qt::AlignTop);
    // The exponent starts at 11/14 of the main size, a ratio that fitFonts() keeps.
    LabelFormulaBottom2->setFont(pixelFont(QStringLiteral("微软雅黑"), scaled(11)));

    // The sample shown until the first formula is composed.
    LabelFormulaLeft->setText(QStringLiteral("i = "));
    LabelFormulaTop->setText(QStringLiteral("2011(1+0.811lgP)"));
    LabelFormulaBottom1->setText(QStringLiteral("(t+8)"));
    LabelFormulaBottom2->setText(QStringLiteral("0.711"));
    LabelFormulaRight->setText(QStringLiteral("L/s.ha"));
}

int TFormulaPanel::scaled(int pixels) const
{
    // Scales from 96 DPI; at 144 DPI, 14 pixels become 21.
    return pixels * logicalDpiY() / 96;
}

void TFormulaPanel::showFormula(const TComposedFormula &formula)
{
    LabelFormulaLeft->setText(formula.left);
    LabelFormulaTop->setText(formula.top);
    LabelFormulaBottom1->setText(formula.bottom1);
    LabelFormulaBottom2->setText(formula.bottom2);
    LabelFormulaRight->setText(formula.right);
    // The fonts come first, and the layout before the centring, because centreDenominator() reads
    // the numerator label's new width.
    fitFonts();
    layoutPieces();
    centreDenominator();
}

void TFormulaPanel::fitFonts()
{
    // Every keystroke shows the same formula again: measure it once.
    const QString fitted = QStringList{LabelFormulaLeft->text(), LabelFormulaTop->text(), LabelFormulaBottom1->text(),
                                       LabelFormulaBottom2->text(), LabelFormulaRight->text(), QString::number(width())}
                               .join(QChar(0));
    // The key joins the five texts and the width with NUL separators, so any text change or resize
    // forces a new fit.
    if (fitted == m_fittedFor)
        return;
    m_fittedFor = fitted;
    // The designed sizes, smaller only as far as a long formula needs to be
    // shown whole.
    const QString family = QStringLiteral("微软雅黑");
    // Tries each size down from the scaled 14 pixels and takes the first that fits, or 6 pixels
    // regardless. Example: width 300, left 20, right 45 and a numerator of 180 give 253, which
    // fits at 14.
    for (int pixels = scaled(14); pixels >= 6; --pixels) {
        const QFont main = pixelFont(family, pixels);
        const QFont exponent = pixelFont(family, pixels * 11 / 14);
        const QFontMetrics m(main);
        const int fraction = qMax(m.horizontalAdvance(LabelFormulaTop->text()),
                                  m.horizontalAdvance(LabelFormulaBottom1->text())
                                      + QFontMetrics(exponent).horizontalAdvance(LabelFormulaBottom2->text()));
        const int needed = m.horizontalAdvance(LabelFormulaLeft->text()) + m.horizontalAdvance(LabelFormulaRight->text())
            + fraction + 8;
        if (needed <= width() || pixels == 6) {
            // The exponent label alone gets the smaller font.
            for (QLabel *label : {LabelFormulaLeft, LabelFormulaTop, LabelFormulaBottom1, LabelFormulaRight})
                label->setFont(main);
            LabelFormulaBottom2->setFont(exponent);
            return;
        }
    }
}

TComposedFormula TFormulaPanel::pieces() const
{
    TComposedFormula shown;
    shown.left = LabelFormulaLeft->text();
    shown.top = LabelFormulaTop->text();
    shown.bottom1 = LabelFormulaBottom1->text();
    shown.bottom2 = LabelFormulaBottom2->text();
    shown.right = LabelFormulaRight->text();
    return shown;
}

void TFormulaPanel::showFormulaState()
{
    LabelFormulaLeft->show();
    LabelFormulaRight->show();
    PanelMid->show();
    m_caption.clear();
    update();
}

void TFormulaPanel::showMessage(const QString &caption)
{
    LabelFormulaLeft->hide();
    LabelFormulaRight->hide();
    PanelMid->hide();
    m_caption = caption;
    update();
}

bool TFormulaPanel::isMessageState() const
{
    // PanelMid's hidden state serves as the flag, since the two state methods always hide and show
    // it together with the side labels.
    return PanelMid->isHidden();
}

// Denominator and exponent together stand centred under the numerator: the
// right-justified base gets half the spare width plus its own text.
void TFormulaPanel::centreDenominator()
{
    const int base = textWidth(LabelFormulaBottom1);
    const int exponent = textWidth(LabelFormulaBottom2);
    // Example: a numerator 200 wide, base 60 and exponent 20 give (200 - 80) / 2 + 60 = 120. The
    // right-aligned base then ends at 121, where the exponent begins.
    m_bottom1Width = (LabelFormulaTop->width() - (base + exponent)) / 2 + base;
    layoutPieces();
}

void TFormulaPanel::PanelFormulaResize()
{
    // The numerator gets half the height less one pixel. Example: height 50 puts the numerator in
    // rows 0–23, the rule in 24–25 and the denominator from 26.
    m_topHeight = height() / 2 - 1;
    // Laid out first, so the PanelBottom width read below is the new one.
    layoutPieces();
    // Re-centring waits for the next composition.
    m_bottom1Width = PanelBottom->width() / 2;
    layoutPieces();
}

void TFormulaPanel::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    fitFonts();
    PanelFormulaResize();
}

void TFormulaPanel::layoutPieces()
{
    const int h = height();
    const int leftWidth = textWidth(LabelFormulaLeft);
    const int rightWidth = textWidth(LabelFormulaRight);
    LabelFormulaLeft->setGeometry(0, 0, leftWidth, h);
    LabelFormulaRight->setGeometry(width() - rightWidth, 0, rightWidth, h);
    const int midLeft = leftWidth + 2;
    // Two-pixel gaps separate the middle panel from the side labels, and the width never goes
    // negative.
    const int midWidth = qMax(0, width() - rightWidth - 2 - midLeft);
    PanelMid->setGeometry(midLeft, 0, midWidth, h);

    LabelFormulaTop->setGeometry(1, 0, qMax(0, midWidth - 2), m_topHeight);
    Bevel1->setGeometry(0, m_topHeight, midWidth, 2);
    const int bottomTop = m_topHeight + 2;
    PanelBottom->setGeometry(0, bottomTop, midWidth, qMax(0, h - bottomTop));
    const int bottomHeight = PanelBottom->height();
    // No minimum: a denominator wider than the numerator gets a narrower label.
    const int baseWidth = qMax(0, m_bottom1Width);
    LabelFormulaBottom1->setGeometry(1, 0, baseWidth, bottomHeight);
    // The exponent takes what remains of the middle width after a one-pixel inset on each side.
    LabelFormulaBottom2->setGeometry(1 + baseWidth, 0, qMax(0, midWidth - 1 - baseWidth - 1), bottomHeight);
}

void TFormulaPanel::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    // With no caption, the panel is in formula state and only the frame is painted.
    if (m_caption.isEmpty())
        return;
    QPainter painter(this);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, m_caption);
}
