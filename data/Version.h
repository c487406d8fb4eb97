// The version text: the caption, the data version the catalogue must carry,
// the About box and the update check all use this one constant.
#pragma once

#include <QString>

namespace Ombrolex {
inline const QString Version = QStringLiteral("1.10");
}
