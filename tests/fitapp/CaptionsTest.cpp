/*
 * Compares the captions of the fit core's choice sets with texts written out by hand. Each set's
 * test hands its expected pairs to one template, which walks the core's own table and not the
 * pairs, so that a value added to the core without a caption here fails. The last test builds
 * combo boxes and checks that a box's own items stand before the set's.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fitapp/Captions.h"

namespace tsc::fitapp {
namespace {

// Every value of a set's core table has the caption the window has always shown.
template <typename Enum>
void expectCaptions(const std::vector<std::pair<Enum, std::string>>& rows)
{
    for (const fit::Choice<Enum>& c : fit::ChoiceTable<Enum>::entries) {
        const std::string* caption = nullptr;
        // The scan has no break, so the last text counts for a value listed twice. The pointer
        // stays good because `rows` outlives the loop.
        for (const auto& [value, text] : rows)
            caption = value == c.value ? &text : caption;
        // Must be an ASSERT: the next line dereferences the pointer.
        ASSERT_NE(caption, nullptr) << "no expected caption for " << c.name << c.word;
        EXPECT_EQ(choiceCaption(c.value).toStdString(), *caption) << c.name << c.word;
    }
}

std::vector<std::string> itemsOf(const QComboBox& box)
{
    std::vector<std::string> items;
    for (int i = 0; i < box.count(); ++i)
        items.push_back(box.itemText(i).toStdString());
    return items;
}

TEST(Captions, EveryModelHasItsCaption)
{
    expectCaptions<fit::PeakModel>({{fit::PeakModel::FirstOrder, "1 次"},
                                    {fit::PeakModel::SecondOrder, "2 次"},
                                    {fit::PeakModel::GeneralOrder, "一般次数"},
                                    {fit::PeakModel::MixedOrder, "混合次数"},
                                    {fit::PeakModel::Otor, "OTOR"}});
}

TEST(Captions, EveryBackgroundHasItsCaption)
{
    expectCaptions<fit::BackgroundKind>({{fit::BackgroundKind::None, "なし"},
                                         {fit::BackgroundKind::Constant, "定数"},
                                         {fit::BackgroundKind::Linear, "1 次式"},
                                         {fit::BackgroundKind::Exponential, "指数関数"}});
}

TEST(Captions, EveryChannelModeHasItsCaption)
{
    expectCaptions<fit::ChannelMode>({{fit::ChannelMode::Point, "各点の値"}, {fit::ChannelMode::ChannelMean, "チャネル平均"}});
}

TEST(Captions, EveryWeightingHasItsCaption)
{
    expectCaptions<fit::Weighting>({{fit::Weighting::Unweighted, "なし"},
                                    {fit::Weighting::Poisson, "ポアソン"},
                                    {fit::Weighting::Relative, "相対"}});
}

TEST(Captions, ABoxListsItsOwnItemsThenTheSetInTableOrder)
{
    // The box has no parent, so the unique_ptr is its only owner.
    const std::unique_ptr<QComboBox> box(choiceBox<fit::BackgroundKind>(nullptr, "background", {"自動"}));
    EXPECT_EQ(box->objectName(), QStringLiteral("background"));
    // An item of the box's own moves the set down by one: 1 次式 is entry 2 of the core's table but
    // index 3 here.
    EXPECT_EQ(itemsOf(*box), (std::vector<std::string>{"自動", "なし", "定数", "1 次式", "指数関数"}));
    const std::unique_ptr<QComboBox> models(choiceBox<fit::PeakModel>(nullptr, "model"));
    EXPECT_EQ(itemsOf(*models), (std::vector<std::string>{"1 次", "2 次", "一般次数", "混合次数", "OTOR"}));
}

} // namespace
} // namespace tsc::fitapp
