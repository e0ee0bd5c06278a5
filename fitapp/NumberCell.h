#pragma once
// Numbers as the window shows and reads them, with the locale's decimal separator.
//   numberText(0.8, ".")                 -> "0.8"
//   numberText(1.2345678e-12, ",")       -> "1,23457E-12"
//   estimateText({0.8012, 0.0003}, ".")  -> "0.8012 ± 0.0003"
//   estimateText({194.91, 3.18409e-15}, ".") -> "194.91 ± 3.2E-15" (errors to 2 digits)
//   readNumber(" 0,75 ", ',')            -> 0.75
//   readNumber("0.8012 ± 0.0003", '.')   -> 0.8012 (the error is not a start)
//   readNumber("", '.')                  -> std::nullopt (no value)
//   readNumber("abc", '.')               -> throws std::invalid_argument

#include <optional>
#include <string>

#include <QString>

#include "fit/FitTypes.h"

namespace tsc::fitapp {

QString numberText(double value, const std::string& decimal);
QString estimateText(const fit::Estimate& estimate, const std::string& decimal);
std::optional<double> readNumber(const QString& text, char decimal);

} // namespace tsc::fitapp
