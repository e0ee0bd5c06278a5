#include "ResultFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextCodec>

#include "calc/Exceptions.h"

namespace tsc {

namespace {

// The message names the file as the user would look for it: absolute, without "." and
// "..", the way the dialog hands it over.
[[noreturn]] void cannotCreate(const QString& fileName)
{
    throw EFCreateError(QDir::cleanPath(QFileInfo(fileName).absoluteFilePath()).toStdString());
}

} // namespace

QByteArray localeBytes(const QString& text)
{
    return QTextCodec::codecForLocale()->fromUnicode(text);
}

void saveResultText(const QString& fileName, const QString& text)
{
    saveResultBytes(fileName, localeBytes(text));
}

void saveResultBytes(const QString& fileName, const QByteArray& bytes)
{
    // The file has always been replaced by emptying it in place, which loses the earlier
    // result when the disk fills up or the program dies half-way. QSaveFile writes a
    // temporary file beside it and renames it over the old one after a complete write. It
    // follows a symbolic link to its target, gives the new file the old one's permission
    // bits, and refuses a file the user may not write, as emptying it in place did, though
    // the folder would allow the rename.
    QSaveFile file(fileName);
    // Unbuffered: the text goes to the file in the one write below, not in buffer-sized pieces.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        cannotCreate(fileName);
    // Leaving without commit() removes the temporary file and leaves the old one alone.
    if (!bytes.isEmpty() && file.write(bytes) != bytes.size())
        throw EWriteError();
    // The name itself is taken only by commit(), after the bytes are on the disk: a name the
    // folder refuses (too long, say) shows up there. A failure before it, in flushing to the
    // disk, is a full disk like a short write.
    if (!file.commit()) {
        if (file.error() == QFileDevice::RenameError)
            cannotCreate(fileName);
        throw EWriteError();
    }
}

} // namespace tsc
