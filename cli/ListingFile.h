#pragma once
// tsccurve -o: the listing saved the way the window's save button saves it.
//   saveListingFile("run1", "200       1.09E-18\r\n") -> ./run1 holds those 20 bytes
//   saveListingFile("/no/dir/run1", ...)              -> throws EFCreateError
//                                  "ファイル /no/dir/run1 を作成できません"
// The errors and the atomic replacement are those of saveResultBytes (output/ResultFile.h).

#include <string>

namespace tsc {

// fileName: the bytes the command line gave, whatever their encoding; listing: the bytes.
void saveListingFile(const std::string& fileName, const std::string& listing);

} // namespace tsc
