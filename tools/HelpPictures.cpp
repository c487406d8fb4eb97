// ombrolex-help-pictures OUTPUT_DIR SOURCE...
//
// Draws each help picture source (auxiliary/help/*.txt) into OUTPUT_DIR as a
// PNG of the same base name. Content that does not fit fails the build.
#include "HelpPicture.h"
#include "PictureFile.h"
#include "OmbrolexError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>

// Exits with 2 when no source follows OUTPUT_DIR and with 1 on the first OmbrolexError, so one bad
// source stops the whole run; pictures already drawn before it stay in OUTPUT_DIR.
int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 3) {
        std::fprintf(stderr, "usage: ombrolex-help-pictures OUTPUT_DIR SOURCE...\n");
        return 2;
    }
    try {
        const QDir output(arguments[1]);
        // mkpath also succeeds when the folder already exists, so a rerun overwrites the earlier
        // pictures in place.
        if (!QDir().mkpath(output.path()))
            throw OmbrolexError(QStringLiteral("无法建立文件夹 %1").arg(output.path()));
        for (const QString &sourcePath : arguments.mid(2)) {
            QFile source(sourcePath);
            // Text mode turns CRLF into LF while reading, so sources with either line ending reach
            // the parser alike after UTF-8 decoding.
            if (!source.open(QIODevice::ReadOnly | QIODevice::Text))
                throw OmbrolexError(QStringLiteral("无法读取 %1：%2").arg(sourcePath, source.errorString()));
            const QString name = QFileInfo(sourcePath).fileName();
            const THelpPicture picture = ParseHelpPicture(QString::fromUtf8(source.readAll()), name);
            // completeBaseName drops only the last suffix, e.g. "a.b.txt" becomes "a.b.png".
            SavePngPicture(PaintHelpPicture(picture, name),
                           output.filePath(QFileInfo(sourcePath).completeBaseName() + QStringLiteral(".png")));
        }
    } catch (const OmbrolexError &error) {
        std::fprintf(stderr, "ombrolex-help-pictures: %s\n", error.what());
        return 1;
    }
    return 0;
}
