// Parse-and-evaluate of the expressions the catalogue produces, by TFormula
// and by muparser doing the same work (muparser with "g" defined as the same
// left-associative logarithm operator). Each expression is parsed anew on
// every evaluation, as the program does on every keystroke.
//
// Besides Google Benchmark's table it prints, per expression and overall,
// "name ratio: value" with value = muparser's CPU time ÷ ours: 1 or more means
// ours is at least as fast.

#include "UnitFormula.h"

#include <benchmark/benchmark.h>
#include <muParser.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Case
{
    const char *name;
    const char *expression; // as the program writes it
    const char *muparserExpression; // the same, spaced where muparser would read "eg5" as a name
};

// A composed style-one formula, a style-two formula with ln, and the kinds of
// interval-parameter expression (after LG/LN and P/t substitution).
const std::vector<Case> &Cases()
{
    static const std::vector<Case> cases{
        {"style_one", "2001*(1+0.811*(10g2))/(10+8)^(0.711)", "2001*(1+0.811*(10g2))/(10+8)^(0.711)"},
        {"style_two_ln", "(1600+900*(eg5))/(15+10)^(0.7)", "(1600+900*(e g 5))/(15+10)^(0.7)"},
        {"parameter_lg", "0.5+0.12*10g2", "0.5+0.12*10g2"},
        {"parameter_ln", "2000+100*eg2", "2000+100*e g 2"},
        {"parameter_t", "8+0.01*10", "8+0.01*10"},
    };
    return cases;
}

double Logarithm(double base, double value)
{
    return std::log2(value) / std::log2(base);
}

void Ours(benchmark::State &state, const Case &c)
{
    const QString expression = QString::fromUtf8(c.expression);
    for (auto _ : state)
        benchmark::DoNotOptimize(TFormula().Calc(expression));
}

void Muparser(benchmark::State &state, const Case &c)
{
    mu::Parser parser;
    parser.DefineConst("e", 2.71828);
    parser.DefineOprt("g", Logarithm, mu::prPOW, mu::oaLEFT);
    const std::string expression = c.muparserExpression;
    for (auto _ : state) {
        parser.SetExpr(expression);
        benchmark::DoNotOptimize(parser.Eval());
    }
}

class TimeRecorder : public benchmark::ConsoleReporter
{
public:
    // Colours only on a terminal, so that logs stay plain text.
    TimeRecorder()
        : ConsoleReporter(isatty(fileno(stdout)) ? OO_Defaults : OO_None)
    {
    }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            times[run.benchmark_name()] = run.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }

    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char **argv)
{
    // Both engines must agree before their speed is compared.
    for (const Case &c : Cases()) {
        mu::Parser parser;
        parser.DefineConst("e", 2.71828);
        parser.DefineOprt("g", Logarithm, mu::prPOW, mu::oaLEFT);
        parser.SetExpr(c.muparserExpression);
        const double theirs = parser.Eval();
        const double ours = TFormula().Calc(QString::fromUtf8(c.expression));
        if (std::fabs(theirs - ours) > 1e-9 * std::fabs(ours)) {
            std::fprintf(stderr, "%s: muparser %.17g, ours %.17g\n", c.name, theirs, ours);
            return 1;
        }
    }

    benchmark::Initialize(&argc, argv);
    for (const Case &c : Cases()) {
        benchmark::RegisterBenchmark((std::string("ombrolex/") + c.name).c_str(), Ours, c);
        benchmark::RegisterBenchmark((std::string("muparser/") + c.name).c_str(), Muparser, c);
    }
    TimeRecorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    benchmark::Shutdown();

    double logSum = 0;
    int compared = 0;
    for (const Case &c : Cases()) {
        const auto ours = recorder.times.find(std::string("ombrolex/") + c.name);
        const auto theirs = recorder.times.find(std::string("muparser/") + c.name);
        if (ours == recorder.times.end() || theirs == recorder.times.end() || ours->second <= 0)
            continue;
        const double ratio = theirs->second / ours->second;
        std::printf("evaluator_%s ratio: %.2f\n", c.name, ratio);
        logSum += std::log(ratio);
        ++compared;
    }
    if (compared > 0)
        std::printf("evaluator ratio: %.2f\n", std::exp(logSum / compared));
    return 0;
}
