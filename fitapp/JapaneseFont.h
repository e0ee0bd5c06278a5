#pragma once
// The window font the captions are designed in: tsccalc's window face where it is
// installed, then IPA P Gothic (fonts-ipafont-gothic), then any Japanese face.
// Qt's own texts in Japanese come from platform/QtJapanese.h.

class QApplication;

namespace tsc::fitapp {

void useJapaneseFont(QApplication& application);

} // namespace tsc::fitapp
