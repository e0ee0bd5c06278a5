/*
 * Sets the application's font families and then loads Qt's Japanese translation; the font stays
 * set even when the translation is not found and false is returned.
 */
#include "QtJapanese.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QTranslator>

namespace tsc::fitapp {

bool installQtJapanese(QApplication& application)
{
    // tsccalc's window face, then IPA P Gothic (fonts-ipafont-gothic), then any Japanese face.
    QStringList families{QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
                         QStringLiteral("IPAPGothic")};
    const QStringList japanese = QFontDatabase().families(QFontDatabase::Japanese);
    if (!japanese.isEmpty())
        families.append(japanese.first());
    QFont font = application.font();
    font.setFamilies(families);
    application.setFont(font);

    // Parented to the application, since Qt takes no ownership of an installed translator, which
    // has to stay alive as long as it is in use.
    auto* translator = new QTranslator(&application);
    if (!translator->load(QStringLiteral("qtbase_ja"),
                          QLibraryInfo::location(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QApplication::installTranslator(translator);
}

} // namespace tsc::fitapp
