/*
 * Turns the normal matrix at a fit's solution into parameter covariances, and those into standard
 * errors of derived values. covarianceOf gathers JᵀJ over the free parameters and hands it to
 * covarianceOfNormal, which scales, tests and inverts it. A caller finds a parameter's row through
 * the index, and propagate then takes one peak's 4×4 block with a Jet's derivatives. A matrix that
 * fails the test stays NaN, so errors computed from it are NaN too.
 */
#include "Covariance.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tsc::fit {

Covariance covarianceOf(const CurveLayout& layout, const CurveData& data, const ParameterBox& box,
                        double residualVariance)
{
    int m = 0;
    for (std::size_t j = 0; j < box.size(); ++j)
        m += !box.fixed[j];
    const std::vector<double> jtj = normalMatrix(layout, data, box);
    // normalMatrix numbers the free parameters in the same rising order, so its row-by-row m × m
    // values fit here unchanged.
    Eigen::MatrixXd a(m, m);
    for (int r = 0; r < m; ++r)
        for (int k = 0; k < m; ++k)
            a(r, k) = jtj[static_cast<std::size_t>(r * m + k)];
    return covarianceOfNormal(a, box.fixed, residualVariance);
}

Covariance covarianceOfNormal(const Eigen::MatrixXd& a, const std::vector<char>& fixed,
                              double residualVariance)
{
    Covariance c;
    c.index.assign(fixed.size(), -1);
    int m = 0;
    for (std::size_t j = 0; j < fixed.size(); ++j)
        if (!fixed[j])
            c.index[j] = m++;
    // Scaled to unit diagonal, so that the rank test does not depend on the units.
    Eigen::VectorXd d(m);
    // A diagonal that is zero, negative or NaN leaves 0 here, which the test below takes as
    // singular.
    for (int r = 0; r < m; ++r)
        d(r) = a(r, r) > 0 ? 1 / std::sqrt(a(r, r)) : 0;
    const Eigen::MatrixXd scaled = d.asDiagonal() * a * d.asDiagonal();
    Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> eig(scaled);
    c.matrix = Eigen::MatrixXd::Constant(m, m, std::numeric_limits<double>::quiet_NaN());
    if (eig.info() != Eigen::Success || m == 0)
        return c;
    const double largest = eig.eigenvalues().maxCoeff();
    // Written as a negated comparison so that NaN eigenvalues are refused as well.
    if (!(eig.eigenvalues().minCoeff() > 1e-13 * largest) || (d.array() == 0).any())
        return c;
    const Eigen::MatrixXd inverse = eig.eigenvectors() *
                                    eig.eigenvalues().cwiseInverse().asDiagonal() *
                                    eig.eigenvectors().transpose();
    // With S = D·A·D, the inverse of A is D·S⁻¹·D, so the same scaling is applied again rather
    // than undone.
    c.matrix = residualVariance * (d.asDiagonal() * inverse * d.asDiagonal());
    c.ok = true;
    return c;
}

Estimate propagate(const PeakJet& v, const Eigen::Matrix4d& cov, double scale)
{
    Estimate e;
    e.value = v.a * scale;
    const Eigen::Vector4d g(v.v[0], v.v[1], v.v[2], v.v[3]);
    // A singular covariance is NaN throughout, and so is the error (std::max would make
    // it 0, an exact value).
    const double var = g.dot(cov * g);
    e.error = std::sqrt(var < 0 ? 0.0 : var) * std::fabs(scale);
    return e;
}

Estimate scaled(const Estimate& e, double factor)
{
    return {e.value * factor, e.error * std::fabs(factor)};
}

} // namespace tsc::fit
