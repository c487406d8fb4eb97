// The application icon, in every size drawn at build time from
// desktop/com.nubexora.Ombrolex.svg: the windows' icon, the same picture the
// desktop's menu shows.
#pragma once

#include <QIcon>

QIcon ApplicationIcon();
