/*
 * Puts a list of Japanese families, in order of preference, into the application font; working on
 * a copy of the current font keeps its size and weight.
 */
#include "JapaneseFont.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

namespace tsc::fitapp {

void useJapaneseFont(QApplication& application)
{
    QStringList families{QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
                         QStringLiteral("IPAPGothic")};
    const QStringList japanese = QFontDatabase().families(QFontDatabase::Japanese);
    if (!japanese.isEmpty())
        families.append(japanese.first());
    QFont font = application.font();
    font.setFamilies(families);
    application.setFont(font);
}

} // namespace tsc::fitapp
