/*
 * Opens addresses through a replaceable hook and reports failure through a replaceable sink. Both
 * are function-local statics made on first use; an empty hook or sink means the desktop or the
 * message box is used.
 */
#include "DesktopServices.h"

#include <QDesktopServices>
#include <QDir>
#include <QMessageBox>

namespace DesktopServices {
namespace {

Hook &hook()
{
    static Hook instance;
    return instance;
}

NoticeSink &noticeSink()
{
    static NoticeSink instance;
    return instance;
}

void ShowNotice(QWidget *parent, const QString &message)
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("提示"), message, QMessageBox::Ok, parent);
    // The path or address can be selected and copied from the box.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    box.exec();
}

} // namespace

QString NotOpenedText(const QUrl &url)
{
    // Local files are named by their path with the platform's separators, other addresses by their
    // full text.
    if (url.isLocalFile()) {
        return QStringLiteral("没有找到可以打开此文件的程序（例如PDF阅读器）。请用相应的程序打开：\n%1")
            .arg(QDir::toNativeSeparators(url.toLocalFile()));
    }
    return QStringLiteral("没有找到可以打开网址的浏览器。请在浏览器中打开：\n%1").arg(url.toString());
}

bool openUrl(const QUrl &url, QWidget *parent)
{
    // The notice comes only when opening failed, and the return value still reports the failure.
    const bool opened = hook() ? hook()(url) : QDesktopServices::openUrl(url);
    if (!opened) {
        if (noticeSink())
            noticeSink()(parent, NotOpenedText(url));
        else
            ShowNotice(parent, NotOpenedText(url));
    }
    return opened;
}

void setHook(Hook newHook)
{
    hook() = std::move(newHook);
}

void setNoticeSink(NoticeSink sink)
{
    noticeSink() = std::move(sink);
}

} // namespace DesktopServices
