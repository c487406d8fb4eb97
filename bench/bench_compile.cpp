// Compiling a storm intensity formula, with Google Benchmark: the annual
// maxima extracted from 60 years of minute records listing every minute
// (31.5 million lines, about 700 MB, written to a temporary folder first),
// and the whole compilation of a 60-year table of annual maxima with all
// three distributions (best).
//
// The records are made up: on one day in ten a storm of 30–180 minutes with
// 0.1–3.0 mm a minute; a fixed seed keeps them the same. After Google
// Benchmark's table it prints
//   records extraction: X M lines/s / records extraction goal (>= 3 M lines/s): met|missed
//   records extraction peak memory: X MB / … goal (< 100 MB): met|missed
//   compile 60 years: X ms / compile 60 years goal (< 1000 ms): met|missed
// A missed goal fails nothing.

#include "AnnualMaxima.h"
#include "MinuteRecords.h"
#include "StormFormulaCompilation.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// These are the goals main prints verdicts against; a value measured against them decides only
// "met" or "missed".
constexpr int Years = 60;
constexpr double LinesGoal = 3e6;
constexpr double MemoryGoalMiB = 100;
constexpr double CompileGoalMilliseconds = 1000;

// ru_maxrss is the whole process's peak so far, so it also counts what Qt and the benchmark
// library allocated before the extraction.
double PeakResidentMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // kB on Linux
}

// Writes the records in blocks, so writing them needs no memory either.
qint64 WriteRecords(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return -1;
    // The fixed seed makes every run write the same records.
    std::mt19937 random(20261215);
    std::uniform_real_distribution<double> chance(0, 1);
    std::uniform_int_distribution<int> startMinute(0, 1439);
    std::uniform_int_distribution<int> length(30, 180);
    std::uniform_int_distribution<int> tenths(1, 30);
    QByteArray block;
    block.reserve(1 << 21);
    qint64 lines = 0;
    int stormLeft = 0;
    // 60 years from 2000 contain 15 leap years, so 21,915 days × 1440 minutes give 31,557,600
    // lines.
    for (QDate day(2000, 1, 1); day < QDate(2000 + Years, 1, 1); day = day.addDays(1)) {
        char date[12];
        std::snprintf(date, sizeof date, "%04d-%02d-%02d ", day.year(), day.month(), day.day());
        // A storm starts on about one day in ten, at a random minute of that day; other days get
        // -1, which no minute matches.
        const int stormStart = chance(random) < 0.1 ? startMinute(random) : -1;
        for (int minute = 0; minute < 1440; ++minute) {
            // stormLeft is not reset at midnight, so a storm of 100 minutes starting at minute
            // 1400 runs 60 minutes into the next day.
            if (minute == stormStart)
                stormLeft = length(random);
            char line[40];
            int size = 0;
            if (stormLeft > 0) {
                --stormLeft;
                // The depth is drawn in tenths and printed as whole and tenth: 23 becomes "2.3"
                // and 5 becomes "0.5".
                const int depth = tenths(random);
                // The longest line, "YYYY-MM-DD 23:59,3.0\n", has 21 characters, well inside the
                // 40-byte buffer.
                size = std::snprintf(line, sizeof line, "%s%02d:%02d,%d.%d\n", date, minute / 60, minute % 60, depth / 10, depth % 10);
            } else {
                size = std::snprintf(line, sizeof line, "%s%02d:%02d,0\n", date, minute / 60, minute % 60);
            }
            block.append(line, size);
            ++lines;
        }
        // The block is flushed once it passes 1 MiB. A day adds about 30 KB, so it stays under the
        // 2 MiB reserved and never reallocates.
        if (block.size() > (1 << 20)) {
            if (file.write(block) != block.size())
                return -1;
            block.clear();
        }
    }
    // The last partial block is written here; a short write returns -1, and main then stops with
    // exit code 1.
    if (file.write(block) != block.size())
        return -1;
    return lines;
}

TAnnualMaxima SixtyYearTable()
{
    std::mt19937 random(60);
    // Each year's scale comes from a Gumbel distribution and is floored at 0.3 below.
    std::extreme_value_distribution<double> storm(1.0, 0.35);
    std::uniform_real_distribution<double> noise(-0.05, 0.05);
    TAnnualMaxima sample;
    sample.durations = DefaultCompileDurations();
    sample.series.resize(sample.durations.size());
    for (int year = 1961; year < 1961 + Years; ++year) {
        sample.years.push_back(year);
        const double scale = std::max(0.3, storm(random));
        double previous = 0;
        for (size_t d = 0; d < sample.durations.size(); ++d) {
            const double t = sample.durations[d];
            // Each depth is at least the one before it in the list, so a year's depths never fall
            // from one duration to the next; with scale 1 and no noise, t = 60 gives 660 / 71^0.72
            // ≈ 30.7.
            const double depth = std::max(previous, 11.0 * scale * (1 + noise(random)) * t / std::pow(t + 11, 0.72));
            previous = depth;
            sample.series[d].push_back({year, depth, {}});
        }
    }
    return sample;
}

struct Measured
{
    // -1 means not measured; main prints the extraction lines only when the rate is 0 or more.
    double linesPerSecond = -1;
    double peakMiB = -1;
};

void ExtractRecords(benchmark::State &state, const QString *path, qint64 lines, Measured *measured)
{
    // The benchmark is registered with one iteration, so this body runs once and its timing is the
    // one reported.
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        TAnnualMaxima sample;
        TRecordExtractionOptions options;
        if (!ExtractAnnualMaxima(*path, options, sample) || sample.years.size() != size_t(Years)) {
            state.SkipWithError("extraction failed");
            return;
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // For example, 31,557,600 lines in 10 s give about 3.16 M lines/s, which meets the goal.
        measured->linesPerSecond = double(lines) / seconds;
        measured->peakMiB = PeakResidentMiB();
        benchmark::DoNotOptimize(sample);
    }
    // An extraction that fails returns before this line, so no counter is set.
    state.counters["lines/s"] = measured->linesPerSecond;
}

class TimeRecorder : public benchmark::ConsoleReporter
{
public:
    // Colours are used only when standard output is a terminal.
    TimeRecorder() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            // Only plain iteration rows without errors are used, so aggregate rows such as means
            // do not overwrite the time. The adjusted time is in the run's unit, so at
            // kMillisecond 12.5 × 1e3 / 1e3 stays 12.5 ms.
            if (run.run_type == Run::RT_Iteration && !run.error_occurred && run.benchmark_name() == "compile 60 years")
                milliseconds = run.GetAdjustedRealTime() * 1e3 / benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    double milliseconds = -1;
};

void CompileTable(benchmark::State &state)
{
    // The table is built once outside the loop, so only the compilation is timed.
    const TAnnualMaxima sample = SixtyYearTable();
    TCompileOptions options;
    options.distribution.reset();
    for (auto _ : state) {
        TCompilationResult result = CompileStormFormula(sample, options);
        benchmark::DoNotOptimize(result);
    }
}

const char *Verdict(bool met)
{
    return met ? "met" : "missed";
}

} // namespace

int main(int argc, char **argv)
{
    // Initialize removes its own flags from argc and argv before QCoreApplication sees them.
    benchmark::Initialize(&argc, argv);
    QCoreApplication application(argc, argv);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("records.csv"));
    const qint64 lines = WriteRecords(path);
    if (lines < 0) {
        std::fprintf(stderr, "the records could not be written to %s\n", qPrintable(path));
        return 1;
    }
    Measured measured;
    // The path and the results are passed by pointer; both live in main until after the benchmarks
    // have run.
    benchmark::RegisterBenchmark("records extraction", ExtractRecords, &path, lines, &measured)
        ->Unit(benchmark::kSecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark("compile 60 years", CompileTable)->Unit(benchmark::kMillisecond);
    TimeRecorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    benchmark::Shutdown();
    // The large file is removed as soon as the runs end; the temporary folder goes when main
    // returns.
    QFile::remove(path);
    // This holds only if the extraction ran and succeeded, and not when it failed or a filter left
    // it out.
    if (measured.linesPerSecond >= 0) {
        std::printf("records extraction: %.2f M lines/s (%lld lines)\n", measured.linesPerSecond / 1e6, lines);
        std::printf("records extraction goal (>= %g M lines/s): %s\n", LinesGoal / 1e6, Verdict(measured.linesPerSecond >= LinesGoal));
        std::printf("records extraction peak memory: %.1f MB\n", measured.peakMiB);
        std::printf("records extraction peak memory goal (< %g MB): %s\n", MemoryGoalMiB, Verdict(measured.peakMiB < MemoryGoalMiB));
    }
    if (recorder.milliseconds >= 0) {
        std::printf("compile 60 years: %.3f ms\n", recorder.milliseconds);
        std::printf("compile 60 years goal (< %g ms): %s\n", CompileGoalMilliseconds,
                    Verdict(recorder.milliseconds < CompileGoalMilliseconds));
    }
    return 0;
}
