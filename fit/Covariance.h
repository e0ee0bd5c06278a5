#pragma once
// The covariance of a fit's free parameters from JᵀJ at its solution, scaled by the
// residual variance; singular (no standard errors) when JᵀJ scaled to unit diagonal has an
// eigenvalue below 1e-13 of its largest. And the standard error of a derived value.

#include <vector>

#include <Eigen/Dense>
#include <ceres/jet.h>

#include "fit/CurveModel.h"
#include "fit/CurveSolver.h"
#include "fit/FitTypes.h"

namespace tsc::fit {

struct Covariance {
    std::vector<int> index;       // per parameter of the box: its row, −1 when fixed
    Eigen::MatrixXd matrix;       // NaN-filled when singular
    bool ok = false;
};

Covariance covarianceOf(const CurveLayout& layout, const CurveData& data, const ParameterBox& box,
                        double residualVariance);

// The same from a JᵀJ already formed over the free entries (those of `fixed` that are 0,
// in order); `index` then runs over all of `fixed`.
Covariance covarianceOfNormal(const Eigen::MatrixXd& jtj, const std::vector<char>& fixed,
                              double residualVariance);

// A value and its standard error from a Jet over one peak's four parameters.
using PeakJet = ceres::Jet<double, kPeakParameters>;
Estimate propagate(const PeakJet& v, const Eigen::Matrix4d& cov, double scale = 1);

// {value·factor, error·|factor|}.
Estimate scaled(const Estimate& e, double factor);

} // namespace tsc::fit
