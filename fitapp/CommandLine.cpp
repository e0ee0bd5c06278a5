#include "CommandLine.h"

#include <cstdio>

#include <QTimer>

#include "FitWindow.h"

namespace tsc::fitapp {

std::optional<int> applyCommandLine(FitWindow& window, const QStringList& arguments,
                                    std::FILE* out, std::FILE* err)
{
    if (arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"))) {
        std::fputs(kUsage, out);
        return 0;
    }
    const bool option = arguments.size() == 1 && arguments.front().startsWith('-') &&
                        arguments.front() != QStringLiteral("-");
    if (arguments.size() > 1 || option) {
        std::fputs(kUsage, err);
        return 2;
    }
    if (!arguments.isEmpty()) {
        // Opened from the event loop, once the window is up: a message about the file then
        // has the window as its parent.
        const QString file = arguments.front();
        QTimer::singleShot(0, &window, [&window, file] { window.openFile(file); });
    }
    return std::nullopt;
}

} // namespace tsc::fitapp
