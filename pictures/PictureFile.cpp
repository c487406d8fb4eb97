#include "PictureFile.h"
#include "OmbrolexError.h"

#include <QSaveFile>

using namespace Qt::StringLiterals;

void SavePngPicture(const QImage &image, const QString &path)
{
    QSaveFile file(path);
    // Unbuffered, so that a write the disk refuses fails here, not at close.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw OmbrolexError(u"无法写入 %1：%2"_s.arg(path, file.errorString()));
    if (!image.save(&file, "PNG") || !file.commit())
        throw OmbrolexError(u"无法写入 %1：%2"_s.arg(path, file.errorString()));
}
