// The Qt resource that carries the enciphered formula catalogue.
#pragma once

#include <QString>

inline const QString CatalogueResourcePath = QStringLiteral(":/STORM");
