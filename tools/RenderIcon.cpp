// ombrolex-render-icon: the application icon's PNG sizes from its SVG, at
// build time, into a hicolor icon theme tree (NxN/apps/NAME.png).
//
//   ombrolex-render-icon ICON.svg OUTPUT_DIR NAME SIZE...

#include "PictureFile.h"
#include "OmbrolexError.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

// Exits with 2 on a wrong argument count or size and with 1 when the SVG, a folder or a save
// fails; sizes run in the given order, and PNGs written before a failure stay.
int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList arguments = QGuiApplication::arguments();
    // At least one SIZE must follow ICON.svg, OUTPUT_DIR and NAME.
    if (arguments.size() < 5) {
        err << "usage: ombrolex-render-icon ICON.svg OUTPUT_DIR NAME SIZE...\n";
        return 2;
    }
    // The SVG is loaded once and rendered again for each size.
    QSvgRenderer renderer(arguments.at(1));
    if (!renderer.isValid()) {
        err << "cannot read the icon " << arguments.at(1) << '\n';
        return 1;
    }
    for (const QString &sizeText : arguments.mid(4)) {
        bool ok = false;
        const int size = sizeText.toInt(&ok);
        // toInt refuses text such as "48px" or "4.5"; zero and negative sizes are refused as well.
        if (!ok || size <= 0) {
            err << "not a size: " << sizeText << '\n';
            return 2;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage's pixels are not initialised, so it is cleared to transparent before
        // drawing.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // The SVG is stretched to fill the whole square at this size.
        renderer.render(&painter, QRectF(0, 0, size, size));
        // Painting is finished before the image is saved.
        painter.end();
        // Both %2 take the same size, e.g. OUTPUT_DIR "out" and size 48 give "out/48x48/apps".
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(arguments.at(2)).arg(size);
        const QString file = folder + QLatin1Char('/') + arguments.at(3) + QStringLiteral(".png");
        if (!QDir().mkpath(folder)) {
            err << "cannot create " << folder << '\n';
            return 1;
        }
        // SavePngPicture reports failure by throwing; here that becomes the message and exit code
        // 1.
        try {
            SavePngPicture(image, file);
        } catch (const OmbrolexError &error) {
            err << error.message() << '\n';
            return 1;
        }
    }
    return 0;
}
