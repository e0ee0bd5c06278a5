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
// The replacement is atomic: the bytes go to a temporary file beside the target, which is
// renamed over it only after a complete write. After any failure the old file is exactly as
// it was and no temporary file is left. The old file's permission bits are kept, and a
// symbolic link keeps pointing at the saved file (its target is replaced). A file the user
// may not write is not replaced, even where its folder would allow it.

#include <QByteArray>
#include <QString>

namespace tsc {

// The characters in the user's locale encoding, no byte-order mark, line ends untouched:
//   localeBytes("200       1.09E-18\r\n") -> the same 20 ASCII bytes under every locale
//   localeBytes("結果") in a UTF-8 locale   -> 6 bytes E7 B5 90 E6 9E 9C
// A character the encoding lacks becomes "?".
QByteArray localeBytes(const QString& text);

// Saves localeBytes(text) to fileName (saveResultBytes).
void saveResultText(const QString& fileName, const QString& text);

// Saves bytes to fileName in a single write. fileName may be relative; the message of
// EFCreateError names it by its absolute, cleaned path ("out/../run1" in /home/u ->
// "/home/u/run1").
void saveResultBytes(const QString& fileName, const QByteArray& bytes);

} // namespace tsc
