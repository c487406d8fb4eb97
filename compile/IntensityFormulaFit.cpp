/*
 * Fits the storm intensity formulas by splitting their parameters. For fixed b and n the formula
 * is linear in A1 and A1·C (or A), so PowerFit::solve finds those by least squares and returns the
 * sum of squares left. minimum scans (b, n) on a 51 × 39 grid and refines the four lowest points
 * with a Nelder–Mead simplex. FitTotalFormula and FitSingleFormula then solve once more at the
 * chosen b and n to read the coefficients. PowerFit keeps a reference to the cells, so it must not
 * outlive the vector it was built from.
 */
#include "IntensityFormulaFit.h"

#include "OmbrolexError.h"

#include <Eigen/Dense>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

// The formula's shape for given b and n: the linear coefficients by least
// squares, and the sum of squares they leave.
struct LinearPart
{
    // The defaults are zero coefficients and an infinite sum, so a solve that yields no finite
    // coefficients ranks last in every comparison.
    Eigen::Vector2d coefficients = Eigen::Vector2d::Zero();
    double sse = std::numeric_limits<double>::infinity();
};

class PowerFit
{
public:
    // The log periods are computed once and reused by every objective call; each period must be
    // positive for log10.
    PowerFit(const std::vector<TIntensityCell> &cells, bool withPeriod) : m_cells(cells), m_withPeriod(withPeriod)
    {
        for (const TIntensityCell &cell : cells)
            m_logPeriods.push_back(std::log10(cell.period));
    }

    // The normal equations of one or two columns, w = (t + b)^-n and w·lgP,
    // solved by Eigen's LDLT; the sum of squares from the residuals.
    LinearPart solve(double b, double n) const
    {
        std::vector<double> weights(m_cells.size());
        Eigen::Matrix2d normal = Eigen::Matrix2d::Zero();
        Eigen::Vector2d right = Eigen::Vector2d::Zero();
        for (size_t r = 0; r < m_cells.size(); ++r) {
            // Worked example: t = 10, b = 5, n = 0.7 gives 15^−0.7 ≈ 0.150.
            weights[r] = std::pow(m_cells[r].duration + b, -n);
            // Without the period term the second column is 0 and the normal matrix is singular, so
            // only its (0,0) entry is used below.
            const Eigen::Vector2d row(weights[r], m_withPeriod ? weights[r] * m_logPeriods[r] : 0.0);
            normal.noalias() += row * row.transpose();
            right.noalias() += row * m_cells[r].intensity;
        }
        LinearPart part;
        if (m_withPeriod) {
            part.coefficients = normal.ldlt().solve(right);
        } else if (normal(0, 0) > 0) {
            part.coefficients(0) = right(0) / normal(0, 0);
        }
        // A non-finite solution returns with sse still infinite, so the search moves away from
        // that (b, n).
        if (!part.coefficients.allFinite())
            return part;
        part.sse = 0;
        for (size_t r = 0; r < m_cells.size(); ++r) {
            // In the single-period case coefficients(1) stays 0, so the log term drops out.
            const double fitted = weights[r] * (part.coefficients(0) + part.coefficients(1) * m_logPeriods[r]);
            const double difference = fitted - m_cells[r].intensity;
            part.sse += difference * difference;
        }
        return part;
    }

    // b below 0 is outside: the sum at 0 plus a steep wall, so the simplex
    // turns back.
    double objective(double b, double n) const
    {
        // The wall grows with the square of the overshoot: b = −0.01 adds 100, and b = −1 adds
        // 10⁶.
        if (b < 0)
            return solve(0, n).sse + 1e6 * b * b;
        return solve(b, n).sse;
    }

    std::array<double, 2> minimum() const
    {
        struct Point
        {
            double b, n, value;
        };
        std::vector<Point> grid;
        // The grid takes b from 0 to 100 in steps of 2 and n from 0.1 to 2.0 in steps of 0.05,
        // which is 1989 evaluations.
        for (int bi = 0; bi <= 50; ++bi) {
            for (int ni = 0; ni <= 38; ++ni) {
                const double b = 2.0 * bi;
                const double n = 0.1 + 0.05 * ni;
                grid.push_back({b, n, objective(b, n)});
            }
        }
        // Only the four lowest are ordered; the rest of the vector is left unsorted.
        std::partial_sort(grid.begin(), grid.begin() + 4, grid.end(),
                          [](const Point &l, const Point &r) { return l.value < r.value; });
        std::array<double, 2> best{grid[0].b, grid[0].n};
        double bestValue = grid[0].value;
        for (int s = 0; s < 4; ++s) {
            const auto [found, value] = simplex(grid[size_t(s)].b, grid[size_t(s)].n);
            if (value < bestValue) {
                bestValue = value;
                best = found;
            }
        }
        // The wall is only a penalty, so a vertex can end slightly below 0. It is clamped here,
        // and callers re-solve at the clamped b.
        if (best[0] < 0)
            best[0] = 0;
        return best;
    }

private:
    // Nelder and Mead's simplex in (b, n).
    std::pair<std::array<double, 2>, double> simplex(double b, double n) const
    {
        using Vertex = std::array<double, 2>;
        // The initial simplex steps 1 in b and 0.02 in n from the start point.
        std::array<Vertex, 3> v{Vertex{b, n}, Vertex{b + 1.0, n}, Vertex{b, n + 0.02}};
        std::array<double, 3> f{};
        for (int i = 0; i < 3; ++i)
            f[i] = objective(v[i][0], v[i][1]);
        for (int iteration = 0; iteration < 2000; ++iteration) {
            std::array<int, 3> order{0, 1, 2};
            std::sort(order.begin(), order.end(), [&](int l, int r) { return f[l] < f[r]; });
            const int lo = order[0], mid = order[1], hi = order[2];
            // b to a billionth of a minute, n to a billionth: far below
            // the digits a formula is published with.
            const double size = std::max(std::abs(v[hi][0] - v[lo][0]), std::abs(v[hi][1] - v[lo][1]));
            if (size < 1e-9)
                break;
            // The centroid of the two better vertices; along(−1) reflects the worst vertex through
            // it, along(−2) expands, and ±0.5 contracts.
            const Vertex centre{(v[lo][0] + v[mid][0]) / 2, (v[lo][1] + v[mid][1]) / 2};
            auto along = [&](double factor) {
                return Vertex{centre[0] + factor * (v[hi][0] - centre[0]), centre[1] + factor * (v[hi][1] - centre[1])};
            };
            const Vertex reflected = along(-1.0);
            const double fr = objective(reflected[0], reflected[1]);
            if (fr < f[lo]) {
                const Vertex expanded = along(-2.0);
                const double fe = objective(expanded[0], expanded[1]);
                if (fe < fr) {
                    v[hi] = expanded;
                    f[hi] = fe;
                } else {
                    v[hi] = reflected;
                    f[hi] = fr;
                }
            } else if (fr < f[mid]) {
                v[hi] = reflected;
                f[hi] = fr;
            } else {
                // When the reflection beat the worst vertex the contraction lies outside, on the
                // reflected side; otherwise it lies inside, towards the worst vertex.
                const Vertex contracted = fr < f[hi] ? along(-0.5) : along(0.5);
                const double fc = objective(contracted[0], contracted[1]);
                if (fc < std::min(fr, f[hi])) {
                    v[hi] = contracted;
                    f[hi] = fc;
                } else {
                    // Shrinks both other vertices halfway towards the best one and re-evaluates
                    // them.
                    for (const int i : {mid, hi}) {
                        v[i] = Vertex{(v[i][0] + v[lo][0]) / 2, (v[i][1] + v[lo][1]) / 2};
                        f[i] = objective(v[i][0], v[i][1]);
                    }
                }
            }
        }
        const int best = int(std::min_element(f.begin(), f.end()) - f.begin());
        return {v[size_t(best)], f[size_t(best)]};
    }

    const std::vector<TIntensityCell> &m_cells;
    bool m_withPeriod;
    std::vector<double> m_logPeriods;
};

void RequireCells(const std::vector<TIntensityCell> &cells, size_t needed)
{
    // The total formula needs 4 cells for its four parameters; a single-period formula needs 3.
    if (cells.size() < needed)
        throw OmbrolexError(QStringLiteral("暴雨强度表的格数太少，无法拟合公式。"));
}

} // namespace

double TTotalFormula::intensity(double period, double duration) const
{
    return a1 * (1.0 + c * std::log10(period)) / std::pow(duration + b, n);
}

double TSingleFormula::intensity(double duration) const
{
    return a / std::pow(duration + b, n);
}

TTotalFormula FitTotalFormula(const std::vector<TIntensityCell> &cells)
{
    RequireCells(cells, 4);
    const PowerFit fit(cells, true);
    const auto [b, n] = fit.minimum();
    const LinearPart part = fit.solve(b, n);
    TTotalFormula formula;
    formula.a1 = part.coefficients(0);
    // C is recovered as (A1·C)/A1 from the second coefficient.
    formula.c = part.coefficients(1) / part.coefficients(0);
    formula.b = b;
    formula.n = n;
    formula.sse = part.sse;
    return formula;
}

TSingleFormula FitSingleFormula(double period, const std::vector<TIntensityCell> &cells)
{
    RequireCells(cells, 3);
    const PowerFit fit(cells, false);
    const auto [b, n] = fit.minimum();
    const LinearPart part = fit.solve(b, n);
    // Aggregate order: period, a, b, n, sse.
    return {period, part.coefficients(0), b, n, part.sse};
}
