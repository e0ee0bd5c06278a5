#include "ResultFile.h"

#include <QFile>
#include <QTextCodec>

#include <string_view>

#include "calc/Exceptions.h"

namespace tsc {

QByteArray localeBytes(const QString& text)
{
    return QTextCodec::codecForLocale()->fromUnicode(text);
}

std::string fileNameBytes(const QString& fileName)
{
    // Qt decodes a folder entry that is not valid in the locale's encoding with U+FFFD in
    // place of the bad bytes; encoded again, the name would be another file's, which the
    // save would create or overwrite.
    if (fileName.contains(QChar::ReplacementCharacter) || fileName.contains(QChar(0)) ||
        !QTextCodec::codecForLocale()->canEncode(fileName))
        throw EFCreateError(absoluteCleanPath(fileName.toStdString()));
    return QFile::encodeName(fileName).toStdString();
}

void saveResultText(const QString& fileName, const QString& text)
{
    ReplaceOptions options;
    options.waitForReader = false;
    saveResultBytes(fileNameBytes(fileName), localeBytes(text), options);
}

void saveResultBytes(const std::string& fileName, const QByteArray& bytes, const ReplaceOptions& options)
{
    // The file has always been replaced by emptying it in place, which loses the earlier
    // result when the disk fills up or the program dies half-way.
    try {
        replaceFileContents(fileName, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                            options);
    } catch (const FileReplaceError& e) {
        if (e.stage() == FileStage::Create)
            throw EFCreateError(absoluteCleanPath(fileName));
        throw EWriteError();
    }
}

} // namespace tsc
