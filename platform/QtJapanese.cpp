/*
 * Loads Qt's Japanese qtbase translation and installs it in the application, returning false if it
 * cannot be loaded.
 */
#include "QtJapanese.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace tsc {

bool installQtJapanese(QCoreApplication& application)
{
    // The application is the parent and deletes the translator at its end.
    auto* translator = new QTranslator(&application);
    if (!translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                          QStringLiteral("_"), QLibraryInfo::location(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace tsc
