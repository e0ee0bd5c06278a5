#pragma once
// Chen's peak-shape energy from a peak's full width at half height ω, for first order
// (R. Chen, J. Appl. Phys. 40, 570 (1969)): E = c_ω·k·Tm²/ω − b_ω·2k·Tm with
// c_ω = 2.52 + 10.2·(μ − 0.42), b_ω = 1, at the first-order symmetry μ = 0.42 — and the
// width the same formula gives a peak of energy E. The fit starts from these and judges
// peaks by them; Methods.h has the general-order forms.
//   chenEnergy(387, 25.67, 8.61423e-5) -> 1.19985 (eV)
//   chenWidth(387, 1.2, 8.61423e-5)    -> 25.67 (K)

namespace tsc::fit {

inline constexpr double kChenOmegaFirstOrder = 2.52;

inline double chenEnergy(double Tm, double omega, double kEv)
{
    return kChenOmegaFirstOrder * kEv * Tm * Tm / omega - 2 * kEv * Tm;
}

inline double chenWidth(double Tm, double E, double kEv)
{
    return kChenOmegaFirstOrder * kEv * Tm * Tm / (E + 2 * kEv * Tm);
}

} // namespace tsc::fit
