#include "ApplicationIcon.h"

#include <QDirIterator>

QIcon ApplicationIcon()
{
    QIcon icon;
    // Small sizes are drawn for their size, not scaled down from a large one.
    QDirIterator it(QStringLiteral(":/icons"), {QStringLiteral("*.png")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        icon.addFile(it.next());
    return icon;
}
