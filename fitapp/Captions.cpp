/*
 * Holds the Japanese captions of the fit's choices in one table per enum and builds combo boxes
 * from UTF-8 literals. A choiceCaption() overload searches its enum's table by value, and the
 * header's choiceBox template adds those captions after any leading items passed to the plain
 * choiceBox() here. The order of items in a box therefore comes from fit/Choices.h, not from these
 * tables.
 */
#include "Captions.h"

namespace tsc::fitapp {

namespace {

template <typename Enum>
struct Caption {
    Enum value;
    const char* caption;
};

constexpr Caption<fit::PeakModel> kModelCaptions[] = {
    {fit::PeakModel::FirstOrder, "1 次"},
    {fit::PeakModel::SecondOrder, "2 次"},
    {fit::PeakModel::GeneralOrder, "一般次数"},
    {fit::PeakModel::MixedOrder, "混合次数"},
    {fit::PeakModel::Otor, "OTOR"},
};

constexpr Caption<fit::BackgroundKind> kBackgroundCaptions[] = {
    {fit::BackgroundKind::None, "なし"},
    {fit::BackgroundKind::Constant, "定数"},
    {fit::BackgroundKind::Linear, "1 次式"},
    {fit::BackgroundKind::Exponential, "指数関数"},
};

constexpr Caption<fit::ChannelMode> kChannelCaptions[] = {
    {fit::ChannelMode::Point, "各点の値"},
    {fit::ChannelMode::ChannelMean, "チャネル平均"},
};

constexpr Caption<fit::Weighting> kWeightingCaptions[] = {
    {fit::Weighting::Unweighted, "なし"},
    {fit::Weighting::Poisson, "ポアソン"},
    {fit::Weighting::Relative, "相対"},
};

// Empty for a value the table lacks: the captions' test finds it.
template <typename Enum, std::size_t N>
QString captionIn(const Caption<Enum> (&table)[N], Enum value)
{
    // Compares values rather than using the enum as an index, so the rows may stand in any order.
    for (const Caption<Enum>& c : table)
        if (c.value == value)
            return text(c.caption);
    return {};
}

} // namespace

// The parent owns the box. With no items, the box starts empty and its current index is -1 until
// the first item is added.
QComboBox* choiceBox(QWidget* parent, const char* name, std::initializer_list<const char*> items)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    for (const char* item : items)
        box->addItem(text(item));
    return box;
}

QString choiceCaption(fit::PeakModel model) { return captionIn(kModelCaptions, model); }
QString choiceCaption(fit::BackgroundKind kind) { return captionIn(kBackgroundCaptions, kind); }
QString choiceCaption(fit::ChannelMode mode) { return captionIn(kChannelCaptions, mode); }
QString choiceCaption(fit::Weighting weighting) { return captionIn(kWeightingCaptions, weighting); }

} // namespace tsc::fitapp
