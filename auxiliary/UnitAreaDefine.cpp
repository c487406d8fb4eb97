#include "UnitAreaDefine.h"
#include "ProportionalImage.h"
#include "OmbrolexError.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QImageReader>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

TAreaDefine::ErrorSink &errorSink()
{
    static TAreaDefine::ErrorSink instance;
    return instance;
}

void showError(QWidget *parent, const QString &message)
{
    const QString caption = u"错误"_s;
    const QString text = u"出错："_s + message;
    if (errorSink()) {
        errorSink()(caption, text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, parent);
    box.exec();
}

QFrame *edgeLine(QWidget *parent, QFrame::Shape shape)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(shape);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

TFormAreaDefine::TFormAreaDefine(QWidget *owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint)
    , Image_AreaDefine(new TProportionalImage(this))
    , Bevel1(edgeLine(this, QFrame::HLine))
    , Bevel2(edgeLine(this, QFrame::HLine))
    , Bevel3(edgeLine(this, QFrame::VLine))
    , Bevel4(edgeLine(this, QFrame::VLine))
    , m_owner(owner)
{
    setWindowTitle(u"暴雨强度公式适用范围"_s);
    // The main window keeps the keyboard focus while the picture changes.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    QFont font(u"微软雅黑"_s);
    font.setPixelSize(scaled(12));
    setFont(font);
    Image_AreaDefine->setToolTip(u"双击放大"_s);
    Image_AreaDefine->installEventFilter(this);
    m_owner->installEventFilter(this);
    resize(defaultSize());
}

int TFormAreaDefine::scaled(int pixels) const
{
    return pixels * logicalDpiX() / 96;
}

QSize TFormAreaDefine::defaultSize() const
{
    return QSize(scaled(300), scaled(350));
}

bool TFormAreaDefine::FindAreaPicture(const QString &path)
{
    const QFileInfo file(path);
    if (!file.isFile())
        return false;
    QImageReader reader(path, file.suffix().toLower().toLatin1());
    const QImage picture = reader.read();
    if (picture.isNull())
        throw OmbrolexError(u"无法显示适用范围图片“%1”：文件已损坏或不是%2图片。请换一个图片，或把它从 res 文件夹中删去。"_s
                                .arg(QDir::toNativeSeparators(path), file.suffix().toUpper()));
    Image_AreaDefine->setPicture(QPixmap::fromImage(picture));
    placeBesideOwner();
    show();
    return true;
}

QPoint PlaceBeside(const QRect &owner, const QSize &size, const QRect &screen)
{
    const int rightRoom = screen.right() - owner.right();
    const int leftRoom = owner.left() - screen.left();
    const int lowest = std::max(screen.top(), screen.bottom() + 1 - size.height());
    // Beside the owner, never over it: it shows the numbers the card
    // belongs to. The right side while the window fits there.
    if (rightRoom >= size.width())
        return {owner.right() + 1, std::clamp(owner.top(), screen.top(), lowest)};
    if (leftRoom >= size.width())
        return {owner.left() - size.width(), std::clamp(owner.top(), screen.top(), lowest)};
    // No room either side (a wide or maximised owner): on the screen in its
    // lower right corner, clear of the title bar's buttons and the inputs.
    return {std::max(screen.left(), screen.right() + 1 - size.width()), lowest};
}

void TFormAreaDefine::placeBesideOwner()
{
    move(PlaceBeside(m_owner->frameGeometry(), frameGeometry().size(), m_owner->screen()->availableGeometry()));
}

void TFormAreaDefine::Image_AreaDefineDblClick()
{
    const QSize picture = Image_AreaDefine->picture().size();
    const QSize natural(scaled(picture.width()), scaled(picture.height()));
    // Only the width decides: a picture as wide as the window goes back to
    // the default size even when the heights differ.
    if (width() == natural.width())
        resize(defaultSize());
    else
        resize(natural);
}

void TFormAreaDefine::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int line = scaled(2);
    Bevel1->setGeometry(0, 0, width(), line);
    Bevel2->setGeometry(0, height() - line, width(), line);
    Bevel3->setGeometry(0, 0, line, height());
    Bevel4->setGeometry(width() - line, 0, line, height());
    const int inset = line + scaled(2);
    Image_AreaDefine->setGeometry(rect().adjusted(inset, inset, -inset, -inset));
}

bool TFormAreaDefine::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_owner) {
        // The owner's move (WMMOVE), and its resize and maximising, which
        // change the edge the window stands against: only a window on the
        // screen follows.
        const QEvent::Type type = event->type();
        if ((type == QEvent::Move || type == QEvent::Resize || type == QEvent::WindowStateChange) && isVisible())
            placeBesideOwner();
        return false;
    }
    if (watched == Image_AreaDefine) {
        switch (event->type()) {
        case QEvent::MouseButtonDblClick:
            m_pressed = false;
            Image_AreaDefineDblClick();
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
            pictureMouseEvent(static_cast<QMouseEvent *>(event));
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Any button drags the window as if by a title bar. The system move starts
// once the mouse moves, so that a double-click still reaches the picture;
// where the platform has no system move, the window follows by hand.
void TFormAreaDefine::pictureMouseEvent(QMouseEvent *event)
{
    const QPoint global = event->globalPosition().toPoint();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        m_pressed = true;
        m_movingByHand = false;
        m_pressGlobal = global;
        m_grabOffset = global - pos();
        break;
    case QEvent::MouseMove:
        if (m_movingByHand) {
            move(global - m_grabOffset);
        } else if (m_pressed && (global - m_pressGlobal).manhattanLength() >= QApplication::startDragDistance()) {
            m_pressed = false;
            if (!windowHandle() || !windowHandle()->startSystemMove()) {
                m_movingByHand = true;
                move(global - m_grabOffset);
            }
        }
        break;
    case QEvent::MouseButtonRelease:
        if (event->buttons() == Qt::NoButton) {
            m_pressed = false;
            m_movingByHand = false;
        }
        break;
    default:
        break;
    }
}

TAreaDefine::TAreaDefine(QWidget *owner, QString pictureFolder)
    : m_owner(owner)
    , m_pictureFolder(std::move(pictureFolder))
{
    if (!m_pictureFolder.endsWith(u'/'))
        m_pictureFolder += u'/';
}

TAreaDefine::~TAreaDefine()
{
    delete m_form;
}

bool TAreaDefine::ShowAreaDefine(const QString &province, const QString &city)
{
    if (!m_form)
        m_form = new TFormAreaDefine(m_owner);
    // Without a selection there is no name to look for.
    if (!province.isEmpty() && !city.isEmpty()) {
        try {
            for (const QString &extension : TFormAreaDefine::AreaPictureExts) {
                if (m_form->FindAreaPicture(m_pictureFolder + province + extension)
                    || m_form->FindAreaPicture(m_pictureFolder + province + u'-' + city + extension))
                    return true;
            }
        } catch (const OmbrolexError &error) {
            showError(m_owner, error.message());
            return false;
        }
    }
    m_form->hide();
    return false;
}

void TAreaDefine::menu_ShowAreaDefineClick(bool checked, const QString &province, const QString &city)
{
    if (!m_owner->isVisible())
        return;
    if (checked) {
        ShowAreaDefine(province, city);
    } else if (m_form) {
        delete m_form;
    }
}

void TAreaDefine::setErrorSink(ErrorSink sink)
{
    errorSink() = std::move(sink);
}
