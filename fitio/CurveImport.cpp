/*
 * Reads a text table into a MeasuredCurve: temperatures in kelvin and the signal, from two of its
 * columns. importCurve() opens the file or takes stdin and runs an Importer, which goes through
 * the lines once. The first line that begins with a number makes start() settle the delimiter,
 * columns and units; that line and all later rows then pass through readRow() and number(). The
 * settled values replace the Detect entries in choices_, which the finished curve carries in its
 * layout. Any failure is thrown as an ImportError, so no partial curve is returned.
 */
#include "CurveImport.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <charconv>
#include <cstring>
#include <memory>
#include <string_view>
#include <tuple>

#include "LineReader.h"
#include "NumberField.h"
#include "calc/EscapedText.h"

namespace tsc::fitio {

namespace {

// 0 °C in K, by definition of the Celsius scale.
constexpr double kZeroCelsius = 273.15;
// Heating rates are in K/min, so times in seconds are divided by this first.
constexpr double kSecondsPerMinute = 60;
// Field texts in messages are cut after at most this many bytes, at a character's end.
constexpr std::size_t kQuotedLength = 40;
// U+FEFF in UTF-8: a byte-order mark at the start of the file, anywhere else a character
// that belongs in no table.
constexpr std::string_view kByteOrderMark = "\xef\xbb\xbf";

std::string located(const std::string& file, std::size_t line, const std::string& what)
{
    if (line == 0)
        return file + ": " + what;
    return file + ":" + std::to_string(line) + ": " + what;
}

bool isSpace(char c) { return c == ' ' || c == '\t'; }

// The result is a view into the caller's text and lives no longer than that text.
std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// A field as a message shows it: in quotes, escaped (escapedText), long texts cut after a
// whole character (a byte that is no UTF-8 counts as one).
std::string quoted(std::string_view text)
{
    std::size_t n = 0;
    while (n < text.size()) {
        // At least one byte per step, so the loop always advances. With 39 ASCII bytes followed by
        // "°" (two bytes), 39 + 2 exceeds 40 and the cut falls before the sign.
        const std::size_t length = std::max<std::size_t>(1, utf8Length(text, n));
        if (n + length > kQuotedLength)
            break;
        n += length;
    }
    std::string out = "'" + escapedText(std::string(text.substr(0, n)));
    if (text.size() > n)
        out += "...";
    return out + "'";
}

std::string shortest(double value)
{
    // The shortest form that reads back as the same double needs at most 24 characters. to_chars()
    // writes no terminating NUL, so the end comes from result.ptr.
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// Fills `fields` with views into `line`; the vector is passed in so that its memory is reused from
// row to row.
void splitFields(std::string_view line, Delimiter delimiter, std::vector<std::string_view>& fields)
{
    fields.clear();
    // Runs of blanks count as one separator here, so no field is ever empty.
    if (delimiter == Delimiter::Spaces) {
        std::size_t i = 0;
        for (;;) {
            while (i < line.size() && isSpace(line[i]))
                ++i;
            if (i == line.size())
                return;
            const std::size_t start = i;
            while (i < line.size() && !isSpace(line[i]))
                ++i;
            fields.push_back(line.substr(start, i - start));
        }
    }
    // The delimiter must be settled by now: whatever is not Spaces, Comma or Semicolon is split at
    // tabs.
    const char separator = delimiter == Delimiter::Comma ? ',' : delimiter == Delimiter::Semicolon ? ';' : '\t';
    std::size_t start = 0;
    for (;;) {
        // Every separator counts: "1,,2" gives three fields with an empty one in the middle, and a
        // trailing separator adds an empty last field.
        const std::size_t at = line.find(separator, start);
        fields.push_back(trimmed(line.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start)));
        if (at == std::string_view::npos)
            return;
        start = at + 1;
    }
}

// A data line starts with a number: a digit, or a sign or mark before one.
bool startsWithNumber(std::string_view line)
{
    // Looks at the opening characters only: "-.5" and "+3" pass, "T (K)" does not. Whether the
    // whole field is a number is decided later, in number().
    std::size_t i = 0;
    if (i < line.size() && (line[i] == '+' || line[i] == '-'))
        ++i;
    if (i < line.size() && (line[i] == '.' || line[i] == ','))
        ++i;
    return i < line.size() && line[i] >= '0' && line[i] <= '9';
}

bool isNumberText(std::string_view text, bool commaAllowed)
{
    double value = 0;
    const char mark = decimalMarkOf(text);
    // Where commas separate the columns, a comma cannot also be a decimal mark.
    if (mark == ',' && !commaAllowed)
        return false;
    return parseNumberField(text, mark == ',' ? ',' : '.', value) == NumberStatus::Ok;
}

// The delimiter of a table whose first data line is `line`: a tab or a semicolon where
// the line has one; otherwise commas or runs of spaces, whichever splits the line into
// two or more fields that are all numbers (then: more of them; then: commas).
Delimiter detectDelimiter(std::string_view line)
{
    // Tabs and semicolons are tested before commas, since a comma beside them can be a decimal
    // mark: "300,5;1,2" is two columns.
    if (line.find('\t') != std::string_view::npos)
        return Delimiter::Tab;
    if (line.find(';') != std::string_view::npos)
        return Delimiter::Semicolon;
    // A line with a single column also ends here; start() then refuses it.
    if (line.find(',') == std::string_view::npos)
        return Delimiter::Spaces;
    struct Score {
        bool split = false;
        bool allNumbers = false;
        std::size_t numbers = 0;
    };
    std::vector<std::string_view> fields;
    // "300,5 1,2" splits at commas into "300", "5 1" and "2", one of which is no number, but at
    // spaces into two numbers, so spaces win. "300, 1e-12" splits at the comma into two numbers,
    // which spaces can at best equal.
    const auto score = [&](Delimiter d) {
        splitFields(line, d, fields);
        Score s;
        s.split = fields.size() >= 2;
        for (std::string_view f : fields)
            s.numbers += isNumberText(f, d != Delimiter::Comma);
        s.allNumbers = s.numbers == fields.size();
        return s;
    };
    const Score comma = score(Delimiter::Comma);
    const Score spaces = score(Delimiter::Spaces);
    const auto rank = [](const Score& s) {
        // Tuples compare from left to right, so splitting at all outweighs all-number fields,
        // which outweigh the number count.
        return std::make_tuple(s.split, s.split && s.allNumbers, s.split ? s.numbers : 0);
    };
    // Strictly greater, so that a tie goes to commas.
    return rank(spaces) > rank(comma) ? Delimiter::Spaces : Delimiter::Comma;
}

// The header names of a table: with spaces as the delimiter, a unit in brackets after a
// name belongs to it ("T (K)   I (A)" names two columns).
std::vector<std::string> headerNames(std::string_view line, Delimiter delimiter)
{
    std::vector<std::string_view> fields;
    splitFields(line, delimiter, fields);
    std::vector<std::string> names;
    for (std::string_view f : fields) {
        // front() needs a non-empty field. Only the Spaces delimiter guarantees one, so it is
        // tested first.
        if (delimiter == Delimiter::Spaces && !names.empty() && (f.front() == '(' || f.front() == '['))
            names.back().append(" ").append(f);
        else
            names.emplace_back(f);
    }
    return names;
}

// Both parts are views into the header text and must not outlive it.
struct NameAndUnit {
    std::string_view name;
    std::string_view unit;
};

// "T (K)" -> {"T", "K"};  "Temperature [°C]" -> {"Temperature", "°C"};  "t/min" -> {"t",
// "min"};  "I" -> {"I", ""}.
NameAndUnit splitUnit(std::string_view header)
{
    header = trimmed(header);
    if (!header.empty() && (header.back() == ')' || header.back() == ']')) {
        const char open = header.back() == ')' ? '(' : '[';
        // The last opening bracket counts: "I (raw) (A)" gives the name "I (raw)" and the unit
        // "A".
        const std::size_t at = header.rfind(open);
        if (at != std::string_view::npos)
            return {trimmed(header.substr(0, at)), trimmed(header.substr(at + 1, header.size() - at - 2))};
    }
    const std::size_t slash = header.rfind('/');
    // A slash at the very start has no name before it, so such a header is kept whole as the name.
    if (slash != std::string_view::npos && slash > 0)
        return {trimmed(header.substr(0, slash)), trimmed(header.substr(slash + 1))};
    return {header, {}};
}

// None covers both a missing unit and one that is not recognised; resolveUnits() then treats the
// header as saying nothing.
enum class UnitKind { None, Kelvin, Celsius, Seconds, Minutes };

// Units are compared with case, unlike column names.
UnitKind unitKind(std::string_view unit)
{
    // "°" in UTF-8 and in Latin-1, and "º" (the ordinal sign) as keyboards often give it.
    for (std::string_view degree : {"\xc2\xb0", "\xb0", "\xc2\xba"})
        if (unit.substr(0, degree.size()) == degree) {
            // Trimmed again after the sign, so "° C" is read like "°C".
            unit = trimmed(unit.substr(degree.size()));
            return unit == "C" ? UnitKind::Celsius : UnitKind::None;
        }
    if (unit == "K")
        return UnitKind::Kelvin;
    if (unit == "C" || unit == "degC" || unit == "deg C")
        return UnitKind::Celsius;
    if (unit == "s" || unit == "sec")
        return UnitKind::Seconds;
    if (unit == "min")
        return UnitKind::Minutes;
    return UnitKind::None;
}

bool sameName(std::string_view a, std::string_view b)
{
    // Case is ignored for ASCII letters only; other bytes must match exactly.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// A photon counter's column, whose readings are counts: "counts", "Counts", "cts".
bool isCountName(std::string_view name)
{
    for (std::string_view counts : {"counts", "count", "cts"})
        if (sameName(name, counts))
            return true;
    return false;
}

std::string joined(const std::vector<std::string>& names)
{
    std::string out;
    for (const std::string& n : names)
        out += (out.empty() ? "" : ", ") + n;
    return out;
}

// Serves a single import: run() moves the finished curve out at its end. The state falls into what
// start() settles for the whole table and the previous* members, which carry the last row into the
// checks of the next.
class Importer {
public:
    Importer(std::FILE* in, const std::string& name, const ImportChoices& choices)
        : reader_(in), choices_(choices)
    {
        curve_.name = name;
        curve_.layout.choices = choices;
    }

    MeasuredCurve run();

private:
    // Marked noreturn, so callers need no return or break after it.
    [[noreturn]] void fail(std::size_t line, const std::string& what) const
    {
        throw ImportError(curve_.name, line, what);
    }
    void start(std::string_view line, std::size_t number);
    std::size_t resolveColumn(const std::string& choice, std::size_t fallback, std::size_t number) const;
    void resolveUnits(std::size_t number);
    void readRow(std::string_view line, std::size_t number);
    double number(std::string_view field, std::size_t column, std::size_t line);

    LineReader reader_;
    // Begins as the caller's choices. start() and resolveUnits() replace the Detect entries for
    // delimiter, abscissa and unit; number() does so for the decimal mark.
    ImportChoices choices_;
    MeasuredCurve curve_;
    // A copy, because the header is interpreted only once a later line, the first with data, has
    // been read.
    std::string header_;
    // 0 as long as no header line has been seen.
    std::size_t headerNumber_ = 0;
    // The line whose field settled the decimal mark, quoted when a later field disagrees; 0 if the
    // mark did not come from a field.
    std::size_t markLine_ = 0;
    // Views into the current line, refilled for each row.
    std::vector<std::string_view> fields_;
    // The preceding row's temperature or time as written in the file, copied because the views in
    // fields_ do not last beyond their row.
    std::string previousText_;
    // The preceding row's value before conversion to kelvin, against which times are checked.
    double previousRaw_ = 0;
    std::size_t previousLine_ = 0;
};

MeasuredCurve Importer::run()
{
    bool started = false;
    for (;;) {
        std::string_view line;
        const LineReader::Result result = reader_.next(line);
        const std::size_t at = reader_.lineNumber();
        if (result == LineReader::Result::End)
            break;
        if (result == LineReader::Result::ReadError)
            fail(0, std::string("cannot read: ") + std::strerror(errno));
        if (result == LineReader::Result::TooLong)
            fail(at, "a line longer than " + std::to_string(LineReader::kMaxLineLength) +
                         " bytes: not a text table");
        // This and the byte-order mark check come before comment lines are skipped, so they apply
        // to comments too.
        if (line.find('\0') != std::string_view::npos)
            fail(at, "a NUL byte: not a text file");
        // Removes one mark only; a second one directly behind it is caught by the next check.
        if (at == 1 && line.substr(0, kByteOrderMark.size()) == kByteOrderMark)
            line.remove_prefix(kByteOrderMark.size());
        if (line.find(kByteOrderMark) != std::string_view::npos)
            fail(at, "a byte-order mark (U+FEFF) that is not at the start of the file");
        const std::string_view text = trimmed(line);
        // Blank and comment lines are skipped between data rows as well, not just at the top.
        if (text.empty() || text.front() == '#' || text.front() == '%')
            continue;
        if (!started) {
            // Of several text lines before the data, the last one is kept as the header. Once data
            // has begun this test no longer runs, and a text line fails in readRow().
            if (!startsWithNumber(text)) {
                header_.assign(text);
                headerNumber_ = at;
                continue;
            }
            // start() only settles the layout; the same line then goes on to readRow() as the
            // first row.
            start(text, at);
            started = true;
        }
        readRow(text, at);
    }
    if (reader_.bytesRead() == 0)
        fail(0, "empty file");
    if (!started)
        fail(0, "no data: no line starts with a number");
    // Replaces the caller's choices, stored by the constructor, with the settled ones. The decimal
    // mark can still be Detect here if no parsed field had one.
    curve_.layout.choices = choices_;
    // A member is not moved implicitly on return, so without std::move the vectors would be
    // copied.
    return std::move(curve_);
}

// The first data line settles the delimiter, the columns and their units.
void Importer::start(std::string_view line, std::size_t number)
{
    ImportLayout& layout = curve_.layout;
    // The order in this method matters: splitting needs the delimiter, the column choices need the
    // count and names, and the units need the chosen columns.
    if (choices_.delimiter == Delimiter::Detect)
        choices_.delimiter = detectDelimiter(line);
    // Commas are taken as separators here, which leaves the point as the only possible mark.
    if (choices_.delimiter == Delimiter::Comma && choices_.decimalMark == DecimalMark::Detect)
        choices_.decimalMark = DecimalMark::Point;
    splitFields(line, choices_.delimiter, fields_);
    // Every later row must have this many fields.
    layout.columnCount = fields_.size();
    layout.firstDataLine = number;
    if (fields_.size() < 2)
        fail(number, "one column; expected two or more (temperature and signal), separated by " +
                         std::string(delimiterName(choices_.delimiter)));
    if (headerNumber_ != 0) {
        layout.headerLine = headerNumber_;
        std::vector<std::string> names = headerNames(header_, choices_.delimiter);
        // Names are taken only if there is one per column. Otherwise columnNames stays empty while
        // headerLine is set, and resolveColumn() uses that difference to choose its message.
        if (names.size() == fields_.size())
            layout.columnNames = std::move(names);
    }
    // Without a choice the first column is the temperature and the second the signal; both exist,
    // as fewer than two fields were refused above.
    layout.temperatureIndex = resolveColumn(choices_.temperatureColumn, 0, number);
    layout.signalIndex = resolveColumn(choices_.signalColumn, 1, number);
    // Happens, for example, when the signal is chosen as column 1 and the temperature is left at
    // its default.
    if (layout.temperatureIndex == layout.signalIndex)
        fail(number, "the temperature and the signal are both column " +
                         std::to_string(layout.temperatureIndex + 1));
    if (!layout.columnNames.empty()) {
        const NameAndUnit signal = splitUnit(layout.columnNames[layout.signalIndex]);
        layout.signalName = signal.name;
        // A unit written in the header takes precedence over one inferred from a name such as
        // "cts".
        if (!signal.unit.empty())
            layout.signalUnit = signal.unit;
        else if (isCountName(signal.name))
            layout.signalUnit = "counts";
    }
    resolveUnits(number);
}

std::size_t Importer::resolveColumn(const std::string& choice, std::size_t fallback, std::size_t number) const
{
    const ImportLayout& layout = curve_.layout;
    if (choice.empty())
        return fallback;
    // A choice made of digits alone is a position counted from 1, even if the header has a column
    // of that name.
    if (choice.find_first_not_of("0123456789") == std::string::npos) {
        std::size_t column = 0;
        // A number too large for size_t leaves `column` at 0, which the next test refuses.
        std::from_chars(choice.data(), choice.data() + choice.size(), column);
        if (column == 0 || column > layout.columnCount)
            fail(number, "column " + choice + " was chosen, but the line has " +
                             std::to_string(layout.columnCount) + " columns");
        return column - 1;
    }
    if (layout.columnNames.empty()) {
        if (layout.headerLine == 0)
            fail(0, "no header line names the columns, so none is named '" + choice + "'");
        fail(layout.headerLine, "the header does not name the " + std::to_string(layout.columnCount) +
                                    " columns of line " + std::to_string(number) +
                                    ", so none is named '" + choice + "'");
    }
    // columnCount is no valid index, so it stands for "none found yet".
    std::size_t found = layout.columnCount;
    for (std::size_t i = 0; i < layout.columnNames.size(); ++i) {
        const std::string& name = layout.columnNames[i];
        // The choice may include the unit or omit it: "T (K)", "t (k)" and "t" all select a column
        // headed "T (K)".
        if (sameName(name, choice) || sameName(splitUnit(name).name, choice)) {
            // The search goes on after a match so that a name fitting two columns is reported, not
            // resolved to the first.
            if (found != layout.columnCount)
                fail(layout.headerLine, "columns " + std::to_string(found + 1) + " and " +
                                            std::to_string(i + 1) + " are both named '" + choice + "'");
            found = i;
        }
    }
    if (found == layout.columnCount)
        fail(layout.headerLine, "no column is named '" + choice + "' (the header names " +
                                    joined(layout.columnNames) + ")");
    return found;
}

// The header's unit of the first chosen column against the choices: a conflict is an
// error, not a guess.
void Importer::resolveUnits(std::size_t number)
{
    const ImportLayout& layout = curve_.layout;
    UnitKind header = UnitKind::None;
    if (!layout.columnNames.empty())
        header = unitKind(splitUnit(layout.columnNames[layout.temperatureIndex]).unit);
    const std::size_t headerLine = layout.headerLine;
    const std::string column = "column " + std::to_string(layout.temperatureIndex + 1);
    const auto conflict = [&](const std::string& headerSays, const std::string& chosen) {
        fail(headerLine, "the header gives " + column + " in " + headerSays + ", but " + chosen +
                             " was chosen");
    };
    const bool headerTime = header == UnitKind::Seconds || header == UnitKind::Minutes;
    const bool headerTemperature = header == UnitKind::Kelvin || header == UnitKind::Celsius;
    // The last branch also covers None, but the text is used only when the header has a recognised
    // unit.
    const std::string headerUnit = header == UnitKind::Seconds ? "s"
                                   : header == UnitKind::Minutes ? "min"
                                   : header == UnitKind::Kelvin  ? "K"
                                                                 : "°C";
    Abscissa& abscissa = choices_.abscissa;
    // Only a time unit in the header makes the column a time; without one it is taken as
    // temperature.
    if (abscissa == Abscissa::Detect) {
        abscissa = header == UnitKind::Seconds   ? Abscissa::Seconds
                   : header == UnitKind::Minutes ? Abscissa::Minutes
                                                 : Abscissa::Temperature;
    } else if (header != UnitKind::None) {
        const bool chosenTime = abscissa != Abscissa::Temperature;
        const Abscissa fromHeader = header == UnitKind::Seconds   ? Abscissa::Seconds
                                    : header == UnitKind::Minutes ? Abscissa::Minutes
                                                                  : Abscissa::Temperature;
        // A header "t/min" conflicts with a choice of temperature and also with one of seconds.
        // Kelvin against Celsius is not judged here but below.
        if (chosenTime != headerTime || (chosenTime && abscissa != fromHeader))
            conflict(headerUnit, std::string(abscissaName(abscissa)));
    }
    // With a time column this is the unit of the start temperature, since the column itself holds
    // none.
    TemperatureUnit& unit = choices_.temperatureUnit;
    if (headerTemperature) {
        const TemperatureUnit fromHeader =
            header == UnitKind::Kelvin ? TemperatureUnit::Kelvin : TemperatureUnit::Celsius;
        if (unit != TemperatureUnit::Detect && unit != fromHeader)
            conflict(headerUnit, std::string(temperatureUnitName(unit)));
        unit = fromHeader;
    } else if (unit == TemperatureUnit::Detect) {
        // Neither the header nor the caller names a unit, so kelvin is assumed.
        unit = TemperatureUnit::Kelvin;
    }
    if (abscissa != Abscissa::Temperature) {
        // Checked once here, so readRow() can dereference both optionals for time columns.
        if (!choices_.heatingRate || !choices_.startTemperature)
            fail(number, column + " holds " + std::string(abscissaName(abscissa)) +
                             ": a heating rate and a start temperature are needed to turn it "
                             "into temperature");
        // Written as a negation so that NaN is refused along with zero and negative rates.
        if (!(*choices_.heatingRate > 0))
            fail(number, "the heating rate " + shortest(*choices_.heatingRate) +
                             " K/min is not above 0");
    }
}

double Importer::number(std::string_view field, std::size_t column, std::size_t line)
{
    DecimalMark& mark = choices_.decimalMark;
    // The first parsed field with a mark settles it for the rest of the file. "300" leaves the
    // question open; a later "1,5" settles it as a comma.
    if (mark == DecimalMark::Detect) {
        const char found = decimalMarkOf(field);
        if (found != 0) {
            mark = found == ',' ? DecimalMark::Comma : DecimalMark::Point;
            markLine_ = line;
        }
    }
    double value = 0;
    // While the mark is still Detect the point is passed; the field then has no mark, so the
    // choice makes no difference.
    const NumberStatus status = parseNumberField(field, mark == DecimalMark::Comma ? ',' : '.', value);
    if (status == NumberStatus::Ok)
        return value;
    const std::string where = "column " + std::to_string(column + 1) + ": ";
    switch (status) {
    case NumberStatus::Ok:
        break;
    case NumberStatus::OutOfRange:
        fail(line, where + quoted(field) + " is beyond the range of a double");
    case NumberStatus::OtherMark: {
        const std::string has = mark == DecimalMark::Comma ? "a decimal point" : "a decimal comma";
        const std::string uses = mark == DecimalMark::Comma ? "a decimal comma" : "a decimal point";
        // Two messages for the wrong mark: one names the line that settled the mark, the other
        // says it was chosen. If decimalMarkOf() finds no mark to name, the general message at the
        // end is used.
        if (markLine_ != 0 && decimalMarkOf(field) != 0)
            fail(line, where + quoted(field) + " has " + has + ", but line " +
                           std::to_string(markLine_) + " has " + uses);
        if (decimalMarkOf(field) != 0)
            fail(line, where + quoted(field) + " has " + has + ", but " + uses + " was chosen");
        break;
    }
    case NumberStatus::NotANumber:
        break;
    }
    fail(line, where + "expected a number, found " + quoted(field));
}

void Importer::readRow(std::string_view line, std::size_t at)
{
    const ImportLayout& layout = curve_.layout;
    splitFields(line, choices_.delimiter, fields_);
    if (fields_.size() != layout.columnCount)
        fail(at, std::to_string(fields_.size()) + (fields_.size() == 1 ? " column" : " columns") +
                     ", expected " + std::to_string(layout.columnCount) + " as on line " +
                     std::to_string(layout.firstDataLine));
    const std::string_view xText = fields_[layout.temperatureIndex];
    // Parsed before the signal, so its mark binds the signal too: with semicolons, "300,5;1.2" as
    // the first row is refused.
    const double raw = number(xText, layout.temperatureIndex, at);
    const double signal = number(fields_[layout.signalIndex], layout.signalIndex, at);

    const bool time = choices_.abscissa != Abscissa::Temperature;
    const std::string_view what = time ? "time" : "temperature";
    // Times must rise strictly, so a time that repeats or falls ends the import. Temperature
    // readings are treated more leniently further down.
    if (time && !curve_.temperature.empty() && !(raw > previousRaw_))
        fail(at, std::string(what) + " " + std::string(xText) + " is not above " + previousText_ +
                     " on line " + std::to_string(previousLine_) + "; " + std::string(what) +
                     "s must rise strictly");
    double kelvin = raw;
    if (time) {
        // From a start of 300 K at 60 K/min, 90 s are 1.5 min and give 300 + 60 * 1.5 = 390 K.
        const double minutes = choices_.abscissa == Abscissa::Seconds ? raw / kSecondsPerMinute : raw;
        kelvin = *choices_.startTemperature + *choices_.heatingRate * minutes;
    }
    // Added after the ramp, as a degree Celsius and a kelvin are the same size: a start of 20 °C
    // with the same ramp gives 110 °C, or 383.15 K.
    if (choices_.temperatureUnit == TemperatureUnit::Celsius)
        kelvin += kZeroCelsius;
    if (std::isinf(kelvin))
        fail(at, std::string(what) + " " + std::string(xText) + " gives a temperature beyond the range of a double");
    if (!(kelvin > 0)) {
        if (time)
            fail(at, "time " + std::string(xText) + " gives " + shortest(kelvin) +
                         " K; temperatures must be above 0 K");
        fail(at, "temperature " + std::string(xText) + " " +
                     std::string(temperatureUnitName(choices_.temperatureUnit)) +
                     " is not above 0 K");
    }
    // Rising times can still meet in one double: near 300 K neighbouring values lie about 5.7e-14
    // K apart, and a smaller step is lost in the sum.
    if (time && !curve_.temperature.empty() && !(kelvin > curve_.temperature.back()))
        fail(at, std::string(what) + " " + std::string(xText) + " gives the same temperature, " +
                     shortest(kelvin) + " K, as line " + std::to_string(previousLine_) +
                     "; temperatures must rise strictly");
    // Only temperature columns get this far with a value that does not rise. The row is kept and
    // the fall recorded: 300, 301, 300.5, 302 count as one fall of 0.5 K, and a repeated value
    // counts as a fall of 0.
    if (!curve_.temperature.empty() && !(kelvin > curve_.temperature.back())) {
        ReadingFalls& falls = curve_.falls;
        // Line and text describe the first fall only; the count and the largest drop cover all of
        // them.
        if (falls.count++ == 0) {
            falls.line = at;
            falls.what = "temperature " + std::string(xText) + " is not above " + previousText_ +
                         " on line " + std::to_string(previousLine_);
        }
        falls.largest = std::max(falls.largest, curve_.temperature.back() - kelvin);
    }
    // Both vectors grow together and only after every check has passed, so they keep equal
    // lengths.
    curve_.temperature.push_back(kelvin);
    curve_.signal.push_back(signal);
    // Updated last, because the checks and messages above refer to the preceding row.
    previousRaw_ = raw;
    previousText_.assign(xText);
    previousLine_ = at;
    curve_.layout.lastDataLine = at;
}

// unique_ptr does not call its deleter for a null pointer, so a failed fopen() never reaches
// fclose().
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

} // namespace

// The base class is initialised first, so located() still reads `file` before it is moved into the
// member.
ImportError::ImportError(std::string file, std::size_t line, const std::string& what)
    : std::runtime_error(located(file, line, what)), file_(std::move(file)), line_(line)
{
}

// Leaves `in` open; closing it is up to the caller.
MeasuredCurve importCurve(std::FILE* in, const std::string& name, const ImportChoices& choices)
{
    return Importer(in, name, choices).run();
}

MeasuredCurve importCurve(const std::string& path, const ImportChoices& choices)
{
    // "-" means standard input, which stays open because no FileCloser holds it.
    if (path == "-")
        return importCurve(stdin, path, choices);
    // Binary mode, so that the C library translates no line ends and the reader gets the bytes as
    // stored.
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file)
        throw ImportError(path, 0, std::string("cannot open: ") + std::strerror(errno));
    return importCurve(file.get(), path, choices);
}

// Returns the lines uninterpreted, comments and header included. Unlike importCurve(), it takes
// "-" as an ordinary file name.
std::vector<std::string> previewLines(const std::string& path, std::size_t count)
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file)
        throw ImportError(path, 0, std::string("cannot open: ") + std::strerror(errno));
    LineReader reader(file.get());
    std::vector<std::string> lines;
    std::string_view line;
    // The count is tested first, so no line is read beyond those asked for. A read error or an
    // overlong line ends the preview quietly with the lines read so far.
    while (lines.size() < count && reader.next(line) == LineReader::Result::Line)
        lines.emplace_back(line);
    return lines;
}

} // namespace tsc::fitio
