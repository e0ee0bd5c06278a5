#pragma once
// The message box of every failure and of the exponential's range error: the stop icon,
// a single OK, modal for the whole application.
//   showStopBox("Tsccalc", "'abc' は浮動小数点数ではありません.")  // returns after OK

#include <QFont>
#include <QString>

#include <functional>

namespace tsc {

using StopBoxFunction = std::function<void(const QString& caption, const QString& text)>;

// Shows the box and returns when the user has closed it.
void showStopBox(const QString& caption, const QString& text);

// The face of the box's text: the main window's, so that the box does not take the
// desktop's face for the locale. Until it is set, Qt's default.
void setStopBoxFont(const QFont& font);

// Puts `box` in the place of the real box, so that tests can watch what would be shown
// without a modal loop; returns the function it replaces. An empty function restores the
// real box.
StopBoxFunction replaceStopBox(StopBoxFunction box);

} // namespace tsc
