#pragma once
// A part's side of the C boundary (Parts.h): what a part's function does, with whatever it
// throws caught and reported as the text tsccurve prints.
//   reportingFailures(report, context, [&] { saveListingFile(name, listing); })
//     -> 0 when saved; 1 after reporting "ファイル /no/dir/run1 を作成できません"
//        (the error box's text of an EFCreateError)

#include <cstring>
#include <exception>
#include <string>

#include "Parts.h"
#include "calc/Exceptions.h"
#include "platform/ErrorBoxText.h"

namespace tsc {

template <class Body>
int reportingFailures(TsccurveReport report, void* context, Body&& body) noexcept
{
    try {
        try {
            body();
            return 0;
        } catch (const Exception& e) {
            const std::string text = errorBoxText(e.message());
            report(context, text.data(), text.size());
            return 1;
        } catch (const std::exception& e) {
            report(context, e.what(), std::strlen(e.what()));
            return 1;
        }
    } catch (...) {
        // A throw of something else, or no memory left for the error box's text.
    }
    static constexpr char kUnexpected[] = "unexpected failure";
    report(context, kUnexpected, sizeof kUnexpected - 1);
    return 1;
}

} // namespace tsc
