#pragma once
// A first-, second- or general-order peak at every reading with its derivatives by
// θ = (Tm, Im, E or L, order), formed by hand: e^x·E₂(x) once per reading and peak, and its
// derivative from it alone, d/dx [e^x·E₂(x)] = h − (1 − h)/x (E₂′ = −E₁ = (E₂ − e^(−x))/x).
// The terms the readings share (xm, σ, Gs(Tm), Gs(T0), the area) carry theirs from one
// evaluation of PeakCurve on ceres::Jets, so that the code per reading stays in double.
//
// The values are PeakCurve<double>'s bit for bit (the same operations in the same order),
// so that the solver sees one curve whether or not it asks for derivatives; the derivatives
// are those of PeakCurve on Jets within rounding.
//   derivedByHand(PeakModel::GeneralOrder) -> true,  derivedByHand(PeakModel::Otor) -> false

#include "fit/CurveModel.h"

namespace tsc::fit {

bool derivedByHand(PeakModel model);

// Peak `peak` of `layout` at θ = `theta` at every reading of `data`: its values into
// `values` (n) and its derivatives into `jacobian` (n × 4, row by row), as
// peakContribution. Needs derivedByHand(its model).
void peakWithDerivatives(const CurveLayout& layout, const CurveData& data, int peak,
                         const double* theta, double* values, double* jacobian);

} // namespace tsc::fit
