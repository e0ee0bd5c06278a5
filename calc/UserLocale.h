#pragma once
// The separators of the user's locale, as the C library reads it from LC_ALL,
// LC_NUMERIC and LANG.
//   LANG=de_DE.UTF-8 -> decimal ",", thousands "."
//   LANG=C or unset  -> decimal ".", thousands ","
// A locale that gives no decimal separator gives "."; one that gives no thousands
// separator gives "," (or "." where the decimal separator is ",").

#include <string>

namespace tsc {

struct LocaleSeparators {
    std::string decimal;
    std::string thousands;
};

// Sets the program's LC_NUMERIC from the environment and reads it; C.UTF-8 is set as C,
// whose numbers it shares, without loading it.
LocaleSeparators userLocaleSeparators();

} // namespace tsc
