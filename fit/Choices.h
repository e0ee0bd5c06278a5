#pragma once
// One table per choice set of the fit: each value with the word the command line takes for
// it and the name the report gives it. The command line parses its words here and names
// them in its messages, the report names the values here, and the window lists its boxes in
// the tables' order (its Japanese captions, keyed by the same values, sit with the window).
//
//   choiceName(PeakModel::Otor)          -> "OTOR"
//   choiceWord(Weighting::Poisson)       -> "poisson"
//   choiceByWord<Loss>("robust")         -> Loss::Robust
//   choiceByWord<Loss>("l1")             -> std::nullopt
//   choiceWords<PeakModel>()             -> "first, second, general, mixed, otor"
//   choiceAt<BackgroundKind>(2)          -> BackgroundKind::Linear
//
// A word is "" where the command line takes none (a flag, or no option at all), a name ""
// where the report shows none.

#include <cstddef>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "fit/FitTypes.h"

namespace tsc::fit {

template <typename Enum>
struct Choice {
    Enum value;
    std::string_view word; // the command line's
    std::string_view name; // the report's
};

// The table of each set, `entries`, in the order of its enum.
template <typename Enum>
struct ChoiceTable;

template <>
struct ChoiceTable<PeakModel> {
    static constexpr Choice<PeakModel> entries[] = {
        {PeakModel::FirstOrder, "first", "first order"},
        {PeakModel::SecondOrder, "second", "second order"},
        {PeakModel::GeneralOrder, "general", "general order"},
        {PeakModel::MixedOrder, "mixed", "mixed order"},
        {PeakModel::Otor, "otor", "OTOR"},
    };
};

// The command line's "auto" is no kind: it asks for the choice (FitInput::automaticBackground).
template <>
struct ChoiceTable<BackgroundKind> {
    static constexpr Choice<BackgroundKind> entries[] = {
        {BackgroundKind::None, "none", "none"},
        {BackgroundKind::Constant, "constant", "constant"},
        {BackgroundKind::Linear, "linear", "linear"},
        {BackgroundKind::Exponential, "exponential", "exponential"},
    };
};

// The command line's --channel is a flag.
template <>
struct ChoiceTable<ChannelMode> {
    static constexpr Choice<ChannelMode> entries[] = {
        {ChannelMode::Point, "", "point"},
        {ChannelMode::ChannelMean, "", "channel mean"},
    };
};

template <>
struct ChoiceTable<Weighting> {
    static constexpr Choice<Weighting> entries[] = {
        {Weighting::Unweighted, "none", ""},
        {Weighting::Poisson, "poisson", ""},
        {Weighting::Relative, "relative", ""},
    };
};

template <>
struct ChoiceTable<Loss> {
    static constexpr Choice<Loss> entries[] = {
        {Loss::LeastSquares, "squares", ""},
        {Loss::Robust, "robust", ""},
    };
};

template <>
struct ChoiceTable<ConstantsKind> {
    static constexpr Choice<ConstantsKind> entries[] = {
        {ConstantsKind::Tool, "tool", "tool"},
        {ConstantsKind::Codata, "codata", "CODATA"},
    };
};

// Chosen by the program, not on the command line.
template <>
struct ChoiceTable<Criterion> {
    static constexpr Choice<Criterion> entries[] = {
        {Criterion::Bic, "", "BIC"},
        {Criterion::Aic, "", "AIC"},
    };
};

template <typename Enum>
constexpr std::size_t choiceCount()
{
    return std::size(ChoiceTable<Enum>::entries);
}

// The index'th value of the table (index < choiceCount<Enum>()), as a list box's row.
template <typename Enum>
constexpr Enum choiceAt(std::size_t index)
{
    return ChoiceTable<Enum>::entries[index].value;
}

// The row of a value in its table.
template <typename Enum>
constexpr std::size_t choiceIndex(Enum value)
{
    std::size_t i = 0;
    while (i + 1 < choiceCount<Enum>() && ChoiceTable<Enum>::entries[i].value != value)
        ++i;
    return i;
}

template <typename Enum>
constexpr std::string_view choiceWord(Enum value)
{
    return ChoiceTable<Enum>::entries[choiceIndex(value)].word;
}

template <typename Enum>
constexpr std::string_view choiceName(Enum value)
{
    return ChoiceTable<Enum>::entries[choiceIndex(value)].name;
}

template <typename Enum>
constexpr std::optional<Enum> choiceByWord(std::string_view word)
{
    for (const Choice<Enum>& c : ChoiceTable<Enum>::entries)
        if (!c.word.empty() && c.word == word)
            return c.value;
    return std::nullopt;
}

// The set's words in table order, joined by ", ".
template <typename Enum>
std::string choiceWords()
{
    std::string words;
    for (const Choice<Enum>& c : ChoiceTable<Enum>::entries)
        if (!c.word.empty())
            words += (words.empty() ? "" : ", ") + std::string(c.word);
    return words;
}

} // namespace tsc::fit
