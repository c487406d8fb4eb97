// Opening a document or a web address with the desktop's default program.
// Tests install a hook to see what would be opened instead of opening it.
#pragma once

#include <QUrl>

#include <functional>

namespace DesktopServices {

// Opens the address; a failure is not reported (the shell says nothing either).
void openUrl(const QUrl &url);

using Hook = std::function<void(const QUrl &url)>;
// Replaces the desktop by the hook (tests); an empty hook restores it.
void setHook(Hook hook);

} // namespace DesktopServices
