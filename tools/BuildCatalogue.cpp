// Build-time tool: enciphers the catalogue's text source into one database
// file under the password of the build settings.
//
//   ombrolex-build-catalogue SOURCE_DIR OUTPUT_FILE

#include "CatalogueBuilder.h"
#include "OmbrolexError.h"

#include <OmbrolexBuildConfig.h>

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: ombrolex-build-catalogue SOURCE_DIR OUTPUT_FILE\n");
        return 2;
    }
    try {
        TCatalogueBuilder::build(args.at(1), args.at(2), QByteArray(BuildConfig::DatabasePassword));
    } catch (const OmbrolexError &error) {
        std::fprintf(stderr, "ombrolex-build-catalogue: %s\n", error.what());
        return 1;
    }
    return 0;
}
