// Reading measured curves: the forms a table comes in, and every way a file is refused,
// each with its exact message.

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>
#include <string>
#include <vector>

#include "fitio/CurveImport.h"
#include "fitio/LineReader.h"

namespace tsc::fitio {
namespace {

using namespace std::string_literals;

MeasuredCurve importText(const std::string& text, const ImportChoices& choices = {})
{
    // fmemopen takes a pointer to writable memory, so it gets a copy. The copy must outlive the
    // stream, which reads straight from it.
    std::string buffer = text;
    // fmemopen refuses a size of 0; an empty file is a stream that ends at once.
    std::FILE* in = buffer.empty() ? std::fopen("/dev/null", "rb")
                                   : fmemopen(buffer.data(), buffer.size(), "rb");
    // The import leaves the stream open, so it is closed here on both paths, after success and
    // before the error travels on.
    try {
        // The name is not opened. It only labels the curve and begins the error messages, which is
        // why the expected texts start with "f.txt".
        MeasuredCurve curve = importCurve(in, "f.txt", choices);
        std::fclose(in);
        return curve;
    } catch (...) {
        std::fclose(in);
        throw;
    }
}

// Turns a refusal into its message. A text that was read after all gives a phrase that equals no
// expected message, so the comparison fails and shows why. Exceptions of other types pass through
// and fail the test.
std::string importFailure(const std::string& text, const ImportChoices& choices = {})
{
    try {
        importText(text, choices);
    } catch (const ImportError& e) {
        return e.what();
    }
    return "(read without an error)";
}

// A column is chosen by its number, counted from 1, or by its name in the header.
ImportChoices columns(const std::string& temperature, const std::string& signal)
{
    ImportChoices c;
    c.temperatureColumn = temperature;
    c.signalColumn = signal;
    return c;
}

ImportChoices celsius()
{
    ImportChoices c;
    c.temperatureUnit = TemperatureUnit::Celsius;
    return c;
}

// The rate is in K/min even when the time column is in seconds. The start is in the chosen
// temperature unit, so with Celsius it is converted along with the result.
ImportChoices time(Abscissa abscissa, double start, double rate)
{
    ImportChoices c;
    c.abscissa = abscissa;
    c.startTemperature = start;
    c.heatingRate = rate;
    return c;
}

// One table with the choices it is read with, then what the curve and its layout must hold. The
// delimiter and mark are those reported after reading, not those asked for.
struct Variant {
    const char* name;
    std::string text;
    ImportChoices choices;
    std::vector<double> temperature;
    std::vector<double> signal;
    Delimiter delimiter;
    DecimalMark mark;
    // Counted from 1, with comments and blank lines included; 0 means that no header was found.
    std::size_t headerLine;
    std::vector<std::string> columnNames;
};

TEST(CurveImport, ReadsEveryFormOfTable)
{
    const Variant variants[] = {
        {"tsccurve's listing", "200       1.09217606917006E-18\r\n202       1.72965578868028E-18\r\n",
         {}, {200, 202}, {1.09217606917006E-18, 1.72965578868028E-18}, Delimiter::Spaces,
         DecimalMark::Point, 0, {}},
        {"the listing under de_DE", "200,5       1,09217606917006E-18\r\n202       -3,5E-13\r\n",
         {}, {200.5, 202}, {1.09217606917006E-18, -3.5E-13}, Delimiter::Spaces, DecimalMark::Comma, 0, {}},
        {"the mark first seen late", "200       1E-300\r\n202       1,5E-18\r\n", {}, {200, 202},
         {1E-300, 1.5E-18}, Delimiter::Spaces, DecimalMark::Comma, 0, {}},
        {"a listing of integers", "200       0\r\n202       4.94065645841247E-324\r\n", {},
         {200, 202}, {0, 4.94065645841247E-324}, Delimiter::Spaces, DecimalMark::Point, 0, {}},
        {"CSV with a header", "T (K),I (A)\n300,1.5e-12\n301,1.7e-12\n", {}, {300, 301},
         {1.5e-12, 1.7e-12}, Delimiter::Comma, DecimalMark::Point, 1, {"T (K)", "I (A)"}},
        {"CSV with spaces after the commas", "300, 1.5\n301 ,  2.5\n", {}, {300, 301}, {1.5, 2.5},
         Delimiter::Comma, DecimalMark::Point, 0, {}},
        {"semicolons, decimal comma, °C", "Temperatur [°C];Strom [pA]\n26,85;1,5\n27,85;2\n", {},
         {26.85 + 273.15, 27.85 + 273.15}, {1.5, 2}, Delimiter::Semicolon, DecimalMark::Comma, 1,
         {"Temperatur [°C]", "Strom [pA]"}},
        {"tabs, comments, blank lines", "# sample 7\n\nT\tI\n300\t1\n% note\n  \n301\t2\n", {},
         {300, 301}, {1, 2}, Delimiter::Tab, DecimalMark::Detect, 3, {"T", "I"}},
        {"spaces and decimal commas", "300,5 1,5\n301,5 2\n", {}, {300.5, 301.5}, {1.5, 2},
         Delimiter::Spaces, DecimalMark::Comma, 0, {}},
        {"units in brackets between spaces", "T (K)   I [A]\n300   1\n301   2\n", {}, {300, 301},
         {1, 2}, Delimiter::Spaces, DecimalMark::Detect, 1, {"T (K)", "I [A]"}},
        {"several header lines, the last names", "Sample: A\nRate 2 K/min\nT/K,I/A\n300,1\n301,2\n",
         {}, {300, 301}, {1, 2}, Delimiter::Comma, DecimalMark::Point, 3, {"T/K", "I/A"}},
        {"signs and exponents", "3e2 +1\n3.01E+2 -2\n+302 .5\n", {}, {300, 301, 302}, {1, -2, 0.5},
         Delimiter::Spaces, DecimalMark::Point, 0, {}},
        {"byte order mark, CR LF, no last line end", "\xef\xbb\xbfT,I\r\n300,1\r\n301,2", {},
         {300, 301}, {1, 2}, Delimiter::Comma, DecimalMark::Point, 1, {"T", "I"}},
        {"columns by number", "1 5 300\n2 6 301\n", columns("3", "1"), {300, 301}, {1, 2},
         Delimiter::Spaces, DecimalMark::Detect, 0, {}},
        {"columns by header name, any case", "time,T (K),I\n0,300,1\n60,301,2\n", columns("T", "i"),
         {300, 301}, {1, 2}, Delimiter::Comma, DecimalMark::Point, 1, {"time", "T (K)", "I"}},
        {"the delimiter chosen", "300;1\n301;2\n", [] { ImportChoices c; c.delimiter = Delimiter::Semicolon; return c; }(),
         {300, 301}, {1, 2}, Delimiter::Semicolon, DecimalMark::Detect, 0, {}},
        {"°C chosen", "0 1\n1 2\n", celsius(), {273.15, 274.15}, {1, 2}, Delimiter::Spaces,
         DecimalMark::Detect, 0, {}},
        {"time in s from the header", "t (s);I\n0;1\n30;2\n", time(Abscissa::Detect, 300, 2),
         {300, 301}, {1, 2}, Delimiter::Semicolon, DecimalMark::Detect, 1, {"t (s)", "I"}},
        {"time in min chosen, start in °C", "0 1\n1,5 2\n", [] { ImportChoices c = time(Abscissa::Minutes, 26.85, 2); c.temperatureUnit = TemperatureUnit::Celsius; return c; }(),
         {26.85 + 273.15, 26.85 + 2 * 1.5 + 273.15}, {1, 2}, Delimiter::Spaces, DecimalMark::Comma, 0, {}},
    };
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        const MeasuredCurve curve = importText(v.text, v.choices);
        EXPECT_EQ(curve.name, "f.txt");
        // Doubles are compared exactly. Where a value is converted, the table therefore writes out
        // the sum, such as 26.85 + 273.15, so that it rounds as the import does; a typed 300 might
        // differ in the last bit.
        EXPECT_EQ(curve.temperature, v.temperature);
        EXPECT_EQ(curve.signal, v.signal);
        EXPECT_EQ(curve.layout.choices.delimiter, v.delimiter);
        EXPECT_EQ(curve.layout.choices.decimalMark, v.mark);
        EXPECT_EQ(curve.layout.headerLine, v.headerLine);
        EXPECT_EQ(curve.layout.columnNames, v.columnNames);
    }
}

TEST(CurveImport, LayoutTellsWhatWasFound)
{
    const MeasuredCurve curve = importText("# run 3\nt (s);x;I (pA)\n0;7;1\n\n30;8;2\n# end\n",
                                           [] { ImportChoices c = time(Abscissa::Detect, 300, 2); c.signalColumn = "3"; return c; }());
    const ImportLayout& layout = curve.layout;
    // Detect was asked for. The layout reports what the header's "t (s)" settled it to, so the
    // choices can be used again as they are.
    EXPECT_EQ(layout.choices.abscissa, Abscissa::Seconds);
    EXPECT_EQ(layout.choices.temperatureUnit, TemperatureUnit::Kelvin);
    EXPECT_EQ(layout.columnCount, 3u);
    // Indexes count from 0, while a chosen column counts from 1: the choice "3" becomes index 2.
    EXPECT_EQ(layout.temperatureIndex, 0u);
    EXPECT_EQ(layout.signalIndex, 2u);
    EXPECT_EQ(layout.signalUnit, "pA");
    EXPECT_EQ(layout.headerLine, 2u);
    EXPECT_EQ(layout.firstDataLine, 3u);
    EXPECT_EQ(layout.lastDataLine, 5u);
    // 30 s is half a minute, and at 2 K/min that adds 1 K to the start of 300 K.
    EXPECT_EQ(curve.temperature, (std::vector<double>{300, 301}));
}

TEST(CurveImport, TheSignalsNameAndUnitFromTheHeader)
{
    // The unit may stand in round or square brackets or after a slash. A header that is just
    // "counts" in any case is both name and unit: the name keeps its spelling and the unit is in
    // lower case. Without a unit the result is "arbitrary", and a header that does not fit the
    // number of columns gives no name.
    const struct {
        const char* text;
        const char* name;
        const char* unit;
    } cases[] = {
        {"T (K),counts\n300,74\n", "counts", "counts"},
        {"T (K),Counts\n300,74\n", "Counts", "counts"},
        {"T (K)  I (A)\n300  1e-12\n", "I", "A"},
        {"Temperature [K]; Signal [pA]\n300;1,5\n", "Signal", "pA"},
        {"T/K\tI/nA\n300\t1.5\n", "I", "nA"},
        {"T (K),TL\n300,74\n", "TL", "arbitrary"},
        {"300 1e-12\n", "", "arbitrary"},
        {"T I J\n300 1e-12\n", "", "arbitrary"}, // the header names three columns of two
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const ImportLayout layout = importText(c.text).layout;
        EXPECT_EQ(layout.signalName, c.name);
        EXPECT_EQ(layout.signalUnit, c.unit);
    }
}

TEST(CurveImport, UnitsFromTheHeader)
{
    EXPECT_EQ(importText("T [K],I\n300,1\n").layout.choices.temperatureUnit, TemperatureUnit::Kelvin);
    // The degree sign comes in UTF-8, as the single Latin-1 byte, and as the look-alike ordinal
    // sign º. The literal is split after \xb0 because a C directly behind it would be read as
    // another hex digit.
    for (const char* header : {"T (°C)", "T [\xb0" "C]", "T/ºC", "T (degC)", "T (C)"}) {
        SCOPED_TRACE(header);
        const MeasuredCurve curve = importText(std::string(header) + ";I\n27;1\n");
        EXPECT_EQ(curve.layout.choices.temperatureUnit, TemperatureUnit::Celsius);
        EXPECT_EQ(curve.temperature, std::vector<double>{27 + 273.15});
    }
    // One minute at 2 K/min from 300 K gives 302 K.
    EXPECT_EQ(importText("t (min),I\n1,1\n", time(Abscissa::Detect, 300, 2)).temperature,
              std::vector<double>{302});
    // A bracket that holds no known temperature unit is no error; the column is taken as kelvin.
    EXPECT_EQ(importText("T (a.u.),I\n300,1\n").layout.choices.temperatureUnit, TemperatureUnit::Kelvin);
}

TEST(CurveImport, AMillionRows)
{
    // The temperatures run from 100000 to 1099999, so they rise all the way and the last row can
    // be told from the others. The decimal comma and CR LF endings put every row through the
    // conversions that a plain table would not need.
    std::string text;
    for (int i = 0; i < 1000000; ++i)
        text += std::to_string(100000 + i) + "       1,25E-12\r\n";
    const MeasuredCurve curve = importText(text);
    // ASSERT, because back() on an empty vector is undefined.
    ASSERT_EQ(curve.temperature.size(), 1000000u);
    EXPECT_EQ(curve.temperature.back(), 1099999);
    EXPECT_EQ(curve.signal.back(), 1.25e-12);
    EXPECT_EQ(curve.layout.lastDataLine, 1000000u);
}

// A table, the choices it is read with, and the whole message expected, not just a part of it.
struct Failure {
    // A std::string and not a char pointer, so that a text can hold NUL bytes. Rows with one need
    // the s suffix, or the text would end at the first NUL.
    std::string text;
    ImportChoices choices;
    std::string message;
};

TEST(CurveImport, EveryBadFileNamesFileLineAndWhat)
{
    // With the mark chosen, a decimal comma is refused at once. When it is detected, the first
    // mark seen sets the rule, and the message points back to the line that set it.
    ImportChoices pointChosen;
    pointChosen.decimalMark = DecimalMark::Point;
    const Failure failures[] = {
        {"", {}, "f.txt: empty file"},
        {"# only a comment\n\n", {}, "f.txt: no data: no line starts with a number"},
        {"T,I\n", {}, "f.txt: no data: no line starts with a number"},
        {"300 1\n\x01\x02\0\x03"s, {}, "f.txt:2: a NUL byte: not a text file"},
        {"\x89PNG\r\n\x1a\n\0\0\0\rIHDR"s, {}, "f.txt:3: a NUL byte: not a text file"},
        {std::string(LineReader::kMaxLineLength + 1, 'x'), {},
         "f.txt:1: a line longer than 1048576 bytes: not a text table"},
        {"300\n301\n", {}, "f.txt:1: one column; expected two or more (temperature and signal), separated by spaces"},
        {"300 1\n301,2\n", [] { ImportChoices c; c.delimiter = Delimiter::Comma; return c; }(),
         "f.txt:1: one column; expected two or more (temperature and signal), separated by comma"},
        {"300 1\n301 2 3\n", {}, "f.txt:2: 3 columns, expected 2 as on line 1"},
        {"300;1\n301\n", {}, "f.txt:2: 1 column, expected 2 as on line 1"},
        {"300 1\n301 x\n", {}, "f.txt:2: column 2: expected a number, found 'x'"},
        {"300 1\nT I\n", {}, "f.txt:2: column 1: expected a number, found 'T'"},
        {"300 1\n301 inf\n", {}, "f.txt:2: column 2: expected a number, found 'inf'"},
        {"300       NAN\r\n", {}, "f.txt:1: column 2: expected a number, found 'NAN'"},
        {"300 1e\n", {}, "f.txt:1: column 2: expected a number, found '1e'"},
        {"300 0x1p3\n", {}, "f.txt:1: column 2: expected a number, found '0x1p3'"},
        {"300 1\x01\n", {}, "f.txt:1: column 2: expected a number, found '1\\x01'"},
        {"300 " + std::string(50, 'x') + "\n", {},
         "f.txt:1: column 2: expected a number, found '" + std::string(40, 'x') + "...'"},
        {"300 " + std::string(38, 'x') + "€€\n", {},
         "f.txt:1: column 2: expected a number, found '" + std::string(38, 'x') + "...'"}, // a whole character
        {"300 1\xff\x1b\xc2\x9b\n", {}, "f.txt:1: column 2: expected a number, found '1\\xff\\x1b\\xc2\\x9b'"},
        {"# c\n\xef\xbb\xbf" "300 1\n", {}, "f.txt:2: a byte-order mark (U+FEFF) that is not at the start of the file"},
        {"\xef\xbb\xbf\xef\xbb\xbf" "300 1\n", {}, "f.txt:1: a byte-order mark (U+FEFF) that is not at the start of the file"},
        {" \xef\xbb\xbf" "300 1\n", {}, "f.txt:1: a byte-order mark (U+FEFF) that is not at the start of the file"},
        {"300 1\n301 2\xef\xbb\xbf\n", {}, "f.txt:2: a byte-order mark (U+FEFF) that is not at the start of the file"},
        {"0 1\n1 2\n2 1\n", time(Abscissa::Minutes, 300, 1.7e308),
         "f.txt:3: time 2 gives a temperature beyond the range of a double"},
        {"300 1e999\n", {}, "f.txt:1: column 2: '1e999' is beyond the range of a double"},
        {"300 1e-999\n", {}, "f.txt:1: column 2: '1e-999' is beyond the range of a double"},
        {"300,5 1\n301.5 2\n", {}, "f.txt:2: column 1: '301.5' has a decimal point, but line 1 has a decimal comma"},
        {"300 1,5\n", pointChosen, "f.txt:1: column 2: '1,5' has a decimal comma, but a decimal point was chosen"},
        {"-5 1\n", {}, "f.txt:1: temperature -5 K is not above 0 K"},
        {"-300 1\n", celsius(), "f.txt:1: temperature -300 °C is not above 0 K"},
        {"300 1\n", columns("3", ""), "f.txt:1: column 3 was chosen, but the line has 2 columns"},
        {"300 1\n", columns("0", ""), "f.txt:1: column 0 was chosen, but the line has 2 columns"},
        {"300 1\n", columns("2", ""), "f.txt:1: the temperature and the signal are both column 2"},
        {"300 1\n", columns("T", ""), "f.txt: no header line names the columns, so none is named 'T'"},
        {"T,I\n300,1\n", columns("", "J"), "f.txt:1: no column is named 'J' (the header names T, I)"},
        {"T I X\n300 1\n", columns("", "I"),
         "f.txt:1: the header does not name the 2 columns of line 2, so none is named 'I'"},
        {"T,T (K),I\n300,300,1\n", columns("T", "I"), "f.txt:1: columns 1 and 2 are both named 'T'"},
        {"T (K),I\n300,1\n", celsius(), "f.txt:1: the header gives column 1 in K, but °C was chosen"},
        {"T (K),I\n300,1\n", time(Abscissa::Seconds, 300, 2),
         "f.txt:1: the header gives column 1 in K, but time (s) was chosen"},
        {"t (s),I\n0,1\n", time(Abscissa::Minutes, 300, 2),
         "f.txt:1: the header gives column 1 in s, but time (min) was chosen"},
        {"t (s),I\n0,1\n", {},
         "f.txt:2: column 1 holds time (s): a heating rate and a start temperature are needed to turn it into temperature"},
        {"0 1\n", time(Abscissa::Seconds, 300, 0), "f.txt:1: the heating rate 0 K/min is not above 0"},
        {"t (s),I\n0,1\n0,2\n", time(Abscissa::Detect, 300, 2),
         "f.txt:3: time 0 is not above 0 on line 2; times must rise strictly"},
        {"0 1\n", time(Abscissa::Minutes, -10, 2), "f.txt:1: time 0 gives -10 K; temperatures must be above 0 K"},
    };
    for (const Failure& f : failures) {
        // Shortened, because one of the texts is over a megabyte long.
        SCOPED_TRACE(f.text.substr(0, 60));
        EXPECT_EQ(importFailure(f.text, f.choices), f.message);
    }
}

// A thermometer's reading is a reading: temperatures that fall or repeat stay, in file
// order, and the first of them is told with its line for where they must rise.
TEST(CurveImport, FallingTemperaturesAreKeptAndCounted)
{
    const struct {
        std::string text;
        ImportChoices choices;
        std::vector<double> T;
        // A repeated temperature counts as a fall too, as a rise must be strict: 300 then 300
        // gives a count of 1 with a largest drop of 0.
        std::size_t count;
        // In kelvin. 383.65 - 382.85 is written as a difference because the two roundings make it
        // a slightly different double from 0.8.
        double largest;
        std::size_t line;
        // Quotes the numbers as the file writes them, but the comparison is made after conversion
        // to kelvin. In the last case 1e-14 and 2e-14 °C both round to 273.15 K, so the second is
        // not above the first although its text says more.
        std::string what;
    } cases[] = {
        {"300 1\n301 2\n302 1\n", {}, {300, 301, 302}, 0, 0, 0, ""},
        {"300 1\n300 2\n", {}, {300, 300}, 1, 0, 2, "temperature 300 is not above 300 on line 1"},
        {"300 1\n# x\n299,5 2\n301 3\n300,75 1\n", {}, {300, 299.5, 301, 300.75}, 2, 0.5, 3,
         "temperature 299,5 is not above 300 on line 1"},
        {"383.65 1\n382.85 2\n384 3\n", {}, {383.65, 382.85, 384}, 1, 383.65 - 382.85, 2,
         "temperature 382.85 is not above 383.65 on line 1"},
        {"1e-14 1\n2e-14 1\n", celsius(), {273.15, 273.15}, 1, 0, 2,
         "temperature 2e-14 is not above 1e-14 on line 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const MeasuredCurve curve = importText(c.text, c.choices);
        EXPECT_EQ(curve.temperature, c.T);
        EXPECT_EQ(curve.falls.count, c.count);
        EXPECT_EQ(curve.falls.largest, c.largest);
        EXPECT_EQ(curve.falls.line, c.line);
        EXPECT_EQ(curve.falls.what, c.what);
    }
}

// The file and line can also be read apart from the message, so a caller need not parse the text.
TEST(CurveImport, ErrorCarriesFileAndLine)
{
    try {
        importText("300 1\n301 x\n");
        FAIL() << "no error";
    } catch (const ImportError& e) {
        EXPECT_EQ(e.file(), "f.txt");
        EXPECT_EQ(e.line(), 2u);
    }
}

TEST(CurveImport, MissingFileIsNamed)
{
    try {
        // This overload takes a path and opens the file itself. The message ends in the system's
        // own reason and has no line number, as no line was read.
        importCurve("/nonexistent/run.csv");
        FAIL() << "no error";
    } catch (const ImportError& e) {
        EXPECT_STREQ(e.what(), "/nonexistent/run.csv: cannot open: No such file or directory");
    }
}

} // namespace
} // namespace tsc::fitio

namespace tsc::fitio {
namespace {

TEST(CurveImport, PreviewShowsTheFirstLinesAsTheyAre)
{
    // An array and not a pointer to a literal, because mkstemp writes the real name over the X's.
    char name[] = "/tmp/tsc-preview-XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    const std::string text = "T;I\r\n300;1,5\r\n\r\n301;2\r\n302;3\r\n";
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd);
    // The line ends go, but the blank line and the header stay. The preview shows the file's lines
    // and not its rows of data.
    EXPECT_EQ(previewLines(name, 4), (std::vector<std::string>{"T;I", "300;1,5", "", "301;2"}));
    // Asking for more lines than the file has gives those there are.
    EXPECT_EQ(previewLines(name, 100).size(), 5u);
    // The choices a panel shows after reading, and reading again with one changed.
    ImportChoices choices = importCurve(name).layout.choices;
    EXPECT_EQ(choices.delimiter, Delimiter::Semicolon);
    EXPECT_EQ(choices.decimalMark, DecimalMark::Comma);
    // Only the unit changes. The delimiter and mark found by the first reading are now passed in
    // as choices, and the file must read the same way with them.
    choices.temperatureUnit = TemperatureUnit::Celsius;
    // The same 300 is now taken as °C and gives 573.15 K.
    EXPECT_EQ(importCurve(name, choices).temperature.front(), 300 + 273.15);
    std::remove(name);
}

// The refusals of an import use the same wording, as in "but time (min) was chosen", so a user
// meets one name for each choice.
TEST(ImportChoices, NamesForAPanel)
{
    EXPECT_EQ(delimiterName(Delimiter::Semicolon), "semicolon");
    EXPECT_EQ(decimalMarkName(DecimalMark::Comma), "comma");
    EXPECT_EQ(temperatureUnitName(TemperatureUnit::Celsius), "°C");
    EXPECT_EQ(abscissaName(Abscissa::Minutes), "time (min)");
    EXPECT_EQ(abscissaName(Abscissa::Detect), "detect");
}

} // namespace
} // namespace tsc::fitio
