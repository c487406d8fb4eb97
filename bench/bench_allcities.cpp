// Every city of the catalogue loaded and calculated in the ready main window
// (offscreen), as clicking down the lists would: each province's click loads
// and calculates its first city, then each further city is clicked
// (ListBoxCityClick reads the city's records, fills the formula box and
// recalculates). Every city is thus loaded and calculated once per pass.
//
// One unmeasured warm-up pass, then --passes=N timed passes (default 5); it
// prints the median pass:
//   all cities: X ms / all cities per city: Y ms / all cities calculated: N cities

#include "ReadyWindow.h"

#include "OmbrolexError.h"

#include <QElapsedTimer>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Pass
{
    double milliseconds = 0;
    int cities = 0;
    int withoutReport = 0;
};

Pass runPass(TFormStormCalc &window)
{
    Pass pass;
    QElapsedTimer timer;
    timer.start();
    for (int province = 0; province < window.ListBoxProvince->count(); ++province) {
        ReadyWindow::selectRow(window.ListBoxProvince, province);
        window.ListBoxProvinceClick();
        for (int city = 0; city < window.ListBoxCity->count(); ++city) {
            if (city > 0) {
                ReadyWindow::selectRow(window.ListBoxCity, city);
                window.ListBoxCityClick();
            }
            ++pass.cities;
            if (window.Memo_Result->document()->isEmpty())
                ++pass.withoutReport;
        }
    }
    pass.milliseconds = double(timer.nsecsElapsed()) / 1e6;
    // What the clicks left for the event loop (repaints) is not timed.
    QCoreApplication::processEvents();
    return pass;
}

} // namespace

int main(int argc, char **argv)
{
    int passes = 5;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--passes=", 9) == 0)
            passes = std::max(1, std::atoi(argv[i] + 9));
        // Google Benchmark's options, passed to every benchmark, mean nothing here.
    }

    ReadyWindow ready(argc, argv);
    if (!ready.start())
        return 1;

    std::vector<Pass> timed;
    try {
        const Pass warmUp = runPass(ready.window());
        if (warmUp.withoutReport > 0)
            std::fprintf(stderr, "%d of %d cities showed no report\n", warmUp.withoutReport, warmUp.cities);
        for (int i = 0; i < passes; ++i)
            timed.push_back(runPass(ready.window()));
    } catch (const OmbrolexError &error) {
        const auto current = [](const QListWidget *list) {
            return list->currentItem() ? list->currentItem()->text() : QString();
        };
        std::fprintf(stderr, "%s %s: %s\n", qPrintable(current(ready.window().ListBoxProvince)),
                     qPrintable(current(ready.window().ListBoxCity)), qPrintable(error.message()));
        return 1;
    }
    if (ready.failed() || timed.front().cities == 0)
        return 1;

    std::sort(timed.begin(), timed.end(), [](const Pass &a, const Pass &b) { return a.milliseconds < b.milliseconds; });
    const Pass &median = timed[timed.size() / 2];
    std::printf("all cities: %.2f ms\n", median.milliseconds);
    std::printf("all cities per city: %.3f ms\n", median.milliseconds / median.cities);
    std::printf("all cities calculated: %d cities\n", median.cities);
    return 0;
}
