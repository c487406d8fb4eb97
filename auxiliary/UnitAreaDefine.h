// The applicable-area picture window beside the main window.
//
// TFormAreaDefine is a small borderless tool window showing the picture of
// the area a city's formulas apply to, found in the picture folder (AppDir +
// "res/") by the province's and the city's names. It sits against the main
// window's right edge and follows it when the main window moves, is resized
// or maximised, always on the screen; it can be
// dragged away by the picture and toggles between its default size and the
// picture's natural size on a double-click.
//
// TAreaDefine holds the one window of a main window: ShowAreaDefine creates
// it on first use and shows or hides it for a city; the menu toggle destroys
// and re-creates it. The main window wires:
//
//     TAreaDefine AreaDefine{this, paths.AppDir + "res/"};
//     // last step of every city load, when the menu item is checked:
//     AreaDefine.ShowAreaDefine(province, city);
//     // menu_ShowAreaDefine triggered(checked):
//     AreaDefine.menu_ShowAreaDefineClick(checked, province, city);
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QFrame;
class TProportionalImage;

// Where a window of size goes beside owner (frame geometries) on the
// screen's available area: on the right, or on the left where only the left
// has room for it, its top moved up so that its bottom stays on the screen;
// with room on neither side, in the screen's lower right corner.
QPoint PlaceBeside(const QRect &owner, const QSize &size, const QRect &screen);

class TFormAreaDefine : public QWidget
{
    Q_OBJECT

public:
    // The extensions tried, in this order; the format follows the extension.
    static inline const QStringList AreaPictureExts{QStringLiteral(".jpg"), QStringLiteral(".png"),
                                                    QStringLiteral(".gif"), QStringLiteral(".bmp")};

    // A window of the owner (the main window), created at the default size.
    explicit TFormAreaDefine(QWidget *owner);

    TProportionalImage *Image_AreaDefine;
    QFrame *Bevel1;
    QFrame *Bevel2;
    QFrame *Bevel3;
    QFrame *Bevel4;

    // Shows the picture at path beside the owner; false when no file is
    // there. A file that cannot be decoded raises OmbrolexError naming it,
    // and the window keeps its picture, place and visibility.
    bool FindAreaPicture(const QString &path);
    // Against the owner's right edge, frame included, top aligned.
    void placeBesideOwner();
    void Image_AreaDefineDblClick();

    // 300 × 350 at 96 pixels per inch, scaled to the window's.
    QSize defaultSize() const;
    int scaled(int pixels) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void pictureMouseEvent(QMouseEvent *event);

    QWidget *m_owner;
    // The press on the picture that may start a drag, and for platforms
    // without a system move, where the window was grabbed.
    bool m_pressed = false;
    bool m_movingByHand = false;
    QPoint m_pressGlobal;
    QPoint m_grabOffset;
};

class TAreaDefine
{
public:
    TAreaDefine(QWidget *owner, QString pictureFolder);
    ~TAreaDefine();
    TAreaDefine(const TAreaDefine &) = delete;
    TAreaDefine &operator=(const TAreaDefine &) = delete;

    // The window, or none before the first ShowAreaDefine and after the menu
    // item was unchecked.
    TFormAreaDefine *FormAreaDefine() const { return m_form; }

    // Creates the window on first use, then shows the first picture found,
    // extension by extension ("<省>.jpg", "<省>-<市>.jpg", "<省>.png", ...), or
    // hides the window when there is none. A picture that cannot be decoded
    // is reported in an error box and changes nothing. True when shown.
    bool ShowAreaDefine(const QString &province, const QString &city);
    // The menu item's click, with its new check state. Nothing while the
    // owner is not visible; checked shows the city's picture, unchecked
    // destroys the window.
    void menu_ShowAreaDefineClick(bool checked, const QString &province, const QString &city);

    // The error box ("出错：" + message, caption "错误", error icon); tests
    // install a sink to read it instead. An empty sink restores the box.
    using ErrorSink = std::function<void(const QString &caption, const QString &text)>;
    static void setErrorSink(ErrorSink sink);

private:
    QWidget *m_owner;
    QString m_pictureFolder;
    QPointer<TFormAreaDefine> m_form;
};
