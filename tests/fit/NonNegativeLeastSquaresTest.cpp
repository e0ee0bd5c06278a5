// The non-negative least squares against the answer found by trying every set of columns
// that may be free: the least residual among the unconstrained solutions on a set whose
// values are all positive is the constrained optimum (the problem is convex).

#include <cmath>
#include <random>
#include <vector>

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include "fit/NonNegativeLeastSquares.h"

namespace tsc::fit {
namespace {

std::vector<double> everySubset(const std::vector<double>& A, std::size_t rows, std::size_t cols,
                                const std::vector<double>& b)
{
    const Eigen::Map<const Eigen::MatrixXd> a(A.data(), static_cast<Eigen::Index>(rows), static_cast<Eigen::Index>(cols));
    const Eigen::Map<const Eigen::VectorXd> y(b.data(), static_cast<Eigen::Index>(rows));
    std::vector<double> best(cols, 0.0);
    double least = y.squaredNorm();
    for (unsigned mask = 1; mask < (1u << cols); ++mask) {
        std::vector<Eigen::Index> idx;
        for (std::size_t j = 0; j < cols; ++j)
            if (mask & (1u << j))
                idx.push_back(static_cast<Eigen::Index>(j));
        Eigen::MatrixXd sub(a.rows(), static_cast<Eigen::Index>(idx.size()));
        for (std::size_t k = 0; k < idx.size(); ++k)
            sub.col(static_cast<Eigen::Index>(k)) = a.col(idx[k]);
        const Eigen::VectorXd x = sub.colPivHouseholderQr().solve(y);
        if ((x.array() < 0).any())
            continue;
        const double r = (sub * x - y).squaredNorm();
        if (r < least) {
            least = r;
            best.assign(cols, 0.0);
            for (std::size_t k = 0; k < idx.size(); ++k)
                best[static_cast<std::size_t>(idx[k])] = x(static_cast<Eigen::Index>(k));
        }
    }
    return best;
}

TEST(NonNegativeLeastSquares, SmallCasesByHand)
{
    struct Case {
        std::vector<double> A; // column after column
        std::size_t rows, cols;
        std::vector<double> b, x;
    };
    const Case cases[] = {
        {{1, 0, 0, 1}, 2, 2, {2, -1}, {2, 0}},      // the negative one held at 0
        {{1, 0, 0, 1}, 2, 2, {2, 3}, {2, 3}},       // nothing held: least squares itself
        {{1, 1, 0, 0}, 2, 2, {1, 1}, {1, 0}},       // a column of zeros stays at 0
        {{-1, -1}, 2, 1, {1, 1}, {0}},              // no column helps
        {{1, 1, 1, 2}, 2, 2, {1, 0}, {0.5, 0}},     // the second would go negative
    };
    for (const Case& c : cases) {
        const std::vector<double> x = nonNegativeLeastSquares(c.A, c.rows, c.cols, c.b);
        ASSERT_EQ(x.size(), c.x.size());
        for (std::size_t j = 0; j < x.size(); ++j)
            EXPECT_NEAR(x[j], c.x[j], 1e-12) << j;
    }
}

// Random problems with more columns than a few, some of them nearly parallel (the
// dictionary's neighbouring peaks are), against every subset.
TEST(NonNegativeLeastSquares, MatchesEverySubsetOnRandomProblems)
{
    std::mt19937_64 random(7);
    std::normal_distribution<double> gauss(0.0, 1.0);
    for (int trial = 0; trial < 40; ++trial) {
        SCOPED_TRACE(trial);
        const std::size_t rows = 12, cols = 7;
        std::vector<double> A(rows * cols), b(rows);
        for (double& v : A)
            v = gauss(random);
        // Two columns a hair apart.
        for (std::size_t i = 0; i < rows; ++i)
            A[rows * 6 + i] = A[rows * 5 + i] + 1e-3 * gauss(random);
        for (double& v : b)
            v = gauss(random);
        const std::vector<double> x = nonNegativeLeastSquares(A, rows, cols, b);
        const std::vector<double> expected = everySubset(A, rows, cols, b);
        const auto residual = [&](const std::vector<double>& z) {
            double sum = 0;
            for (std::size_t i = 0; i < rows; ++i) {
                double r = -b[i];
                for (std::size_t j = 0; j < cols; ++j)
                    r += A[rows * j + i] * z[j];
                sum += r * r;
            }
            return sum;
        };
        for (double v : x)
            EXPECT_GE(v, 0);
        // The nearly parallel pair may share its weight another way: the residual decides.
        EXPECT_NEAR(residual(x), residual(expected), 1e-9 * (1 + residual(expected)));
    }
}

// A dictionary as wide as the chain's (bumps a sixth of their width apart, far more of them
// than readings would tell apart) on a curve of three bumps and noise: the answer meets the
// optimality conditions, no column left at 0 could lower the residual and the residual is
// orthogonal to those in use, to the rounding of the columns' scale.
TEST(NonNegativeLeastSquares, MeetsTheOptimalityConditionsOnAWideDictionary)
{
    const std::size_t rows = 250, cols = 540;
    const auto bump = [](double t, double centre) { return std::exp(-0.5 * std::pow((t - centre) / 0.03, 2)); };
    std::vector<double> A(rows * cols), b(rows);
    for (std::size_t j = 0; j < cols; ++j)
        for (std::size_t i = 0; i < rows; ++i)
            A[rows * j + i] = bump(static_cast<double>(i) / rows, static_cast<double>(j) / cols);
    std::mt19937_64 random(3);
    std::normal_distribution<double> gauss(0.0, 0.01);
    for (std::size_t i = 0; i < rows; ++i) {
        const double t = static_cast<double>(i) / rows;
        b[i] = bump(t, 0.3) + 0.5 * bump(t, 0.36) + 0.2 * bump(t, 0.7) + gauss(random);
    }
    const std::vector<double> x = nonNegativeLeastSquares(A, rows, cols, b);
    std::vector<double> r = b;
    for (std::size_t j = 0; j < cols; ++j) {
        EXPECT_GE(x[j], 0);
        for (std::size_t i = 0; i < rows; ++i)
            r[i] -= A[rows * j + i] * x[j];
    }
    int used = 0;
    for (std::size_t j = 0; j < cols; ++j) {
        double g = 0;
        for (std::size_t i = 0; i < rows; ++i)
            g += A[rows * j + i] * r[i];
        if (x[j] > 0) {
            ++used;
            EXPECT_NEAR(g, 0, 1e-9) << j;
        } else {
            EXPECT_LE(g, 1e-9) << j;
        }
    }
    EXPECT_GT(used, 2);
}

} // namespace
} // namespace tsc::fit
