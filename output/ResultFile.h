#pragma once
// The result file: the listing box's whole text, byte for byte, under the name the user
// chose. An existing file of that name is replaced without a question.
//
//   saveResultText("/home/u/run1", "\r\n")            -> run1 holds the 2 bytes CR LF
//   saveResultText("/home/u/run1", "")                -> run1 holds 0 bytes, no error
//   saveResultText("/home/u/run1", "200  1E-18")      -> run1 holds those 10 bytes, no line end added
//   saveResultText("/no/such/dir/run1", "x")          -> throws EFCreateError
//                                  "ファイル /no/such/dir/run1 を作成できません"
//   saveResultText("run1", "x") in /home/u, disk full -> throws EWriteError
//                                  "ストリームへの書き込みエラー"
//
// The file is written by replaceFileContents (output/FileReplacement.h): a regular file is
// replaced atomically, so after any failure the old file is exactly as it was and no
// temporary file is left; a FIFO or character device is written as a stream; a folder,
// block device or socket is refused with EFCreateError. Every failure to make, open or
// rename a file is EFCreateError, every failure to get the bytes to the disk EWriteError.

#include <QByteArray>
#include <QString>

#include <string>

#include "FileReplacement.h"

namespace tsc {

// The characters in the user's locale encoding, no byte-order mark, line ends untouched:
//   localeBytes("200       1.09E-18\r\n") -> the same 20 ASCII bytes under every locale
//   localeBytes("結果") in a UTF-8 locale   -> 6 bytes E7 B5 90 E6 9E 9C
// A character the encoding lacks becomes "?".
QByteArray localeBytes(const QString& text);

// The bytes of a file name as the dialog hands it over, in the locale's encoding. A name
// the bytes cannot hold exactly throws EFCreateError: one with a character the encoding
// lacks, a NUL, or U+FFFD, which is what a folder listing shows for bytes that are not
// valid in the encoding (a\xFFb.txt appears as "a\uFFFDb.txt"), so that it would name
// another file.
//   fileNameBytes("/home/u/結果") under UTF-8 -> "/home/u/\xE7\xB5\x90\xE6\x9E\x9C"
std::string fileNameBytes(const QString& fileName);

// The window's save: saves localeBytes(text) to fileNameBytes(fileName). A FIFO that no
// process reads is refused (EFCreateError) rather than waited for: the window would freeze.
void saveResultText(const QString& fileName, const QString& text);

// Saves bytes to the file named by the bytes fileName (as a command line gives it) in a
// single write. fileName may be relative; the message of EFCreateError names it by its
// absolute, cleaned path ("out/../run1" in /home/u -> "/home/u/run1").
void saveResultBytes(const std::string& fileName, const QByteArray& bytes,
                     const ReplaceOptions& options = {});

} // namespace tsc
