#pragma once
// Qt's own texts (file dialogs, message box buttons, context menus) in Japanese, as the
// windows are in every locale, from Debian's qttranslations5-l10n; without it they stay
// English. tsccalc's application object and tscfit both install it.
//   installQtJapanese(app) -> true where qtbase_ja.qm was found and installed

class QCoreApplication;

namespace tsc {

bool installQtJapanese(QCoreApplication& application);

} // namespace tsc
