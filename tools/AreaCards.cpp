// ombrolex-area-cards STORM_TSV OUTPUT_DIR
//
// Draws one area card per city-list entry of the catalogue into OUTPUT_DIR,
// named as the area window looks for them ("<省>-<市>.png"). Cards of
// entries no longer in the catalogue are removed.
#include "AreaCard.h"
#include "PictureFile.h"
#include "OmbrolexError.h"

#include <QDir>
#include <QGuiApplication>
#include <QSet>

#include <cstdio>

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: ombrolex-area-cards STORM_TSV OUTPUT_DIR\n");
        return 2;
    }
    try {
        QDir output(arguments[2]);
        if (!QDir().mkpath(output.path()))
            throw OmbrolexError(QStringLiteral("无法建立文件夹 %1").arg(output.path()));
        QSet<QString> written;
        for (const TAreaCard &card : ReadAreaCards(arguments[1])) {
            SavePngPicture(PaintAreaCard(card), output.filePath(card.fileName()));
            written.insert(card.fileName());
        }
        for (const QString &name : output.entryList({QStringLiteral("*-*.png")}, QDir::Files)) {
            if (!written.contains(name))
                output.remove(name);
        }
    } catch (const OmbrolexError &error) {
        std::fprintf(stderr, "ombrolex-area-cards: %s\n", error.what());
        return 1;
    }
    return 0;
}
