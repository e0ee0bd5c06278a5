#include "calc/UserLocale.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/Program.h"

namespace {

struct Setting {
    const char* variable;
    const char* value; // nullptr: unset
};

struct Case {
    std::vector<Setting> environment;
    const char* decimal;
    const char* thousands;
    bool needsGerman;
};

// The settings carry from row to row. C.UTF-8 is taken as C without loading it: the rows
// after a German one show that the locale an earlier call set is left, and those with
// LC_NUMERIC or LC_ALL over LANG that the right variable is read.
TEST(UserLocale, SeparatorsFollowTheEnvironmentsPrecedence)
{
    const bool german = tsc::testing::localeAvailable("de_DE.UTF-8");
    const std::vector<Case> cases = {
        {{{"LC_ALL", nullptr}, {"LC_NUMERIC", nullptr}, {"LANG", nullptr}}, ".", ",", false},
        {{{"LANG", "de_DE.UTF-8"}}, ",", ".", true},
        {{{"LANG", "C.UTF-8"}}, ".", ",", false},
        {{{"LANG", "de_DE.UTF-8"}}, ",", ".", true},
        {{{"LANG", "C.utf8"}}, ".", ",", false},
        {{{"LANG", "POSIX"}}, ".", ",", false},
        {{{"LC_NUMERIC", "de_DE.UTF-8"}, {"LANG", "C.UTF-8"}}, ",", ".", true},
        {{{"LC_ALL", "C.UTF-8"}}, ".", ",", false},
        {{{"LC_ALL", ""}}, ",", ".", true},
        {{{"LC_ALL", "C"}, {"LC_NUMERIC", "de_DE.UTF-8"}}, ".", ",", false},
    };
    for (std::size_t row = 0; row < cases.size(); ++row) {
        const Case& c = cases[row];
        for (const Setting& s : c.environment) {
            if (s.value)
                setenv(s.variable, s.value, 1);
            else
                unsetenv(s.variable);
        }
        if (c.needsGerman && !german)
            continue;
        const tsc::LocaleSeparators separators = tsc::userLocaleSeparators();
        EXPECT_EQ(separators.decimal, c.decimal) << "row " << row;
        EXPECT_EQ(separators.thousands, c.thousands) << "row " << row;
    }
}

} // namespace
