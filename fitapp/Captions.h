#pragma once
// The window's Japanese captions from the UTF-8 literals of the source, and the choice
// boxes built from them:
//   text("当てはめ")                                -> QString "当てはめ"
//   choiceBox(this, "delimiter", {"自動", "カンマ"})  -> a QComboBox named "delimiter"
//                                                      with the two items
// The fit's choices are captioned by the values of the core's tables (fit/Choices.h), and
// their boxes list them in the tables' order:
//   choiceCaption(fit::PeakModel::FirstOrder)       -> "1 次"
//   choiceBox<fit::Weighting>(this, "weighting")     -> なし, ポアソン, 相対
//   choiceBox<fit::BackgroundKind>(this, "background", {"自動"})
//                                                   -> 自動, なし, 定数, 1 次式, 指数関数

#include <initializer_list>

#include <QComboBox>
#include <QString>

#include "fit/Choices.h"

namespace tsc::fitapp {

inline QString text(const char* utf8) { return QString::fromUtf8(utf8); }

QComboBox* choiceBox(QWidget* parent, const char* name, std::initializer_list<const char*> items);

QString choiceCaption(fit::PeakModel model);
QString choiceCaption(fit::BackgroundKind kind);
QString choiceCaption(fit::ChannelMode mode);
QString choiceCaption(fit::Weighting weighting);

// The `before` items (choices that are no value of the set), then the set's captions.
template <typename Enum>
QComboBox* choiceBox(QWidget* parent, const char* name, std::initializer_list<const char*> before = {})
{
    QComboBox* box = choiceBox(parent, name, before);
    for (const fit::Choice<Enum>& c : fit::ChoiceTable<Enum>::entries)
        box->addItem(choiceCaption(c.value));
    return box;
}

} // namespace tsc::fitapp
