#pragma once
// Qt's own texts (file dialogs, message box buttons, context menus) in Japanese, from
// Debian's qttranslations5-l10n, and the window font the captions are designed in.
//   installQtJapanese(app) -> true where qtbase_ja.qm was found and installed

class QApplication;

namespace tsc::fitapp {

bool installQtJapanese(QApplication& application);

} // namespace tsc::fitapp
