// ombrolex-manual MARKDOWN PDF
//
// Lays the user manual out as an A4 PDF with page numbers.
#include "ManualPdf.h"
#include "OmbrolexError.h"

#include <QFile>
#include <QGuiApplication>

#include <cstdio>

// Exits with 2 on a wrong argument count and with 1 when the source cannot be read or the layout
// throws an OmbrolexError.
int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: ombrolex-manual MARKDOWN PDF\n");
        return 2;
    }
    try {
        QFile source(arguments[1]);
        // Text mode reads CRLF as LF, and the bytes are decoded as UTF-8 before layout.
        if (!source.open(QIODevice::ReadOnly | QIODevice::Text))
            throw OmbrolexError(QStringLiteral("无法读取 %1：%2").arg(arguments[1], source.errorString()));
        // The second argument is a fixed title handed to the PDF writer; arguments[2] is only the
        // output path.
        WriteManualPdf(QString::fromUtf8(source.readAll()), QStringLiteral("霁川衡流 软件说明书"), arguments[2]);
    } catch (const OmbrolexError &error) {
        std::fprintf(stderr, "ombrolex-manual: %s\n", error.what());
        return 1;
    }
    return 0;
}
