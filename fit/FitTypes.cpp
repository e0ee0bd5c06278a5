#include "FitTypes.h"

namespace tsc::fit {

std::string modelName(PeakModel model)
{
    switch (model) {
    case PeakModel::FirstOrder:
        return "first order";
    case PeakModel::SecondOrder:
        return "second order";
    case PeakModel::GeneralOrder:
        return "general order";
    case PeakModel::MixedOrder:
        return "mixed order";
    case PeakModel::Otor:
        return "OTOR";
    }
    return "";
}

std::string backgroundName(BackgroundKind kind)
{
    switch (kind) {
    case BackgroundKind::None:
        return "none";
    case BackgroundKind::Constant:
        return "constant";
    case BackgroundKind::Linear:
        return "linear";
    case BackgroundKind::Exponential:
        return "exponential";
    }
    return "";
}

std::string constantsName(ConstantsKind kind)
{
    return kind == ConstantsKind::Codata ? "CODATA" : "tool";
}

std::string criterionName(Criterion criterion)
{
    return criterion == Criterion::Aic ? "AIC" : "BIC";
}

} // namespace tsc::fit
