/*
 * Builds the About dialog by hand: a group box of centred lines for the name, version, formula
 * count, last update, web address and licence, with each link opening through DesktopServices.
 * Every position is scaled from 96 dots per inch. ShowAbout creates the dialog once, refreshes its
 * texts and centres it over the main window before showing it modally.
 */
#include "UnitAbout.h"
#include "DesktopServices.h"

#include "OmbrolexBuildConfig.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

QLabel *centredLine(QWidget *parent, const QString &text = {})
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

TFormAbout::TFormAbout()
    : QDialog(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint)
{
    setWindowTitle(u"关于"_s);
    QFont font(u"微软雅黑"_s);
    font.setPixelSize(scaled(12));
    setFont(font);

    ButtonOK = new QPushButton(u"确定"_s, this);
    GroupBox5 = new QGroupBox(this);
    Label2 = centredLine(GroupBox5, u"霁川衡流"_s);
    QFont bold = font;
    bold.setBold(true);
    Label2->setFont(bold);
    Label_Version = centredLine(GroupBox5);
    Label_FormulaNum = centredLine(GroupBox5);
    Label_LastUpdateDate = centredLine(GroupBox5);
    const QString web = QString::fromUtf8(BuildConfig::WebAddress);
    // The address is HTML-escaped because the label renders rich text and the address goes into
    // both the href and the visible text.
    LinkLabel1 = centredLine(GroupBox5, u"<a href=\"%1\">%1</a>"_s.arg(web.toHtmlEscaped()));
    LinkLabel1->setTextFormat(Qt::RichText);
    LinkLabel1->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(LinkLabel1, &QLabel::linkActivated, this, &TFormAbout::LinkLabel1LinkClick);
    // Linking Qt Charts makes the program GPL: the box says so.
    const QString licence = QString::fromUtf16(LicenseAddress);
    Label_License = centredLine(GroupBox5, u"自由软件，按 <a href=\"%1\">GPL-3.0-or-later</a> 发布"_s.arg(licence));
    Label_License->setTextFormat(Qt::RichText);
    Label_License->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // Both links go through the same slot, which opens whatever address was clicked.
    connect(Label_License, &QLabel::linkActivated, this, &TFormAbout::LinkLabel1LinkClick);
    connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
    ButtonOK->setDefault(true);

    // Designed at 96 pixels per inch: client 249 × 160, inner margin 8, and
    // one line more for the licence.
    setFixedSize(scaled(249), scaled(180));
    GroupBox5->setGeometry(scaled(8), scaled(4), scaled(233), scaled(136));
    const QList<QLabel *> lines{Label2, Label_Version, Label_FormulaNum, Label_LastUpdateDate, LinkLabel1,
                                Label_License};
    // The lines stack 20 design pixels apart from 7, so the sixth starts at 107 and ends at 127,
    // inside the group box's 136.
    for (int index = 0; index < lines.size(); ++index)
        lines[index]->setGeometry(scaled(10), scaled(7 + 20 * index), scaled(213), scaled(20));
    ButtonOK->setGeometry(scaled(87), scaled(147), scaled(75), scaled(25));
}

int TFormAbout::scaled(int pixels) const
{
    // Integer scaling: at 144 dots per inch, 249 × 144 / 96 = 373.5, truncated to 373.
    return pixels * logicalDpiX() / 96;
}

void TFormAbout::setTexts(const QString &version, const QString &count, const QString &date)
{
    Label_Version->setText(u"版本：Ver%1"_s.arg(version));
    Label_FormulaNum->setText(u"公式总数：%1"_s.arg(count));
    Label_LastUpdateDate->setText(u"最后更新：%1"_s.arg(date));
}

void TFormAbout::LinkLabel1LinkClick(const QString &link)
{
    DesktopServices::openUrl(QUrl(link), this);
}

void ShowAbout(std::unique_ptr<TFormAbout> &FormAbout, QWidget *mainWindow, const QString &version,
               const QString &count, const QString &date)
{
    // The dialog is kept in the caller's pointer and reused on later calls.
    if (!FormAbout)
        FormAbout = std::make_unique<TFormAbout>();
    FormAbout->setTexts(version, count, date);
    if (mainWindow) {
        // Moving by the difference of the two centres puts the dialog at the centre of the main
        // window's frame.
        FormAbout->move(mainWindow->frameGeometry().center() - FormAbout->rect().center());
    }
    FormAbout->exec();
}
