#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fit/Choices.h"

namespace tsc::fit {
namespace {

// Whether a number is one of the enum's values. Each switch names every value and the build
// treats an unhandled one as an error (-Wswitch under -Werror): a value added to an enum
// stops this test's build until it is named here, and then the test wants its table row.
bool isValue(PeakModel v)
{
    switch (v) {
    case PeakModel::FirstOrder:
    case PeakModel::SecondOrder:
    case PeakModel::GeneralOrder:
    case PeakModel::MixedOrder:
    case PeakModel::Otor:
        return true;
    }
    return false;
}

bool isValue(BackgroundKind v)
{
    switch (v) {
    case BackgroundKind::None:
    case BackgroundKind::Constant:
    case BackgroundKind::Linear:
    case BackgroundKind::Exponential:
        return true;
    }
    return false;
}

bool isValue(ChannelMode v)
{
    switch (v) {
    case ChannelMode::Point:
    case ChannelMode::ChannelMean:
        return true;
    }
    return false;
}

bool isValue(Weighting v)
{
    switch (v) {
    case Weighting::Unweighted:
    case Weighting::Poisson:
    case Weighting::Relative:
        return true;
    }
    return false;
}

bool isValue(Loss v)
{
    switch (v) {
    case Loss::LeastSquares:
    case Loss::Robust:
        return true;
    }
    return false;
}

bool isValue(ConstantsKind v)
{
    switch (v) {
    case ConstantsKind::Tool:
    case ConstantsKind::Codata:
        return true;
    }
    return false;
}

bool isValue(Criterion v)
{
    switch (v) {
    case Criterion::Bic:
    case Criterion::Aic:
        return true;
    }
    return false;
}

template <typename Enum>
struct Row {
    Enum value;
    std::string word;
    std::string name;
};

// Every value of the enum (they run from 0) has its row in the table, in the enum's order,
// with the word and the name the command line and the report have always used.
template <typename Enum>
void expectTable(const std::vector<Row<Enum>>& rows)
{
    std::size_t values = 0;
    while (isValue(static_cast<Enum>(values)))
        ++values;
    ASSERT_EQ(choiceCount<Enum>(), values) << "a value without its row, or a row without its value";
    for (std::size_t i = 0; i < values; ++i) {
        const auto value = static_cast<Enum>(i);
        EXPECT_EQ(choiceAt<Enum>(i), value) << "row " << i;
        EXPECT_EQ(choiceIndex(value), i);
        const Row<Enum>* row = nullptr;
        for (const Row<Enum>& r : rows)
            row = r.value == value ? &r : row;
        ASSERT_NE(row, nullptr) << "value " << i << " has no expected row in the test";
        EXPECT_EQ(choiceWord(value), row->word) << "value " << i;
        EXPECT_EQ(choiceName(value), row->name) << "value " << i;
        if (!row->word.empty()) {
            EXPECT_EQ(choiceByWord<Enum>(row->word), value) << row->word;
        }
    }
    EXPECT_EQ(choiceByWord<Enum>(""), std::nullopt);
    EXPECT_EQ(choiceByWord<Enum>("First"), std::nullopt); // words are lower case, matched exactly
}

TEST(Choices, EveryModelHasItsWordAndName)
{
    expectTable<PeakModel>({{PeakModel::FirstOrder, "first", "first order"},
                            {PeakModel::SecondOrder, "second", "second order"},
                            {PeakModel::GeneralOrder, "general", "general order"},
                            {PeakModel::MixedOrder, "mixed", "mixed order"},
                            {PeakModel::Otor, "otor", "OTOR"}});
}

TEST(Choices, EveryBackgroundHasItsWordAndName)
{
    expectTable<BackgroundKind>({{BackgroundKind::None, "none", "none"},
                                 {BackgroundKind::Constant, "constant", "constant"},
                                 {BackgroundKind::Linear, "linear", "linear"},
                                 {BackgroundKind::Exponential, "exponential", "exponential"}});
}

TEST(Choices, EveryChannelModeHasItsName)
{
    expectTable<ChannelMode>({{ChannelMode::Point, "", "point"}, {ChannelMode::ChannelMean, "", "channel mean"}});
}

TEST(Choices, EveryWeightingHasItsWord)
{
    expectTable<Weighting>({{Weighting::Unweighted, "none", ""},
                            {Weighting::Poisson, "poisson", ""},
                            {Weighting::Relative, "relative", ""}});
}

TEST(Choices, EveryLossHasItsWord)
{
    expectTable<Loss>({{Loss::LeastSquares, "squares", ""}, {Loss::Robust, "robust", ""}});
}

TEST(Choices, EveryConstantsKindHasItsWordAndName)
{
    expectTable<ConstantsKind>({{ConstantsKind::Tool, "tool", "tool"}, {ConstantsKind::Codata, "codata", "CODATA"}});
}

TEST(Choices, EveryCriterionHasItsName)
{
    expectTable<Criterion>({{Criterion::Bic, "", "BIC"}, {Criterion::Aic, "", "AIC"}});
}

TEST(Choices, WordsListedInTableOrder)
{
    EXPECT_EQ(choiceWords<PeakModel>(), "first, second, general, mixed, otor");
    EXPECT_EQ(choiceWords<BackgroundKind>(), "none, constant, linear, exponential");
    EXPECT_EQ(choiceWords<Loss>(), "squares, robust");
    EXPECT_EQ(choiceWords<Criterion>(), ""); // no word on the command line
}

} // namespace
} // namespace tsc::fit
