#pragma once
// The window's Japanese captions from the UTF-8 literals of the source, and the choice
// boxes built from them:
//   text("当てはめ")                                -> QString "当てはめ"
//   choiceBox(this, "channel", {"各点の値", "チャネル平均"}) -> a QComboBox named
//                                                      "channel" with the two items

#include <initializer_list>

#include <QComboBox>
#include <QString>

namespace tsc::fitapp {

inline QString text(const char* utf8) { return QString::fromUtf8(utf8); }

QComboBox* choiceBox(QWidget* parent, const char* name, std::initializer_list<const char*> items);

} // namespace tsc::fitapp
