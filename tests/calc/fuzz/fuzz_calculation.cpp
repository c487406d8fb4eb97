// libFuzzer target: random text through the evaluator and the formula
// composition. Any unsound outcome aborts so that the fuzzer keeps the input.

#include "FuzzEntry.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString problem = FuzzOneInput(data, size);
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", problem.toUtf8().constData());
        std::abort();
    }
    return 0;
}
