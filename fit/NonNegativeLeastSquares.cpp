#include "NonNegativeLeastSquares.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>

namespace tsc::fit {

std::vector<double> nonNegativeLeastSquares(const std::vector<double>& A, std::size_t rows,
                                            std::size_t cols, const std::vector<double>& b)
{
    const auto m = static_cast<Eigen::Index>(rows), n = static_cast<Eigen::Index>(cols);
    const Eigen::Map<const Eigen::MatrixXd> a(A.data(), m, n);
    const Eigen::Map<const Eigen::VectorXd> y(b.data(), m);
    Eigen::VectorXd x = Eigen::VectorXd::Zero(n);
    std::vector<char> passive(cols, 0);
    // A gradient below this share of the largest counts as none: rounding, not a column
    // that helps.
    const double scale = std::max(1.0, (a.transpose() * y).cwiseAbs().maxCoeff());
    const double tolerance = 1e-12 * scale;
    // Each column enters at most a few times; the bound keeps a degenerate A from cycling.
    const int maxRounds = static_cast<int>(3 * cols) + 10;
    const auto solvePassive = [&](Eigen::VectorXd& z) {
        std::vector<Eigen::Index> idx;
        for (Eigen::Index j = 0; j < n; ++j)
            if (passive[static_cast<std::size_t>(j)])
                idx.push_back(j);
        Eigen::MatrixXd sub(m, static_cast<Eigen::Index>(idx.size()));
        for (std::size_t k = 0; k < idx.size(); ++k)
            sub.col(static_cast<Eigen::Index>(k)) = a.col(idx[k]);
        const Eigen::VectorXd s = sub.colPivHouseholderQr().solve(y);
        z = Eigen::VectorXd::Zero(n);
        for (std::size_t k = 0; k < idx.size(); ++k)
            z(idx[k]) = s(static_cast<Eigen::Index>(k));
    };
    for (int round = 0; round < maxRounds; ++round) {
        const Eigen::VectorXd gradient = a.transpose() * (y - a * x);
        Eigen::Index best = -1;
        for (Eigen::Index j = 0; j < n; ++j)
            if (!passive[static_cast<std::size_t>(j)] && gradient(j) > tolerance &&
                (best < 0 || gradient(j) > gradient(best)))
                best = j;
        if (best < 0)
            break;
        passive[static_cast<std::size_t>(best)] = 1;
        for (;;) {
            Eigen::VectorXd z;
            solvePassive(z);
            bool feasible = true;
            double step = 1;
            for (Eigen::Index j = 0; j < n; ++j)
                if (passive[static_cast<std::size_t>(j)] && !(z(j) > 0)) {
                    feasible = false;
                    const double d = x(j) - z(j);
                    if (d > 0)
                        step = std::min(step, x(j) / d);
                }
            if (feasible) {
                x = z;
                break;
            }
            // Back along the way to z until the first passive value reaches zero; it
            // leaves, and the rest are solved again.
            x += step * (z - x);
            for (Eigen::Index j = 0; j < n; ++j)
                if (passive[static_cast<std::size_t>(j)] && !(x(j) > 1e-15 * scale)) {
                    passive[static_cast<std::size_t>(j)] = 0;
                    x(j) = 0;
                }
        }
    }
    return {x.data(), x.data() + n};
}

} // namespace tsc::fit
