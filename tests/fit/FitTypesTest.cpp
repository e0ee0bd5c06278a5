/*
 * Pins the exact report labels and the physical constants that the fit's enum values map to, so a
 * reworded label or a changed digit fails here.
 */
#include <gtest/gtest.h>

#include "fit/Fit.h"

namespace tsc::fit {
namespace {

TEST(FitTypes, NamesForTheReport)
{
    EXPECT_EQ(modelName(PeakModel::FirstOrder), "first order");
    EXPECT_EQ(modelName(PeakModel::SecondOrder), "second order");
    EXPECT_EQ(modelName(PeakModel::GeneralOrder), "general order");
    EXPECT_EQ(modelName(PeakModel::MixedOrder), "mixed order");
    EXPECT_EQ(modelName(PeakModel::Otor), "OTOR");
    EXPECT_EQ(backgroundName(BackgroundKind::Exponential), "exponential");
    EXPECT_EQ(constantsName(ConstantsKind::Codata), "CODATA");
    EXPECT_EQ(criterionName(Criterion::Bic), "BIC");
}

TEST(FitTypes, ConstantsAreTheToolsOrCodatas)
{
    // Compared exactly, without tolerance: the two sets differ only slightly, with boltzmann /
    // elemCharge about 8.6142e-5 here against 8.6173e-5 for CODATA, some 0.04 % apart, so a loose
    // check could miss a swap.
    EXPECT_EQ(constantsOf(ConstantsKind::Tool).boltzmann, 1.38e-23);
    EXPECT_EQ(constantsOf(ConstantsKind::Tool).elemCharge, 1.602e-19);
    EXPECT_EQ(constantsOf(ConstantsKind::Codata).boltzmann, 1.380649e-23);
    EXPECT_EQ(constantsOf(ConstantsKind::Codata).elemCharge, 1.602176634e-19);
}

} // namespace
} // namespace tsc::fit
