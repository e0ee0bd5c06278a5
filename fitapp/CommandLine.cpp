#include "CommandLine.h"

#include <algorithm>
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
    const bool option = std::any_of(arguments.begin(), arguments.end(), [](const QString& a) {
        return a.startsWith('-') && a != QStringLiteral("-");
    });
    if (option) {
        std::fputs(kUsage, err);
        return 2;
    }
    if (!arguments.isEmpty()) {
        // Opened from the event loop, once the window is up: a message about a file then
        // has the window as its parent.
        const QStringList files = arguments;
        QTimer::singleShot(0, &window, [&window, files] { window.openFiles(files); });
    }
    return std::nullopt;
}

} // namespace tsc::fitapp
