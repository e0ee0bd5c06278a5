// The fit reports on a fixed result: the table, JSON and the components, digit for digit.

#include <gtest/gtest.h>

#include <string>

#include "fitio/FitReport.h"
#include "fitio/ReportFixture.h"

namespace tsc::fitio {
namespace {

using testing::reportInput;
using testing::reportResult;

// The report keeps the pointers, so the input, result and any checks or rates must outlive it; the
// tests hold them in local variables. A null pointer leaves its section out. The unit defaults to
// A, the one unit for which Nt is reported.
FitReport reportOf(const std::string& name, const fit::FitInput* input, const fit::FitResult* result,
                   const CrossChecks* checks = nullptr, const fit::HeatingRateResult* rates = nullptr,
                   const std::string& signalUnit = "A")
{
    FitReport report;
    report.name = name;
    report.input = input;
    report.result = result;
    report.crossChecks = checks;
    report.heatingRate = rates;
    report.signalUnit = signalUnit;
    return report;
}

// Fixed numbers for the section on the other methods. Only the initial rise carries an error, so
// both ways of printing a value occur.
CrossChecks crossChecks()
{
    CrossChecks c;
    c.initialRise.Et = {0.79123, 0.004};
    c.initialRise.points = 4;
    c.initialRise.Tlow = 290;
    c.initialRise.Thigh = 293.5;
    c.peakShape.Tm = 301.25;
    c.peakShape.Im = 2.7e-12;
    c.peakShape.T1 = 295.5;
    c.peakShape.T2 = 305.25;
    c.peakShape.mu = 0.41;
    c.peakShape.Etau = 0.8012;
    c.peakShape.Edelta = 0.79;
    c.peakShape.Eomega = 0.805;
    return c;
}

TEST(FitReport, TableOfTwoPeaksAndABackground)
{
    const fit::FitInput in = reportInput();
    const fit::FitResult r = reportResult();
    // An error is rounded to two significant digits and its value to the same decimal place:
    // 301.23456789 with 0.0012345 gives 301.2346 ± 0.0012. A value without an error gets six
    // digits, as in 1.00000e-12. A fixed parameter is printed as it was given. The b row appears
    // only for the peak that is not first order.
    EXPECT_EQ(fitTable(reportOf("run1.csv", &in, &r), "."),
              "run1.csv: 5 points, 300 to 304.5 K\n"
              "2 peaks (chosen by BIC from 1 to 3: -250.5 -260.25 -255), background linear, point values\n"
              "constants: tool (k = 1.38e-23 J/K, q = 1.602e-19 C), heating rate 2 K/min, area 0.5 cm²\n"
              "FOM 1.23457 %, R² 0.9998765432, reduced χ² 2.5e-27, 17 iterations, 0.0123 s, converged\n"
              "\n"
              "peak 1: first order\n"
              "  Tm     301.2346 ± 0.0012 K\n"
              "  Im     2.7183e-12 ± 3.3e-15 A\n"
              "  Et     0.8000001 ± 1.3e-06 eV\n"
              "  ν      100000 ± 130 Hz\n"
              "  τ0     1.0000e-05 ± 1.3e-08 s\n"
              "  area   1.5000e-11 ± 2.0e-14 A·K\n"
              "  Q      4.5000e-10 ± 6.0e-13 C\n"
              "  Nt     5.6180e+09 ± 7.5e+06 1/cm²\n"
              "\n"
              "peak 2: general order\n"
              "  Tm     303.50 ± 0.25 K\n"
              "  Im     1.00000e-12 A\n"
              "  Et     1.2 eV (fixed)\n"
              "  b      1.500 ± 0.050\n"
              "  ν      3.33333e+13 Hz\n"
              "  τ0     3.00000e-14 s\n"
              "  area   5.00000e-12 A·K\n"
              "  Q      1.50000e-10 C\n"
              "  Nt     1.87266e+09 1/cm²\n"
              "\n"
              "background: linear (A + B·T)\n"
              "  A      -1.000e-13 ± 2.0e-15 A\n"
              "  B      1.000e-15 ± 1.0e-17 A/K\n"
              "\n"
              "warnings:\n"
              "  peaks 1 and 2: Tm correlated by 0.995\n");
}

// Without a rate only ν divided by the rate in K/s is known. With the fixture's 2 K/min, that is
// 1/30 K/s, the 3e6 of this row would be the 1e5 Hz of the test above.
TEST(FitReport, TableWithoutHeatingRateGivesNuOverBeta)
{
    // The lambda allows the changed input to be const. The rate is taken out of the result as
    // well, since the two hold it separately.
    const fit::FitInput in = [] { fit::FitInput i = reportInput(); i.betaKPerMin.reset(); i.areaCm2.reset(); return i; }();
    fit::FitResult r = reportResult();
    r.betaKPerMin.reset();
    r.peakCountChosen = false;
    r.converged = false;
    r.channel = fit::ChannelMode::ChannelMean;
    r.background = {};
    // These four are optional values and absent together, so the table must leave out their rows
    // instead of printing zeros.
    for (fit::PeakResult& p : r.peaks) {
        p.nu.reset();
        p.tau0.reset();
        p.charge.reset();
        p.Nt.reset();
    }
    // One peak is left, which also checks the singular in "1 peak".
    r.peaks.resize(1);
    r.peaks[0].area.error = 0; // a derived value's error of 0 is no fixed parameter
    r.warnings.clear();
    EXPECT_EQ(fitTable(reportOf("-", &in, &r), "."),
              "-: 5 points, 300 to 304.5 K\n"
              "1 peak (as given), background none, channel means\n"
              "constants: tool (k = 1.38e-23 J/K, q = 1.602e-19 C)\n"
              "FOM 1.23457 %, R² 0.9998765432, reduced χ² 2.5e-27, 17 iterations, 0.0123 s, not converged\n"
              "\n"
              "peak 1: first order\n"
              "  Tm     301.2346 ± 0.0012 K\n"
              "  Im     2.7183e-12 ± 3.3e-15 A\n"
              "  Et     0.8000001 ± 1.3e-06 eV\n"
              "  ν/β′   3.0000e+06 ± 4.0e+03 1/K (ν and Q need the heating rate)\n"
              "  area   1.50000e-11 ± 0 A·K\n");
}

TEST(FitReport, TableWithCrossChecksInAnotherUnitAndDecimalComma)
{
    const fit::FitInput in = reportInput();
    fit::FitResult r = reportResult();
    // Small enough that a general number format could switch to an exponent; the table must still
    // read 0,0002.
    r.betaKPerMin = 0.0002;
    const CrossChecks checks = crossChecks();
    const std::string table = fitTable(reportOf("run1.csv", &in, &r, &checks, nullptr, "pA"), ",");
    EXPECT_NE(table.find("\nconstants: tool (k = 1,38e-23 J/K, q = 1,602e-19 C), heating rate 0,0002 K/min, "
                         "area 0,5 cm²\n"),
              std::string::npos);
    EXPECT_NE(table.find("\nFOM 1,23457 %, R² 0,9998765432, reduced χ² 2,5e-27, 17 iterations, 0,0123 s, converged\n"),
              std::string::npos);
    // Only the unit's name changes. The digits are those of the table in A, so nothing is
    // rescaled.
    EXPECT_NE(table.find("  Im     2,7183e-12 ± 3,3e-15 pA\n"), std::string::npos);
    // The charge is in C only when the signal is in A; otherwise it is the signal's unit times
    // seconds.
    EXPECT_NE(table.find("  Q      4,5000e-10 ± 6,0e-13 pA·s\n"), std::string::npos);
    // The search begins at a line start because the note further down also mentions Nt, in the
    // middle of a sentence.
    EXPECT_EQ(table.find("\n  Nt "), std::string::npos) << table;
    // Checked as one piece, which also fixes the order of the sections and the single blank line
    // between them: cross-checks, note, warnings.
    EXPECT_NE(table.find("\n\ncross-checks (one isolated peak):\n"
                         "  initial rise Et 0,7912 ± 0,0040 eV\n"
                         "    from 4 points, 290 to 293,5 K\n"
                         "  peak shape: Tm 301,25 K, T1 295,5 K, T2 305,25 K, μ 0,41\n"
                         "    Eτ 0,8012 eV, Eδ 0,79 eV, Eω 0,805 eV\n"
                         "\n"
                         "note: the header gives the signal in pA; Im and the area are in that unit, "
                         "and Nt (which needs A) is not given\n"
                         "\n"
                         "warnings:\n"),
              std::string::npos)
        << table;
}

TEST(FitReport, JsonOfTwoPeaksAndABackground)
{
    // The fixture's numbers belong together. The charge of peak 1 is its area divided by 1/30 K/s,
    // 1.5e-11 * 30 = 4.5e-10 C, and Nt is that divided by q and by 0.5 cm², which gives about
    // 5.618e9. Changing one of them in the fixture means changing the others and all the expected
    // texts.
    const fit::FitInput in = reportInput();
    const fit::FitResult r = reportResult();
    // JSON keeps the digits that the table rounds away. An error that is not available is null,
    // while a fixed value has the error 0, so a reader can tell the two apart. The pieces of the
    // literal join without line breaks: the whole report is one line.
    EXPECT_EQ(fitJson(reportOf("run1.csv", &in, &r)),
        "{\"file\":\"run1.csv\",\"points\":5,\"Tfirst\":300,\"Tlast\":304.5,\"signalUnit\":\"A\","
        "\"fallingReadings\":{\"count\":0,\"largest\":0,\"first\":null},\"constants\":{\""
        "kind\":\"tool\",\"k\":1.38e-23,\"q\":1.602e-19},\"channel\":\"point\",\"T0\":300,\"beta\":2,\"area\":0.5,"
        "\"peakCount\":2,\"peakCountChosen\":true,\"criterion\":\"BIC\",\"criterionValues\":[-250.5,-260.25"
        ",-255],\"criterionCounts\":[],\"criterionFoms\":[],\"nuRange\":null,\"backgroundChosen\":false,\"modelChosen\":false,\"peaks\":[{\"model\":\"first order\",\"Tm\":{\"value\":301.23456789,\"error\":0.0012345},\"Im"
        "\":{\"value\":2.7182818e-12,\"error\":3.3e-15},\"Et\":{\"value\":0.8000001234,\"error\":1.25e-06},\""
        "order\":{\"value\":1,\"error\":0},\"orderParameter\":null,\"area\":{\"value\":1.5e-11,\"error\":2e-14"
        "},\"nuOverBeta\":{\"value\":3e+06,\"error\":4000},\"nu\":{\"value\":1e+05,\"error\":133.3},\"tau0\":{\""
        "value\":1e-05,\"error\":1.333e-08},\"charge\":{\"value\":4.5e-10,\"error\":6e-13},\"Nt\":{\"value\":5"
        "617977528.089888,\"error\":7500000}},{\"model\":\"general order\",\"Tm\":{\"value\":303.5,\"error\":"
        "0.25},\"Im\":{\"value\":1e-12,\"error\":null},\"Et\":{\"value\":1.2,\"error\":0},\"order\":{\"value\":1."
        "5,\"error\":0.05},\"orderParameter\":\"b\",\"area\":{\"value\":5e-12,\"error\":null},\"nuOverBeta\":{\""
        "value\":1e+15,\"error\":null},\"nu\":{\"value\":33333333333333.332,\"error\":null},\"tau0\":{\"value"
        "\":3e-14,\"error\":null},\"charge\":{\"value\":1.5e-10,\"error\":null},\"Nt\":{\"value\":1872659176.0"
        "299625,\"error\":null}}],\"background\":{\"kind\":\"linear\",\"A\":{\"value\":-1e-13,\"error\":2e-15},"
        "\"B\":{\"value\":1e-15,\"error\":1e-17}},\"fom\":1.2345678,\"rSquared\":0.99987654321,\"reducedChiS"
        "quare\":2.5e-27,\"iterations\":17,\"seconds\":0.0123,\"converged\":true,\"warnings\":[{\"kind\":\"co"
        "rrelated\",\"peak\":1,\"parameter\":\"Tm\",\"otherPeak\":2,\"otherParameter\":\"Tm\",\"text\":\"peaks 1 "
        "and 2: Tm correlated by 0.995\"}]}");
}

TEST(FitReport, CsvOfTwoPeaksAndABackground)
{
    const fit::FitInput in = reportInput();
    const fit::FitResult r = reportResult();
    // Three blocks with a blank line between them: one row per peak, the fields of the whole fit,
    // and the warnings. A missing error leaves its cell empty, but a fixed one writes 0, as for Et
    // of peak 2. A list has no cell of its own, so criterionValue repeats, once per value and in
    // order.
    EXPECT_EQ(fitCsv(reportOf("run1.csv", &in, &r)),
        "peak,model,Tm,Tm_error,Im,Im_error,Et,Et_error,order,order_error,orderParameter,area,area_error,"
        "nuOverBeta,nuOverBeta_error,nu,nu_error,tau0,tau0_error,charge,charge_error,Nt,Nt_error\n"
        "1,first order,301.23456789,0.0012345,2.7182818e-12,3.3e-15,0.8000001234,1.25e-06,1,0,,1.5e-11,"
        "2e-14,3e+06,4000,1e+05,133.3,1e-05,1.333e-08,4.5e-10,6e-13,5617977528.089888,7500000\n"
        "2,general order,303.5,0.25,1e-12,,1.2,0,1.5,0.05,b,5e-12,,1e+15,,33333333333333.332,,3e-14,,"
        "1.5e-10,,1872659176.0299625,\n"
        "\n"
        "field,value,error\n"
        "file,run1.csv,\n"
        "points,5,\n"
        "Tfirst,300,\n"
        "Tlast,304.5,\n"
        "signalUnit,A,\n"
        "constants,tool,\n"
        "k,1.38e-23,\n"
        "q,1.602e-19,\n"
        "channel,point,\n"
        "T0,300,\n"
        "beta,2,\n"
        "area,0.5,\n"
        "peakCount,2,\n"
        "peakCountChosen,true,\n"
        "criterion,BIC,\n"
        "criterionValue,-250.5,\n"
        "criterionValue,-260.25,\n"
        "criterionValue,-255,\n"
        "background,linear,\n"
        "A,-1e-13,2e-15\n"
        "B,1e-15,1e-17\n"
        "fom,1.2345678,\n"
        "rSquared,0.99987654321,\n"
        "reducedChiSquare,2.5e-27,\n"
        "iterations,17,\n"
        "seconds,0.0123,\n"
        "converged,true,\n"
        "\n"
        "warning,peak,parameter,otherPeak,otherParameter,text\n"
        "correlated,1,Tm,2,Tm,peaks 1 and 2: Tm correlated by 0.995\n");
}

TEST(FitReport, TheSignalsUnitAsTheImportGivesIt)
{
    const fit::FitInput in = reportInput();
    const fit::FitResult r = reportResult();
    const struct {
        // The unit as the import hands it over, then the unit the reports print. An empty one is
        // treated like "arbitrary".
        std::string given;
        std::string unit;
        std::string note;
    } cases[] = {
        {"A", "A", ""},
        {"counts", "counts",
         "\nnote: the header gives the signal in counts; Im and the area are in that unit, "
         "and Nt (which needs A) is not given\n"},
        {"arbitrary", "arbitrary",
         "\nnote: the file names no unit for the signal; Im and the area are in its own units, "
         "and Nt (which needs A) is not given\n"},
        {"", "arbitrary",
         "\nnote: the file names no unit for the signal; Im and the area are in its own units, "
         "and Nt (which needs A) is not given\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        const FitReport report = reportOf("run1.csv", &in, &r, nullptr, nullptr, c.given);
        const std::string table = fitTable(report, ".");
        EXPECT_NE(table.find("  Im     2.7183e-12 ± 3.3e-15 " + c.unit + "\n"), std::string::npos) << table;
        // Compares two truth values: the Nt row is missing exactly when the unit is not A.
        EXPECT_EQ(table.find("\n  Nt ") == std::string::npos, c.unit != "A") << table;
        if (!c.note.empty())
            EXPECT_NE(table.find(c.note), std::string::npos) << table;
        else
            EXPECT_EQ(table.find("note:"), std::string::npos) << table;
        // JSON and CSV carry the unit as a field where the table explains it in a note.
        EXPECT_NE(fitJson(report).find(",\"signalUnit\":\"" + c.unit + "\","), std::string::npos);
        EXPECT_NE(fitCsv(report).find("\nsignalUnit," + c.unit + ",\n"), std::string::npos);
    }
}

TEST(FitReport, CsvQuotesTextsAndLeavesMissingValuesEmpty)
{
    fit::FitInput in = reportInput();
    in.areaCm2.reset();
    fit::FitResult r = reportResult();
    r.betaKPerMin.reset();
    for (fit::PeakResult& p : r.peaks) {
        p.nu.reset();
        p.tau0.reset();
        p.charge.reset();
        p.Nt.reset();
    }
    // Turns the fixture's warning about two peaks into one about a single peak, so that the cells
    // for the other peak have nothing to show.
    r.warnings[0].kind = fit::WarningKind::OnBound;
    // -1 stands for no other peak and must come out as an empty cell, not as a number.
    r.warnings[0].otherPeak = -1;
    r.warnings[0].otherParameter.clear();
    // Holds both a quote and a comma, the two characters here that force a CSV cell into quotes.
    r.warnings[0].text = "peak 1: Tm is on its \"lower\" bound 300,5 K";
    const std::string csv = fitCsv(reportOf("a \"b\", c.csv", &in, &r));
    // The eight empty cells at the end are nu, tau0, charge and Nt with their errors. They stay,
    // so each row has as many cells as the heading.
    EXPECT_NE(csv.find("\n1,first order,301.23456789,0.0012345,2.7182818e-12,3.3e-15,0.8000001234,1.25e-06,"
                       "1,0,,1.5e-11,2e-14,3e+06,4000,,,,,,,,\n"),
              std::string::npos);
    // Inside a quoted cell each quote is doubled.
    EXPECT_NE(csv.find("\nfile,\"a \"\"b\"\", c.csv\",\n"), std::string::npos);
    // The rows for the rate and the area are written even without a value, so the set of fields
    // does not depend on the fit.
    EXPECT_NE(csv.find("\nbeta,,\narea,,\n"), std::string::npos);
    EXPECT_NE(csv.find("\nonBound,1,Tm,,,\"peak 1: Tm is on its \"\"lower\"\" bound 300,5 K\"\n"),
              std::string::npos);
}

TEST(FitReport, JsonMethodsAndBackgrounds)
{
    const fit::FitInput in = reportInput();
    fit::FitResult r = reportResult();
    const CrossChecks checks = crossChecks();
    fit::HeatingRateResult rates;
    rates.Et = {0.8001, 0.002};
    // kNotAvailable marks an error that could not be found; JSON writes it as null.
    rates.nu = {1.1e5, fit::kNotAvailable};
    rates.Tm = {301.25, 310.5};
    const std::string json = fitJson(reportOf("run1.csv", &in, &r, &checks, &rates, "pA"));
    EXPECT_NE(json.find("\"signalUnit\":\"pA\""), std::string::npos);
    const std::string methods =
        ",\"methods\":{\"initialRise\":{\"Et\":{\"value\":0.79123,\"error\":0.004},\"points\":4,"
        "\"Tlow\":290,\"Thigh\":293.5},\"peakShape\":{\"Tm\":301.25,\"Im\":2.7e-12,\"T1\":295.5,"
        "\"T2\":305.25,\"mu\":0.41,\"Etau\":0.8012,\"Edelta\":0.79,\"Eomega\":0.805},"
        "\"heatingRate\":{\"Et\":{\"value\":0.8001,\"error\":0.002},\"nu\":{\"value\":110000,"
        "\"error\":null},\"Tm\":[301.25,310.5]}}}";
    // Checked first because the sizes are unsigned: if the JSON were shorter than the expected
    // end, the subtraction below would wrap around to a huge position.
    ASSERT_GE(json.size(), methods.size());
    // The methods are the last member of the report, so the end of the text is compared, closing
    // braces included.
    EXPECT_EQ(json.substr(json.size() - methods.size()), methods);

    // An empty background still appears as an object, with its kind and without coefficients.
    r.background = {};
    EXPECT_NE(fitJson(reportOf("a", &in, &r)).find(",\"background\":{\"kind\":\"none\"},"), std::string::npos);
    r.background.kind = fit::BackgroundKind::Exponential;
    r.background.A = {1, 0.5};
    r.background.B = {2, fit::kNotAvailable};
    // The third value marks C as fixed. The table then says "(fixed)", while JSON shows only the
    // error of 0.
    r.background.C = {30, 0, true};
    EXPECT_NE(fitJson(reportOf("a", &in, &r)).find(",\"background\":{\"kind\":\"exponential\",\"A\":{\"value\":1,"
                                        "\"error\":0.5},\"B\":{\"value\":2,\"error\":null},\"C\":{\"value\":30,"
                                        "\"error\":0}},"),
              std::string::npos);
    // The three rows cover an error, an unavailable error and a fixed value. A and B have the
    // signal's unit, and C is a temperature.
    EXPECT_NE(fitTable(reportOf("a", &in, &r), ".").find("\nbackground: exponential (A + B·exp(T/C))\n"
                                                 "  A      1.00 ± 0.50 A\n"
                                                 "  B      2.00000 A\n"
                                                 "  C      30 K (fixed)\n"),
              std::string::npos);
}

TEST(FitReport, SeveralFilesMakeOneArrayAndFailuresSayWhy)
{
    // The elements are finished JSON and go in unchanged, one to a line. A file that failed
    // becomes an object with its name and the error, so the array still has an entry for it.
    EXPECT_EQ(jsonArray({"{\"a\":1}", failedFitJson("b \"q\".csv", "b.csv:3: column 2: expected a number, found 'x'")}),
              "[\n"
              "{\"a\":1},\n"
              "{\"file\":\"b \\\"q\\\".csv\",\"error\":\"b.csv:3: column 2: expected a number, found 'x'\"}\n"
              "]\n");
    // No files still gives a valid array.
    EXPECT_EQ(jsonArray({}), "[\n]\n");
    EXPECT_EQ(jsonString("a\\b\n\t\x01°"), "\"a\\\\b\\n\\t\\u0001°\"");
}

TEST(FitReport, JsonStringsAreValidUtf8WithoutControlCharacters)
{
    const std::pair<std::string, std::string> rows[] = {
        {"\x1b[31m\x7f", "\"\\u001b[31m\\u007f\""},
        {"\xc2\x9b" "2J", "\"\\u009b2J\""},        // U+009B, a terminal's CSI
        {"\xb5" "A", "\"\\\\xb5A\""},                // Latin-1 µ: not UTF-8, shown as \xb5
        {"a\xff\xfe", "\"a\\\\xff\\\\xfe\""},
        {"\xe2\x82", "\"\\\\xe2\\\\x82\""},         // a character cut short
        {"\xed\xa0\x80", "\"\\\\xed\\\\xa0\\\\x80\""}, // a surrogate
        {"µA, €, \xf0\x9f\x98\x80", "\"µA, €, \xf0\x9f\x98\x80\""},
        {std::string("a\0b", 3), "\"a\\u0000b\""},
    };
    for (const auto& [text, literal] : rows)
        EXPECT_EQ(jsonString(text), literal) << literal;
}

TEST(FitReport, TableShowsTheNameAndTheUnitEscapedAndFixedOnlyWhereFixed)
{
    const fit::FitInput in = reportInput();
    fit::FitResult r = reportResult();
    // The mark "(fixed)" has to come from the parameter's own flag and not from an error of 0.
    r.peaks[0].Im.error = 0; // a free parameter whose error came out 0: no "(fixed)"
    FitReport report = reportOf("a\x1b[2J.txt", &in, &r);
    // The header's unit comes from a file and can hold any bytes. Here it is a terminal control
    // sequence followed by a Latin-1 µ.
    report.signalUnit = "\x1b]0;x\x07\xb5" "A";
    const std::string table = fitTable(report, ".");
    // rfind with position 0 can only match at the start, so this says that the table begins with
    // the escaped name.
    EXPECT_EQ(table.rfind("a\\x1b[2J.txt: 5 points, ", 0), 0u) << table;
    EXPECT_NE(table.find("\n  Im     2.71828e-12 ± 0 \\x1b]0;x\\x07\\xb5A\n"), std::string::npos) << table;
    EXPECT_NE(table.find("\n  Et     1.2 eV (fixed)\n"), std::string::npos) << table;
    // Looks over the whole table, so a raw escape character from either the name or the unit would
    // be found wherever it is printed.
    EXPECT_EQ(table.find('\x1b'), std::string::npos);
}

// An energy the fit held where the data do not fix it: "(held)", in the fit's own six digits
// (a value the user typed keeps every digit typed), and its warning under its own key.
TEST(FitReport, AHeldEnergyIsToldFromAFixedOne)
{
    const fit::FitInput in = reportInput();
    fit::FitResult r = reportResult();
    // Value, error, then the flags for fixed and held. A held energy has both flags set, and the
    // held one decides the word in the table.
    r.peaks[1].Et = {1.543605205220303, 0, true, true};
    fit::FitWarning w;
    w.kind = fit::WarningKind::Held;
    // Counted from 0, while the reports count from 1: the JSON below says peak 2.
    w.peak = 1;
    w.parameter = "Et";
    w.text = "peak 2: the data do not fix its energy; Et is held at 1.54361 eV, where its frequency "
             "factor is the mean of the other peaks'";
    r.warnings.push_back(w);
    const FitReport report = reportOf("a", &in, &r);
    const std::string table = fitTable(report, ".");
    // 1.543605205220303 in six digits is 1.54361, the same figure that the warning's text gives.
    EXPECT_NE(table.find("\n  Et     1.54361 eV (held)\n"), std::string::npos) << table;
    EXPECT_NE(table.find("\n  " + w.text + "\n"), std::string::npos) << table;
    EXPECT_NE(fitJson(report).find("{\"kind\":\"held\",\"peak\":2,\"parameter\":\"Et\""), std::string::npos)
        << fitJson(report);
    // JSON keeps all digits and adds the key "held". The key is left out for other values, as the
    // full report above shows.
    EXPECT_NE(fitJson(report).find("\"Et\":{\"value\":1.543605205220303,\"error\":0,\"held\":true}"), std::string::npos)
        << fitJson(report);
}

TEST(FitReport, HeatingRateTable)
{
    fit::HeatingRateResult rates;
    rates.Et = {0.8001, 0.002};
    rates.nu = {1.1e5, fit::kNotAvailable};
    rates.Tm = {301.25, 310.5};
    // Names, heating rates and the peak temperatures in the result are matched by position, so the
    // three lists must have the same order and length. The frequency factor has no error here, so
    // it is printed without a ±.
    EXPECT_EQ(heatingRateTable(rates, {"a.csv", "b.csv"}, {2, 5}, "."),
              "heating-rate method over 2 files:\n"
              "  a.csv: β 2 K/min, Tm 301.25 K\n"
              "  b.csv: β 5 K/min, Tm 310.5 K\n"
              "  Et     0.8001 ± 0.0020 eV\n"
              "  ν      110000 Hz\n");
}

TEST(FitReport, ComponentsCsv)
{
    // The residual is measured minus fitted, written with all its digits and not tidied. 1e-12 -
    // 1.1e-12 therefore reads -9.999999999999998e-14. In the last row the measured value lies one
    // rounding step above 3e-13, which leaves about 5e-29 instead of 0. There is one column per
    // peak, between the fitted values and the background.
    EXPECT_EQ(componentsCsv(reportInput(), reportResult()),
              "T (K),measured,fitted,peak 1,peak 2,background,residual\n"
              "300,1e-12,1.1e-12,1e-12,0,1e-13,-9.999999999999998e-14\n"
              "301,2.5e-12,2.4e-12,2e-12,3e-13,1e-13,9.999999999999998e-14\n"
              "302,4e-12,4e-12,3e-12,9e-13,1e-13,0\n"
              "303,2.5e-12,2.5e-12,1e-12,1.4e-12,1e-13,0\n"
              "304.5,3.0000000000000003e-13,3e-13,0,2e-13,1e-13,5.048709793414476e-29\n");
}

} // namespace
} // namespace tsc::fitio
