/*
 * Names the fit's enum values for reports: all four functions forward to choiceName and return its
 * text as an owned std::string.
 */
#include "FitTypes.h"

#include "Choices.h"

namespace tsc::fit {

std::string modelName(PeakModel model) { return std::string(choiceName(model)); }

std::string backgroundName(BackgroundKind kind) { return std::string(choiceName(kind)); }

std::string constantsName(ConstantsKind kind) { return std::string(choiceName(kind)); }

std::string criterionName(Criterion criterion) { return std::string(choiceName(criterion)); }

} // namespace tsc::fit
