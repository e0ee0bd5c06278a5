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
    const Eigen::VectorXd aty = a.transpose() * y;
    const double scale = std::max(1.0, aty.cwiseAbs().maxCoeff());
    const double tolerance = 1e-12 * scale;
    // Each column enters at most a few times; the bound keeps a degenerate A from cycling.
    const int maxRounds = static_cast<int>(3 * cols) + 10;
    // The passive columns' least squares through their Gram matrix, its columns formed
    // once, as a column first enters, and refined once by the residual (the Gram matrix
    // squares the columns' condition): on the chain's dictionary (540 columns) the whole
    // takes a fifth of the time of a QR of the passive columns at every step.
    std::vector<Eigen::VectorXd> gram(cols);
    const auto gramColumn = [&](Eigen::Index j) -> const Eigen::VectorXd& {
        Eigen::VectorXd& g = gram[static_cast<std::size_t>(j)];
        if (g.size() == 0)
            g = a.transpose() * a.col(j);
        return g;
    };
    const auto solvePassive = [&](Eigen::VectorXd& z) {
        std::vector<Eigen::Index> idx;
        for (Eigen::Index j = 0; j < n; ++j)
            if (passive[static_cast<std::size_t>(j)])
                idx.push_back(j);
        const auto k = static_cast<Eigen::Index>(idx.size());
        Eigen::MatrixXd G(k, k);
        Eigen::VectorXd rhs(k);
        for (Eigen::Index c = 0; c < k; ++c) {
            const Eigen::VectorXd& g = gramColumn(idx[static_cast<std::size_t>(c)]);
            for (Eigen::Index r = 0; r < k; ++r)
                G(r, c) = g(idx[static_cast<std::size_t>(r)]);
            rhs(c) = aty(idx[static_cast<std::size_t>(c)]);
        }
        const Eigen::LDLT<Eigen::MatrixXd> ldlt(G);
        Eigen::VectorXd s = ldlt.solve(rhs);
        Eigen::VectorXd residual = y;
        for (Eigen::Index c = 0; c < k; ++c)
            residual -= s(c) * a.col(idx[static_cast<std::size_t>(c)]);
        Eigen::VectorXd correction(k);
        for (Eigen::Index c = 0; c < k; ++c)
            correction(c) = a.col(idx[static_cast<std::size_t>(c)]).dot(residual);
        s += ldlt.solve(correction);
        z = Eigen::VectorXd::Zero(n);
        for (std::size_t c = 0; c < idx.size(); ++c)
            z(idx[c]) = s(static_cast<Eigen::Index>(c));
    };
    for (int round = 0; round < maxRounds; ++round) {
        // Aᵀ(y − A·x), through the Gram columns of the values that are not 0.
        Eigen::VectorXd gradient = aty;
        for (Eigen::Index j = 0; j < n; ++j)
            if (x(j) != 0)
                gradient -= x(j) * gramColumn(j);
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
