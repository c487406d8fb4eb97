// A second program saving the last-used state through the program's own code,
// so that tests can have two of them close at the same moment.
//   ombrolex-test-lastdata-writer PATH NAME TIMES
// writes the state named NAME (see LastDataWriter.h) TIMES times to PATH.

#include "LastDataWriter.h"

#include "OmbrolexError.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 4)
        return 2;
    const TLastData state = LastDataWriter::stateNamed(arguments[2]);
    const int times = arguments[3].toInt();
    try {
        for (int i = 0; i < times; ++i)
            state.write(arguments[1]);
    } catch (const OmbrolexError &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
