#pragma once
// How a measured curve is read from a text table: the choices a user makes (or leaves to
// detection) and, after reading, the choices the file turned out to need. An import panel
// shows the second and lets the user change the first.
//   choices {}                       + "T(K);I(A)\n300;1,5\n"  -> delimiter Semicolon,
//                                       decimalMark Comma, temperatureUnit Kelvin
//   choices {temperatureColumn "3"}  -> the third column holds the temperature
//   choices {signalColumn "I"}       -> the column whose header name is I (or "I (A)")

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tsc::fitio {

enum class Delimiter { Detect, Comma, Semicolon, Tab, Spaces };
enum class DecimalMark { Detect, Point, Comma };
enum class TemperatureUnit { Detect, Kelvin, Celsius };
// What the first chosen column holds: a temperature, or the time since heating began.
enum class Abscissa { Detect, Temperature, Seconds, Minutes };

struct ImportChoices {
    Delimiter delimiter = Delimiter::Detect;
    DecimalMark decimalMark = DecimalMark::Detect;
    // A column by its number (from 1) or its header name; empty: the first column for the
    // temperature, the second for the signal.
    std::string temperatureColumn;
    std::string signalColumn;
    TemperatureUnit temperatureUnit = TemperatureUnit::Detect;
    Abscissa abscissa = Abscissa::Detect;
    // For a time column: T = startTemperature + heatingRate·t, startTemperature in the
    // temperature unit, heatingRate in K/min.
    std::optional<double> startTemperature;
    std::optional<double> heatingRate;
};

// The signal's unit where the file names none.
inline constexpr std::string_view kArbitraryUnit = "arbitrary";

// What reading a file settled: every choice resolved, and where things were found.
// A choice that the file never needed stays Detect (a decimal mark in a file of integers).
struct ImportLayout {
    ImportChoices choices;
    std::size_t headerLine = 0;             // 0: no header line
    std::vector<std::string> columnNames;   // from the header, empty without one
    std::size_t columnCount = 0;
    std::size_t temperatureIndex = 0;       // from 0
    std::size_t signalIndex = 1;
    // The signal's unit as the header writes it ("A", "pA"), "counts" for a column named
    // counts or cts, "arbitrary" when the header gives none.
    std::string signalUnit{kArbitraryUnit};
    std::size_t firstDataLine = 0;
    std::size_t lastDataLine = 0;
    // The signal column's header name without its unit ("I" of "I (A)", "counts"), ""
    // without a header.
    std::string signalName;
};

// Names for messages and reports: "comma", "semicolon", "tab", "spaces", "detect";
// "point", "comma"; "K", "°C"; "temperature", "time (s)", "time (min)".
std::string_view delimiterName(Delimiter delimiter);
std::string_view decimalMarkName(DecimalMark mark);
std::string_view temperatureUnitName(TemperatureUnit unit);
std::string_view abscissaName(Abscissa abscissa);

} // namespace tsc::fitio
