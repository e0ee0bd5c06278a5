#pragma once
// The solution W of W + ln|W| = z, i.e. W·e^W = ±e^z, on one branch of Lambert's W:
//   lowerBranch false: W = W₀(e^z) > 0, every z
//   lowerBranch true:  W = W₋₁(−e^z) ≤ −1, z ≤ −1 (NaN above)
// taken from z itself, so that e^z may be far beyond the double range:
//   lambertWOfExp(1, false)    -> 1
//   lambertWOfExp(1000, false) -> 993.0912…  (W + ln W = 1000)
//   lambertWOfExp(-1, true)    -> -1
// Within a few ulps (Boost's lambert_w0/lambert_wm1 where e^z is a normal double, Newton's
// iteration on W + ln|W| = z beyond).

namespace tsc::fit {

double lambertWOfExp(double z, bool lowerBranch);

} // namespace tsc::fit
