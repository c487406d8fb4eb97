#include "DesktopServices.h"

#include <QDesktopServices>

namespace DesktopServices {
namespace {

Hook &hook()
{
    static Hook instance;
    return instance;
}

} // namespace

void openUrl(const QUrl &url)
{
    if (hook()) {
        hook()(url);
        return;
    }
    QDesktopServices::openUrl(url);
}

void setHook(Hook newHook)
{
    hook() = std::move(newHook);
}

} // namespace DesktopServices
