/*
 * Builds a dialog holding five hidden picture labels from the program's resources, tagged 1 to 5.
 * showPictureOf hides every direct child label, shows the one whose Tag matches and fixes the
 * dialog to its size. A mouse release on any picture accepts the dialog. ShowParameterHelp creates
 * the dialog only while the caller's QPointer is empty and reuses it afterwards, so the pictures
 * are loaded once per dialog.
 */
#include "UnitMyHint.h"

#include <QEvent>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace {

QLabel *helpPicture(QWidget *parent, int tag, const QString &resource)
{
    auto *image = new QLabel(parent);
    image->setPixmap(QPixmap(resource));
    image->setProperty("Tag", tag);
    image->setCursor(Qt::PointingHandCursor);
    image->hide();
    return image;
}

} // namespace

TFormMyHint::TFormMyHint(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
    , Image1(helpPicture(this, 1, u":/help/1-return-period.png"_s))
    , Image2(helpPicture(this, 2, u":/help/2-duration.png"_s))
    , Image3(helpPicture(this, 3, u":/help/3-flow-coefficient.png"_s))
    , Image4(helpPicture(this, 4, u":/help/4-catchment-area.png"_s))
    , Image5(helpPicture(this, 5, u":/help/5-runoff-coefficient.png"_s))
{
    for (QLabel *image : {Image1, Image2, Image3, Image4, Image5})
        image->installEventFilter(this);
}

void TFormMyHint::showPictureOf(int tag, const QString &buttonCaption)
{
    // The last character is cut off, so "重现期：" becomes "重现期"; the qMin keeps an empty caption
    // empty instead of chopping more than it holds.
    setWindowTitle(buttonCaption.chopped(qMin<qsizetype>(1, buttonCaption.size())));
    QLabel *chosen = nullptr;
    // Each label is hidden first so the previous call's picture does not remain; a tag that
    // matches no label leaves nothing shown.
    for (QLabel *image : findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
        image->hide();
        if (image->property("Tag").toInt() == tag)
            chosen = image;
    }
    if (!chosen)
        return;
    // Natural pixels: the pictures are not scaled for the screen.
    const QSize size = chosen->pixmap().deviceIndependentSize().toSize();
    setFixedSize(size);
    chosen->setGeometry(0, 0, size.width(), size.height());
    chosen->show();
    chosen->raise();
}

bool TFormMyHint::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sits only on the five labels, so a release on any of them ends exec() as
    // accepted.
    if (event->type() == QEvent::MouseButtonRelease && qobject_cast<QLabel *>(watched)) {
        accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void ShowParameterHelp(QPointer<TFormMyHint> &FormMyHint, QWidget *owner, int tag, const QString &buttonCaption)
{
    // The QPointer turns null if the dialog was deleted, for example with its owner, and a new one
    // is then built.
    if (!FormMyHint)
        FormMyHint = new TFormMyHint(owner);
    FormMyHint->showPictureOf(tag, buttonCaption);
    FormMyHint->exec();
}
