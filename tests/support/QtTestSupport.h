#pragma once
// Helpers of the widget tests.

#include <QApplication>
#include <QString>

#include <functional>
#include <vector>

#include "platform/StopBox.h"
#include "platform/TApplication.h"

// The application object of the test program (QtTestMain.cpp).
inline TApplication& testApplication()
{
    return *static_cast<TApplication*>(qApp);
}

// Records the stop boxes that would be shown instead of showing them, for as long as it
// lives. `onShow` runs at each box, while the box would be up.

struct ShownBox {
    QString caption;
    QString text;
};

class StopBoxRecorder {
public:
    explicit StopBoxRecorder(std::function<void()> onShow = {})
        : previous_(tsc::replaceStopBox([this, onShow](const QString& caption,
                                                       const QString& text) {
              boxes.push_back({caption, text});
              if (onShow)
                  onShow();
          }))
    {
    }
    ~StopBoxRecorder() { tsc::replaceStopBox(previous_); }
    StopBoxRecorder(const StopBoxRecorder&) = delete;
    StopBoxRecorder& operator=(const StopBoxRecorder&) = delete;

    std::vector<ShownBox> boxes;

private:
    tsc::StopBoxFunction previous_;
};

