// tsccurve fit end to end: its command line, its messages and exit codes, and reading the
// files the way the fit gets them.

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cli/FitCommand.h"
#include "fit/Choices.h"
#include "fit/TstopCurves.h"
#include "support/JsonCheck.h"
#include "support/Program.h"

namespace tsc {
namespace {

using testing::ProgramResult;
using testing::runProgram;

// The fixture gives each test a directory of its own under /tmp. Tests write input files there
// with file(), run the built tsccurve as a child process through fit() or runProgram(), then
// compare its exit code, stdout and stderr and read back what it wrote with read(). Since messages
// quote the paths they were given, expected texts are built from the paths file() returns.
class FitProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the six X's in place, so the name must be a writable array and not a
        // pointer to a literal. If it fails, the ASSERT leaves SetUp with dir_ still empty and
        // gtest skips the test body.
        char name[] = "/tmp/tsc-fit-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir_ = name;
    }
    // gtest calls this even when an ASSERT has ended the test early. Just dir_ goes into the shell
    // command, so files whose names hold control bytes go with the directory and never appear on
    // the command line.
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

    // Writes the bytes of text unchanged, NULs included, since a std::string carries its own
    // length, and binary mode keeps \r\n as given. The temporary stream closes at the end of its
    // statement, so the data is on disk before the path goes to a child process. A second call
    // with the same name replaces the file.
    std::string file(const std::string& name, const std::string& text) const
    {
        const std::string path = dir_ + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Takes a name relative to dir_, unlike the full paths file() returns. A file that does not
    // exist reads as an empty string; HostileInputsFailWithOneClearMessage relies on that to tell
    // that no JSON was written.
    std::string read(const std::string& name) const
    {
        std::ifstream in(dir_ + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // args is taken by value because the subcommand is inserted in front of the caller's
    // arguments. An env given by the caller replaces the default list, so the plot tests repeat
    // LANG=C beside their Qt setting.
    static ProgramResult fit(std::vector<std::string> args, const std::vector<std::string>& env = {"LANG=C"})
    {
        args.insert(args.begin(), "fit");
        return runProgram(TSCCURVE_PATH, args, env);
    }

    // The default trap's exact curve at 1, 2 and 4 K/min, up to 420 K: beta1.txt, beta2.txt,
    // beta4.txt (none where tsccurve failed).
    std::vector<std::string> defaultTrapAtThreeRates() const
    {
        // A run that fails is left out, so the list comes back short and callers must check for
        // three files before indexing it. The order is that of the rates, which lets a caller pair
        // the files with --beta 1,2,4.
        std::vector<std::string> files;
        for (const char* beta : {"1", "2", "4"}) {
            const ProgramResult curve = runProgram(
                TSCCURVE_PATH, {"--integral", "exact", "--roundtrip", "--te", "420", "--beta", beta}, {"LANG=C"});
            if (curve.exitCode == 0)
                files.push_back(file(std::string("beta") + beta + ".txt", curve.out));
        }
        return files;
    }

    // The three traps' thermal-cleaning series (fit/TstopCurves.h) at 2 K/min, one file
    // tstop_<T>K.txt per Tstop.
    std::vector<std::string> tstopSeries(const std::vector<double>& tstops) const
    {
        // The paths come back in the order of tstops, so files[k] belongs to tstops[k]; the
        // staircase test indexes both together.
        std::vector<std::string> files;
        for (double Tstop : tstops) {
            const fit::testing::SummedCurve curve = fit::testing::cleanedCurve(fit::testing::kThreeTraps, Tstop, 200, 520, 2);
            std::string text;
            for (std::size_t i = 0; i < curve.T.size(); ++i)
                text += fit::testing::shortest(curve.T[i]) + " " + fit::testing::shortest(curve.I[i]) + "\n";
            // The name carries the temperature as a number followed by K, for example
            // tstop_330K.txt for 330. That is the form --tstop names reads, so
            // TstopFromTheFileNamesAndItsChart needs no list of temperatures for its first run.
            files.push_back(file("tstop_" + fit::testing::shortest(Tstop) + "K.txt", text));
        }
        return files;
    }

    // Absolute and without a trailing slash: paths are joined with "/", and the staircase test
    // strips dir_.size() + 1 characters to get a bare file name.
    std::string dir_;
};

// Builds the whole stderr of a refused command line: the prefix "tsccurve fit: ", the message,
// then the full usage. Faults in files have the shorter prefix "tsccurve: ", no usage and status
// 1, so the two kinds cannot be mistaken for each other in an exact comparison.
std::string usageAfter(const std::string& message)
{
    return "tsccurve fit: " + message + "\n" + kFitUsage;
}

// Runs each bad command line in its own process and compares stderr as a whole, so a second
// message or a missing usage fails the case too. The one input file holds two proper readings,
// which leaves the command line as the thing to refuse.
TEST_F(FitProgram, BadCommandLinesGiveTheUsageAndStatus2)
{
    const std::string a = file("a.txt", "300 1\n301 2\n");
    // Counts go by arguments, not by distinct files: a given twice is two files. With --global the
    // values of repeated --beta options add up, so --beta 1 and --beta 2,4 make 3 rates for 2
    // files. The case with --beta 1,0 before --global still complains of '0', so the comma is
    // taken as a separator wherever --global stands. Where a line has several faults, the message
    // here is the one that must come first.
    const struct {
        std::vector<std::string> args;
        // The bare message, without the prefix and usage that usageAfter() adds. Texts echoed from
        // the command line appear escaped: an ESC byte in the argument is expected as the four
        // characters \x1b.
        std::string message;
    } cases[] = {
        {{}, "no file to fit"},
        {{a, "--frobnicate"}, "unknown option '--frobnicate'"},
        {{a, "--model", "cubic"}, "--model takes first, second, general, mixed, otor, not 'cubic'"},
        {{a, "--background=quadratic"}, "--background takes none, constant, linear, exponential, not 'quadratic'"},
        {{a, "--delimiter", "pipe"}, "--delimiter takes comma, semicolon, tab, spaces, not 'pipe'"},
        {{a, "--weights", "sqrt"}, "--weights takes none, poisson, relative, not 'sqrt'"},
        {{a, "--loss", "l1"}, "--loss takes squares, robust, not 'l1'"},
        {{a, "--constants", "nist"}, "--constants takes tool, codata, not 'nist'"},
        {{a, "--time", "h"}, "--time takes s, min, not 'h'"},
        {{a, "--peaks", "16"}, "--peaks takes a whole number from 1 to 15, not '16'"},
        {{a, "--peaks", "2.5"}, "--peaks takes a whole number from 1 to 15, not '2.5'"},
        {{a, "--beta", "0"}, "--beta takes a number above 0, not '0'"},
        {{a, "--area", "x"}, "--area takes a number, not 'x'"},
        {{a, "--order", "inf"}, "--order takes a number, not 'inf'"},
        {{a, "--beta"}, "option '--beta' needs a value"},
        {{a, "--celsius=yes"}, "unknown option '--celsius=yes'"},
        {{a, "--columns", "1"}, "--columns takes two columns, T,I, not '1'"},
        {{a, "--columns", "1,2,3"}, "--columns takes two columns, T,I, not '1,2,3'"},
        {{a, "--start", "Tm=387,Q=1"}, "--start 'Tm=387,Q=1': unknown name 'Q' (Tm, Im, Et, b, alpha, R, model)"},
        {{a, "--start", "Tm=abc"}, "--start 'Tm=abc': Tm takes a number, not 'abc'"},
        {{a, "--start", "387"}, "--start '387': expected NAME=VALUE, not '387'"},
        {{a, "--start", "model=cubic"}, "--start 'model=cubic': model takes first, second, general, mixed, otor, not 'cubic'"},
        {{a, "--peaks", "1", "--start", "Tm=300", "--start", "Tm=310"}, "--peaks 1 but 2 --start set-ups"},
        {{a, a, a, "--beta", "2", "--beta", "5"}, "--beta given 2 times for 3 files: give it once, or once per file"},
        {{a, "--time", "s", "--beta", "2"}, "--time needs --beta and --t0"},
        {{a, a, "--global", "--beta", "1,x"}, "--beta takes a number, not 'x'"},
        {{a, a, "--global", "--beta", "1,,2"}, "--beta takes a number, not ''"},
        {{a, a, "--beta", "1,0", "--global"}, "--beta takes a number above 0, not '0'"},
        {{a, a, a, "--global", "--beta", "1,2"}, "--beta gives 2 heating rates for 3 files: give one, or one per file"},
        {{a, a, "--global", "--beta", "1", "--beta", "2,4"}, "--beta gives 3 heating rates for 2 files: give one, or one per file"},
        {{a, "--global", "--beta", "1"}, "--global needs at least two files"},
        {{a, a, "--global"}, "--global needs --beta: one heating rate for all files, or one per file"},
        {{a, a, "--global", "--beta", "1,2", "--methods"}, "--methods goes with single fits; --global gives the heating-rate table itself"},
        {{"-", "-"}, "standard input (-) can be read only once"},
        {{a, "--size", "800x600"}, "--size goes with --plot"},
        {{a, "--json", ""}, "--json needs a file name"},
        {{a, "--components", ""}, "--components needs a file name"},
        {{a, "--start", "Tm=387,,Et=1"}, "--start 'Tm=387,,Et=1': an empty item (two commas in a row, or one at an end)"},
        {{a, "--start", "Tm=387,"}, "--start 'Tm=387,': an empty item (two commas in a row, or one at an end)"},
        {{a, "--start", "\x1b[2JTm=1"}, "--start '\\x1b[2JTm=1': unknown name '\\x1b[2JTm' (Tm, Im, Et, b, alpha, R, model)"},
        {{a, a, "--tstop", "300"}, "--tstop gives 1 temperatures for 2 files: give one per file"},
        {{a, a, "--tstop", "300,320,340"}, "--tstop gives 3 temperatures for 2 files: give one per file"},
        {{a, a, "--tstop", "300,hot"}, "--tstop takes a number, not 'hot'"},
        {{a, a, "--tstop", "300,0", "--global", "--beta", "2"}, "--tstop takes a number above 0, not '0'"},
        {{a, "--tstop", "300"}, "--tstop needs at least two files: curves after preheating to rising Tstop"},
        {{a, a, "--tstop", "names"}, "--tstop names: 'a.txt' names no Tstop: a number followed by K, such as tstop_420K.csv"},
        {{a, "-", "--tstop", "names"}, "--tstop names: 'a.txt' names no Tstop: a number followed by K, such as tstop_420K.csv"},
        {{a, a, "--tstop-csv", "t.csv"}, "--tstop-csv goes with --tstop or a list's tstop column"},
        {{"--series", ""}, "--series needs a file name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const ProgramResult r = fit(c.args);
        EXPECT_EQ(r.exitCode, 2);
        // Nothing may reach stdout, not even the usage, so a script that pipes the report gets no
        // error text in it. HelpGoesToStdout checks the opposite for usage that was asked for.
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, usageAfter(c.message));
    }
}

// Files and options as a harsh user gives them: each fails with one message that names the
// file (and line) and says what is wrong, in text a terminal shows without obeying it, and
// the JSON of the run is valid UTF-8 and carries the same message.
TEST_F(FitProgram, HostileInputsFailWithOneClearMessage)
{
    // The default curve is a good file of 101 readings. The cases that start with v fail because
    // of their options or start file, not their data, so the test stops here if the curve could
    // not be made.
    const ProgramResult curve = runProgram(TSCCURVE_PATH, {"--integral", "exact", "--roundtrip"}, {"LANG=C"});
    ASSERT_EQ(curve.exitCode, 0);
    const std::string v = file("v.txt", curve.out);
    std::string rows, zeros, negative;
    // Three signals over 101 readings from 200 to 300 K. One is 1e-9 throughout; one is 0 except
    // for 5e-324, the smallest positive double, at 250 K; one falls evenly from -1e-9 to -1.1e-9.
    for (int i = 0; i <= 100; ++i) {
        const std::string T = std::to_string(200 + i);
        rows += T + " 1e-9\n";
        zeros += T + (i == 50 ? " 5e-324\n" : " 0\n");
        negative += T + " -" + std::to_string(1000 + i) + "e-12\n";
    }
    const std::string constant = file("constant.txt", rows);
    const std::string spike = file("spike.txt", zeros);
    const std::string below = file("negative.txt", negative);
    // Swaps the listing's first line, the reading at 200 K, for one at 1e-320 K, a subnormal
    // number just above zero. This works because the listing has no header line, so cutting after
    // the first newline removes exactly one reading.
    const std::string tiny = file("tiny.txt", "1e-320 1e-18\n" + curve.out.substr(curve.out.find('\n') + 1));
    const std::string two = file("two.txt", "300 1e-9\n301 2e-9\n");
    const std::string bomAfterComment = file("bom2.txt", "# c\n\xef\xbb\xbf" "200 1e-9\n201 2e-9\n202 1e-9\n");
    const std::string doubleBom = file("bom3.txt", "\xef\xbb\xbf\xef\xbb\xbf" "200 1e-9\n201 2e-9\n202 1e-9\n");
    const std::string spaceBom = file("bom4.txt", " \xef\xbb\xbf" "200 1e-9\n201 2e-9\n202 1e-9\n");
    const std::string minutes = file("minutes.txt", "0 1e-9\n1 2e-9\n2 1e-9\n");
    // Here the control bytes are in the file's own name, which the message must quote. The
    // expected text is therefore spelled out with \x1b and \x07 as characters instead of being
    // built from the returned path.
    const std::string escape = file("a\x1b[31mred\x07.txt", "T I\n300 x\n");
    const std::string header = file("header.txt", "T\x1b[2J I\n300 1\n301 2\n");
    // The bytes ff and fe cannot occur in UTF-8, so they have to be shown as \xff\xfe, in the
    // message and in the JSON that repeats it.
    const std::string latin = file("latin1.txt", "300 1\n301 \xff\xfe\n");
    std::string euros; // ten of three bytes each: the 40th byte is in the middle of the tenth
    for (int i = 0; i < 10; ++i)
        euros += "€";
    // The field is 12 + 30 = 42 bytes long. A cut at 40 would keep 28 bytes of the euro signs,
    // nine whole ones and a stray byte, so the expected text keeps 27 of them, 39 bytes in all,
    // before the dots.
    const std::string cut = file("cut.txt", "300 1\n301 " + std::string(12, 'x') + euros + "\n");
    // Thirty letters of two bytes each make a field of 60 bytes. Here byte 40 falls between two
    // letters, so the expected text holds the full 40 bytes, twenty letters. It is cut out of wide
    // by counting 60 back from the end, which works because the newline is added only when the
    // file is written.
    std::string wide = "300 1\n301 ";
    for (int i = 0; i < 30; ++i)
        wide += "é";
    const std::string accents = file("accents.txt", wide + "\n");
    // ESC ]0; up to BEL is the sequence that sets a terminal's title, so echoing this value raw
    // would act on the terminal instead of showing the text.
    const std::string startsEscape = file("starts-esc.txt", "Tm=\x1b]0;x\x07\n");
    // The length 8 must be given: T, m, =, 3, NUL, 8, 7 and newline. Without it the string would
    // end at the NUL, and the file would hold a valid start value.
    const std::string startsNul = file("starts-nul.txt", std::string("Tm=3\0" "87\n", 8));
    // A directory stands where a start file is expected. Opening a directory for reading can
    // succeed and the read itself then fails, hence "cannot read" in the expected message and not
    // "cannot open".
    const std::string folder = dir_ + "/starts.d";
    ASSERT_EQ(std::system(("mkdir '" + folder + "'").c_str()), 0);
    // All cases write to this one path, which is why the loop deletes it before each run.
    const std::string json = dir_ + "/fit.json";

    const std::string noFit = ": no fit: the solver could not evaluate the model at the ";
    const std::string refused = ": no peak count the data show: every count tried (1 to ";
    // Without a background to be the curve (tsccurve fit's default tries them), the peaks
    // must be the curve.
    const std::string none[] = {"--background", "none"};
    // A trailing ! holds a start value fixed, so the solver cannot move away from an impossible
    // one such as Et = -1 eV. The message lists the starts as they were understood: 3e2 comes back
    // as 300 K, just the held values are marked fixed, and with two --start options they are
    // numbered as peak set-ups.
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{v, "--start", "Et=-1!"}, v + noFit + "starts given (Et = -1 eV fixed)"},
        {{v, "--start", "Tm=-5!"}, v + noFit + "starts given (Tm = -5 K fixed)"},
        {{v, "--start", "model=otor,R=1e-320!"}, v + noFit + "starts given (R = 1e-320 fixed)"},
        {{v, "--start", "Tm=3e2,Et=1e308!"}, v + noFit + "starts given (Tm = 300 K, Et = 1e+308 eV fixed)"},
        {{v, "--start", "Im=1e308!", "--peaks", "1"}, v + noFit + "starts given (Im = 1e+308 fixed)"},
        {{v, "--start", "Et=-1!", "--start", "Tm=350"},
         v + noFit + "starts given (peak set-up 1: Et = -1 eV fixed; peak set-up 2: Tm = 350 K)"},
        {{v, "--beta", "1e-320"},
         v + ": the heating rate is too small for the frequency window: ν/β′ is beyond the range of a double"},
        {{constant, none[0], none[1]},
         constant + refused + "9) was refused; at 1 peak, peak 1's frequency factor is on a bound of its window"},
        {{two, none[0], none[1]}, two + refused + "3) was refused; at 1 peak, peak 1's Tm is on a bound"},
        {{below, none[0], none[1]}, below + refused + "9) was refused; at 1 peak, peak 1's Tm is on a bound"},
        {{below, none[0], none[1], "--peaks", "1"},
         below + ": no fit: a figure of the fit is not a finite number (FOM inf %)"},
        {{spike, none[0], none[1], "--peaks", "1"},
         spike + ": no fit: a figure of the fit is not a finite number (FOM inf %, R² n/a)"},
        {{bomAfterComment}, bomAfterComment + ":2: a byte-order mark (U+FEFF) that is not at the start of the file"},
        {{doubleBom}, doubleBom + ":1: a byte-order mark (U+FEFF) that is not at the start of the file"},
        {{spaceBom}, spaceBom + ":1: a byte-order mark (U+FEFF) that is not at the start of the file"},
        {{v, "--start-file", folder}, folder + ": cannot read: Is a directory"},
        {{minutes, "--time", "min", "--beta", "1.7e308", "--t0", "300"},
         minutes + ":3: time 2 gives a temperature beyond the range of a double"},
        {{escape}, dir_ + "/a\\x1b[31mred\\x07.txt:2: column 2: expected a number, found 'x'"},
        {{header, "--columns", "1,J\x07"},
         header + ":1: no column is named 'J\\x07' (the header names T\\x1b[2J, I)"},
        {{latin}, latin + ":2: column 2: expected a number, found '\\xff\\xfe'"},
        {{cut}, cut + ":2: column 2: expected a number, found '" + std::string(12, 'x') + euros.substr(0, 27) + "...'"},
        {{accents}, accents + ":2: column 2: expected a number, found '" + wide.substr(wide.size() - 60, 40) + "...'"},
        {{v, "--start-file", startsEscape}, startsEscape + ":1: Tm takes a number, not '\\x1b]0;x\\x07'"},
        {{v, "--start-file", startsNul}, startsNul + ":1: a NUL byte: not a text file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.err);
        std::vector<std::string> args = c.args;
        // The option goes after the case's own arguments, so args[0] is still the file and args[1]
        // the first option, as the check on --start-file below expects.
        args.insert(args.end(), {"--json", json});
        // Without this, a case that writes no JSON would find the file of the case before it, and
        // the check for an empty text would fail.
        std::remove(json.c_str());
        const ProgramResult r = fit(args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, "");
        // The whole of stderr is compared, so a stray line from the solver beside the one message
        // fails the case.
        EXPECT_EQ(r.err, "tsccurve: " + c.err + "\n");
        const std::string written = read("fit.json");
        // The start file is read before the data, so when it is bad there is no per-file result to
        // write. The size is tested first because several cases consist of the file name alone.
        if (c.args.size() > 1 && c.args[1] == "--start-file") {
            EXPECT_EQ(written, ""); // no file was read
            continue;
        }
        EXPECT_EQ(testing::jsonProblem(written), "") << written;
        EXPECT_NE(written.find("\"error\":\""), std::string::npos) << written;
        // A raw ESC byte is not allowed inside a JSON string and would act on a terminal that
        // shows the file. The escaped forms contain no such byte, so a plain search for it is
        // enough.
        EXPECT_EQ(written.find('\x1b'), std::string::npos) << written;
    }
    // A reading at 1e-320 K is a reading: the fit runs, and the solver says nothing.
    const ProgramResult near0 = fit({tiny, "--background", "none", "--json", json});
    EXPECT_EQ(near0.exitCode, 0) << near0.err;
    EXPECT_EQ(near0.err, "");
}

// The counterpart of the hostile inputs for runs that succeed: the same kinds of bytes come in
// through a file name and a header's unit, and must leave escaped in the report and as valid UTF-8
// in the JSON.
TEST_F(FitProgram, EchoedTextsReachTheTerminalEscapedAndTheJsonAsUtf8)
{
    const ProgramResult curve = runProgram(TSCCURVE_PATH, {"--integral", "exact", "--roundtrip"}, {"LANG=C"});
    const std::string body = curve.out;
    const std::string named = file("run\x1b[31m.txt", body);
    // The split before A matters, since A is a hex digit and "\xb5A" would be one escape. The unit
    // thus holds a title sequence and then the single byte b5, which is not valid UTF-8 on its
    // own.
    const std::string units = file("units.txt", "T (K)\tI (\x1b]0;x\x07\xb5" "A)\n" + body);
    const ProgramResult r = fit({named, units, "--peaks", "1", "--beta", "2", "--json", dir_ + "/fit.json"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // rfind with position 0 can match only at the very start, so comparing its result with 0 tests
    // how a text begins. The tests below use the same form for reports, JSON, CSV and pictures.
    EXPECT_EQ(r.out.rfind(dir_ + "/run\\x1b[31m.txt: 101 points, 200 to 400 K\n", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("\n  Im     1.37194764850235e-09 ± "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" \\x1b]0;x\\x07\\xb5A\n  Et "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nnote: the header gives the signal in \\x1b]0;x\\x07\\xb5A; "), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
    EXPECT_EQ(r.out.find('\x07'), std::string::npos);
    const std::string json = read("fit.json");
    EXPECT_EQ(testing::jsonProblem(json), "") << json;
    EXPECT_NE(json.find("{\"file\":\"" + dir_ + "/run\\u001b[31m.txt\","), std::string::npos) << json;
    EXPECT_NE(json.find("\"signalUnit\":\"\\u001b]0;x\\u0007\\\\xb5A\","), std::string::npos) << json;

    // A sample area so small that Nt overflows: told, not only shown as inf.
    const ProgramResult small = fit({named, "--peaks", "1", "--beta", "2", "--area", "1e-300"});
    // Nt is a density per area: the curve's 1e13 traps for 1 cm², divided by 1e-300 cm², would be
    // about 1e313, past the largest double of about 1.8e308. The fit itself is sound, so the
    // status stays 0 and a warning carries the news.
    EXPECT_EQ(small.exitCode, 0) << small.err;
    EXPECT_NE(small.out.find("\nwarnings:\n  peak 1: Nt is beyond the range of a double (heating rate 2 K/min, "
                             "area 1e-300 cm²)\n"),
              std::string::npos)
        << small.out;
    // The same heating rate, 1e-320, is refused in HostileInputsFailWithOneClearMessage because
    // the frequency window cannot be computed from it. With --nu-range none there is no window, so
    // the fit runs and the overflow shows up in the derived figures instead.
    const ProgramResult slow = fit({named, "--peaks", "1", "--beta", "1e-320", "--nu-range", "none"});
    EXPECT_EQ(slow.exitCode, 0) << slow.err;
    EXPECT_NE(slow.out.find("\nwarnings:\n  peak 1: τ0 and Q are beyond the range of a double (heating rate "
                            "1e-320 K/min)\n"),
              std::string::npos)
        << slow.out;
}

// Usage that was asked for is the program's result: it goes to stdout with status 0 and without
// the "tsccurve fit: " line that a bad command line puts in front of it.
TEST_F(FitProgram, HelpGoesToStdout)
{
    const ProgramResult r = fit({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, kFitUsage);
    EXPECT_EQ(r.err, "");
}

TEST_F(FitProgram, BadFilesGiveStatus1AndNameFileAndLine)
{
    const std::string bad = file("bad.txt", "T I\n300 1\n301 x\n");
    // Windows line ends and runs of spaces between the columns must both be read correctly, or the
    // message would complain of something other than the falling temperature. --channel makes the
    // order matter; without it falling readings are fitted.
    const std::string falling = file("falling.txt", "300       1E-12\r\n299       2E-12\r\n");
    const std::string empty = file("empty.txt", "");
    const std::string binary = file("binary.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    const std::string starts = file("starts.txt", "# peaks\nTm=300\nEt=x\n");
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{bad}, "tsccurve: " + bad + ":3: column 2: expected a number, found 'x'\n"},
        {{falling, "--channel"}, "tsccurve: " + falling + ":2: temperature 299 is not above 300 on line 1; channel edges must rise strictly\n"},
        {{empty}, "tsccurve: " + empty + ": empty file\n"},
        {{binary}, "tsccurve: " + binary + ":3: a NUL byte: not a text file\n"},
        {{dir_ + "/none.txt"}, "tsccurve: " + dir_ + "/none.txt: cannot open: No such file or directory\n"},
        {{bad, "--delimiter", "comma"}, "tsccurve: " + bad + ":2: one column; expected two or more (temperature and signal), separated by comma\n"},
        {{bad, "--columns", "T,J"}, "tsccurve: " + bad + ":1: no column is named 'J' (the header names T, I)\n"},
        {{bad, "--start-file", starts}, "tsccurve: " + starts + ":3: Et takes a number, not 'x'\n"},
        {{bad, "--start-file", dir_ + "/no-starts.txt"}, "tsccurve: " + dir_ + "/no-starts.txt: cannot open: No such file or directory\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.err);
        const ProgramResult r = fit(c.args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
    }
}

// With separate fits, one unreadable file does not stop the run: the good one is reported and the
// bad one gets a message, but the status is 1 so that a script notices.
// GlobalFitNamesTheFileThatStopsTheSeries shows the opposite rule for a series.
TEST_F(FitProgram, ABadFileAmongSeveralLeavesTheOthersReported)
{
    const std::string good = file("good.txt", "300 1\n301 2\n302 1\n");
    // The two temperatures are equal, not falling. Channel edges must rise strictly, so this is
    // refused as well.
    const std::string bad = file("bad.txt", "300 1\n300 2\n");
    // Three readings show no peak the count could be chosen by: the count is given.
    const ProgramResult r = fit({good, bad, "--channel", "--peaks", "1", "--json", dir_ + "/fit.json"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out.rfind(good + ": 3 points, 300 to 302 K\n", 0), 0u) << r.out;
    EXPECT_EQ(r.out.find(bad), std::string::npos);
    EXPECT_EQ(r.err, "tsccurve: " + bad + ":2: temperature 300 is not above 300 on line 1; channel edges must rise strictly\n");
    const std::string json = read("fit.json");
    // Several files give a JSON array with one object per file in the order of the command line.
    // The failed file keeps its place, with "error" where the figures would be, so a reader can
    // still match objects to inputs.
    EXPECT_EQ(json.rfind("[\n{\"file\":\"" + good + "\",\"points\":3,", 0), 0u) << json;
    EXPECT_NE(json.find(",\n{\"file\":\"" + bad + "\",\"error\":\"" + bad +
                        ":2: temperature 300 is not above 300 on line 1; channel edges must rise strictly\"}\n]\n"),
              std::string::npos)
        << json;
}

// The number after "key":{"value": in a JSON text, from `from` on.
double jsonValue(const std::string& json, const std::string& key, std::size_t from = 0)
{
    // Searching from a position lets callers pick one of several objects with the same key: they
    // find the start of a file, peak or table row and pass it as from. The first match after it is
    // taken, so from must lie inside or just before the object that is wanted.
    const std::string needle = "\"" + key + "\":{\"value\":";
    const std::size_t at = json.find(needle, from);
    if (at == std::string::npos)
        return std::nan("");
    // from_chars leaves value alone when it finds no number, so NaN is returned then too. NaN
    // fails EXPECT_NEAR whatever the tolerance, so a missing key shows up as a failed check and
    // needs no test of its own. from_chars also reads a decimal point under any locale, as JSON
    // requires.
    double value = std::nan("");
    const char* first = json.data() + at + needle.size();
    std::from_chars(first, json.data() + json.size(), value);
    return value;
}

TEST_F(FitProgram, RoundTripThroughTsccurvesOwnListing)
{
    // The default curve (Et 0.8 eV, ν 1e8 Hz, β 2 K/min, S 1 cm², Nt 10e12 /cm²), exact,
    // as tsccurve prints it: shortest digits under C, 15 digits and a decimal comma under
    // de_DE.
    struct Run {
        // Given to both processes, the one that prints the curve and the one that fits it, so the
        // listing is read under the conventions it was written in.
        const char* locale;
        std::vector<std::string> curveArgs;
    };
    std::vector<Run> runs = {{"LANG=C", {"--integral", "exact", "--roundtrip"}}};
    // The German run is added only where the system has the locale; elsewhere the test passes on
    // the C run alone. Its --et 0,8 also checks that the command line takes a decimal comma.
    if (testing::localeAvailable("de_DE.UTF-8"))
        runs.push_back({"LANG=de_DE.UTF-8", {"--integral", "exact", "--et", "0,8"}});
    for (const Run& run : runs) {
        SCOPED_TRACE(run.locale);
        const ProgramResult curve = runProgram(TSCCURVE_PATH, run.curveArgs, {run.locale});
        ASSERT_EQ(curve.exitCode, 0) << curve.err;
        const std::string listing = file("listing.txt", curve.out);
        // With - as the file name the JSON goes to stdout, and the checks below expect it at the
        // very start of the output, so no report may come before it. A single file gives a bare
        // object, not an array. The heating rate and area are needed to compare the frequency and
        // Nt with the curve's own.
        const ProgramResult r = fit({listing, "--beta", "2", "--area", "1", "--json", "-"}, {run.locale});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out.rfind("{\"file\":\"" + listing + "\",\"points\":101,\"Tfirst\":200,\"Tlast\":400,", 0), 0u)
            << r.out;
        EXPECT_NE(r.out.find("\"peakCount\":1,\"peakCountChosen\":true,\"criterion\":\"BIC\""), std::string::npos);
        // The tolerances here are one part in a million of each true value: 0.8e-6 on 0.8, 1e2 on
        // 1e8 and 1e7 on 1e13.
        EXPECT_NEAR(jsonValue(r.out, "Et"), 0.8, 0.8e-6);
        EXPECT_NEAR(jsonValue(r.out, "nu"), 1e8, 1e8 * 1e-6);
        EXPECT_NEAR(jsonValue(r.out, "Nt"), 1e13, 1e13 * 1e-6);
        EXPECT_NE(r.out.find("\"warnings\":[]"), std::string::npos) << r.out;
    }
}

// A thermometer that jitters: two readings in the wrong order are fitted as they stand,
// and the report says where; channel means need rising edges and refuse the file.
TEST_F(FitProgram, ReadingsThatFallAreFittedAndTold)
{
    const ProgramResult curve = runProgram(TSCCURVE_PATH, {"--integral", "exact", "--roundtrip"}, {"LANG=C"});
    ASSERT_EQ(curve.exitCode, 0) << curve.err;
    std::vector<std::string> lines;
    // Splits the listing into lines that keep their newline, so they can be swapped and joined
    // again without any other change. The listing's last line must end in a newline as well.
    for (std::size_t at = 0; at < curve.out.size();) {
        const std::size_t end = curve.out.find('\n', at);
        lines.push_back(curve.out.substr(at, end - at + 1));
        at = end + 1;
    }
    ASSERT_EQ(lines.size(), 101u);
    std::swap(lines[50], lines[51]); // 302 K on line 51, 300 K on line 52
    std::string text;
    for (const std::string& l : lines)
        text += l;
    const std::string jitter = file("jitter.txt", text);
    const ProgramResult r = fit({jitter, "--beta", "2", "--json", "-"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("\"fallingReadings\":{\"count\":1,\"largest\":2,\"first\":\"" + jitter + ":52\"}"),
              std::string::npos)
        << r.out;
    // Each temperature moved together with its signal, so both points still lie on the curve and
    // the fit must find the trap as exactly as from the ordered listing.
    EXPECT_NEAR(jsonValue(r.out, "Et"), 0.8, 0.8e-6);
    EXPECT_NEAR(jsonValue(r.out, "nu"), 1e8, 1e8 * 1e-6);
    const ProgramResult table = fit({jitter, "--beta", "2"});
    EXPECT_NE(table.out.find("\n1 reading not above the one before, by at most 2 K, the first at " + jitter + ":52\n"),
              std::string::npos)
        << table.out;
    const ProgramResult channel = fit({jitter, "--channel"});
    EXPECT_EQ(channel.exitCode, 1);
    EXPECT_EQ(channel.err, "tsccurve: " + jitter + ":52: temperature 300 is not above 302 on line 51; "
                           "channel edges must rise strictly\n");
}

TEST_F(FitProgram, TableOfTheRoundTripFromStandardInput)
{
    const ProgramResult curve = runProgram(TSCCURVE_PATH, {"--integral", "exact", "--roundtrip"}, {"LANG=C"});
    const std::string listing = file("listing.txt", curve.out);
    // A shell is needed for the redirection from a file. The paths go into the command unquoted,
    // so neither the program's path nor the directory may contain spaces or shell characters.
    const ProgramResult r = runProgram("/bin/sh", {"-c", std::string(TSCCURVE_PATH) + " fit - --beta 2 --area 1 --peaks 1 "
                                                   "--components " + dir_ + "/c.csv < " + listing},
                                       {"LANG=C"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Standard input is reported under the name "-". The second line tells what the user fixed
    // from what the program decided: the peak count is "(as given)" because of --peaks 1, while
    // background and order are "(chosen)".
    EXPECT_EQ(r.out.rfind("-: 101 points, 200 to 400 K\n1 peak (as given), background none (chosen), first order (chosen), "
                          "point values\nconstants: tool (k = 1.38e-23 J/K, q = 1.602e-19 C), heating rate 2 K/min, "
                          "ν within 100000 to 1e+23 Hz, area 1 cm²\n",
                          0),
              0u)
        << r.out;
    EXPECT_NE(r.out.find("\npeak 1: first order\n  Tm     "), std::string::npos) << r.out;
    // The padding is part of the search text because from_chars does not skip spaces: the number
    // must begin exactly where the match ends.
    const std::string etLine = "\n  Et     ";
    const std::size_t et = r.out.find(etLine);
    ASSERT_NE(et, std::string::npos) << r.out;
    double value = 0;
    std::from_chars(r.out.data() + et + etLine.size(), r.out.data() + r.out.size(), value);
    EXPECT_NEAR(value, 0.8, 0.8e-6);
    EXPECT_NE(r.out.find(" eV\n", et), std::string::npos);
    const std::string csv = read("c.csv");
    // The first row begins with the listing's first reading at 200 K, printed in the digits it was
    // read with, so the measured column is shown to pass through the fit unrounded.
    EXPECT_EQ(csv.rfind("T (K),measured,fitted,peak 1,background,residual\n200,1.092176069172296e-18,", 0), 0u) << csv;
}

TEST_F(FitProgram, TheReportAndJsonGiveTheSignalsUnitFromTheHeader)
{
    // One peak, tsccurve's own curve, under three headers.
    const ProgramResult curve = runProgram(TSCCURVE_PATH, {"--integral", "exact", "--roundtrip"}, {"LANG=C"});
    ASSERT_EQ(curve.exitCode, 0) << curve.err;
    // The curve's numbers are the same in all three files; only the header differs. Without a
    // header there is no unit to read, and the signal is called arbitrary.
    const struct {
        const char* name;
        std::string header;
        const char* unit;
    } cases[] = {
        {"amperes.txt", "T (K)  I (A)\n", "A"},
        {"counts.txt", "T (K)  counts\n", "counts"},
        {"bare.txt", "", "arbitrary"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = file(c.name, c.header + curve.out);
        const ProgramResult table = fit({path, "--beta", "2", "--area", "1", "--peaks", "1", "--background", "none"});
        ASSERT_EQ(table.exitCode, 0) << table.err;
        EXPECT_NE(table.out.find(" " + std::string(c.unit) + "\n  Et "), std::string::npos) << table.out;
        // Compares two truths: the table has an Nt line exactly when the unit is A. A charge, and
        // so a trap density, can be had from a current in amperes but not from counts or an
        // unknown unit, even though --area is given each time.
        EXPECT_EQ(table.out.find("\n  Nt ") != std::string::npos, std::string(c.unit) == "A") << table.out;
        const ProgramResult json = fit({path, "--beta", "2", "--peaks", "1", "--background", "none", "--json", "-"});
        ASSERT_EQ(json.exitCode, 0) << json.err;
        EXPECT_NE(json.out.find(",\"signalUnit\":\"" + std::string(c.unit) + "\","), std::string::npos) << json.out;
    }
}

#ifndef TSC_CORE_ONLY_BUILD
// Left out together with the other picture tests when TSC_CORE_ONLY_BUILD is defined. Two inputs
// are plotted to one name, so each picture must be numbered; its opening bytes show that the
// extension really chose the format.
TEST_F(FitProgram, PlotDrawsEachFormatOnePicturePerFile)
{
    const ProgramResult curve = runProgram(TSCCURVE_PATH, {"--integral", "exact", "--roundtrip"}, {"LANG=C"});
    const std::string a = file("a.txt", curve.out);
    const std::string b = file("b.txt", curve.out);
    const struct {
        const char* name;
        std::string firstOfFirst; // the picture's opening bytes
    } formats[] = {{"f.png", "\x89PNG"}, {"f.svg", "<?xml"}, {"f.pdf", "%PDF"}};
    for (const auto& f : formats) {
        SCOPED_TRACE(f.name);
        // The offscreen platform lets Qt draw without a display, so the test also runs on a
        // machine with no screen.
        const ProgramResult r = fit({a, b, "--peaks", "1", "--plot", dir_ + "/" + f.name, "--size", "400x300"},
                                    {"LANG=C", "QT_QPA_PLATFORM=offscreen"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // The cut after one character holds because each name has a one-letter stem: f.png splits
        // into f and .png, giving f-1.png and f-2.png.
        const std::string stem = std::string(f.name).substr(0, 1);
        const std::string ext = std::string(f.name).substr(1);
        for (const std::string& numbered : {stem + "-1" + ext, stem + "-2" + ext})
            EXPECT_EQ(read(numbered).rfind(f.firstOfFirst, 0), 0u) << numbered;
    }
}

// The fit is finished and its report printed before the picture fails, so the results are kept and
// only the status and the message tell of the failure.
TEST_F(FitProgram, PlotOfAnUnknownFormatIsStatus1AndTheReportStays)
{
    const ProgramResult curve = runProgram(TSCCURVE_PATH, {"--integral", "exact", "--roundtrip"}, {"LANG=C"});
    const std::string a = file("a.txt", curve.out);
    const std::string gif = dir_ + "/f.gif";
    const ProgramResult r = fit({a, "--peaks", "1", "--plot", gif}, {"LANG=C", "QT_QPA_PLATFORM=offscreen"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.out.find("peak 1: first order"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "tsccurve: cannot tell the picture format of '" + gif + "': use .png, .svg or .pdf\n");
}
#endif

TEST_F(FitProgram, CrossChecksOverTwoHeatingRates)
{
    std::vector<std::string> files;
    for (const char* beta : {"2", "5"}) {
        const ProgramResult curve =
            runProgram(TSCCURVE_PATH, {"--integral", "exact", "--roundtrip", "--te", "420", "--beta", beta}, {"LANG=C"});
        ASSERT_EQ(curve.exitCode, 0);
        files.push_back(file(std::string("beta") + beta + ".txt", curve.out));
    }
    // Without --global each --beta belongs to one file, in order: 2 for the first, 5 for the
    // second. The heating-rate method needs the same trap at different rates, which the two curves
    // provide.
    const ProgramResult r = fit({files[0], files[1], "--beta", "2", "--beta", "5", "--methods", "--json",
                                 dir_ + "/fit.json"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("\n\ncross-checks (one isolated peak):\n  initial rise Et "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n\nheating-rate method over 2 files:\n  " + files[0] + ": β 2 K/min, Tm "),
              std::string::npos)
        << r.out;
    const std::string json = read("fit.json");
    ASSERT_EQ(json.rfind("[\n{\"file\":\"" + files[0] + "\"", 0), 0u) << json;
    const std::size_t second = json.find(",\n{\"file\":\"" + files[1] + "\"");
    ASSERT_NE(second, std::string::npos) << json;
    // Each file's object is searched from its own start, so the figures checked in the second
    // round come after the second file's name. The tolerances of 1 and 2 percent are far wider
    // than the fit's, because the initial rise and the heating-rate method are approximate.
    for (std::size_t from : {std::size_t{0}, second}) {
        const std::size_t methods = json.find("\"methods\":{\"initialRise\":", from);
        ASSERT_NE(methods, std::string::npos);
        EXPECT_NEAR(jsonValue(json, "Et", methods), 0.8, 0.8 * 0.01);           // initial rise
        const std::size_t rates = json.find("\"heatingRate\":", methods);
        ASSERT_NE(rates, std::string::npos);
        EXPECT_NEAR(jsonValue(json, "Et", rates), 0.8, 0.8 * 0.02);             // heating rates
    }
}

TEST_F(FitProgram, GlobalFitOfASeriesReportsTheSharedTrap)
{
    std::vector<std::string> files = defaultTrapAtThreeRates();
    ASSERT_EQ(files.size(), 3u);
    // The rates are a single comma list here, paired with the files in order. The same comma would
    // be read as a decimal sign for a single value such as --area 0,5.
    const ProgramResult r = fit({"--global", files[0], files[1], files[2], "--beta", "1,2,4", "--area", "1", "--background", "none",
                                 "--json", dir_ + "/series.json", "--components", dir_ + "/c.csv"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.rfind("series of 3 files fitted together: ", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("\nshared peak 1: first order\n  Et     "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n  " + files[1] + ": β 2 K/min, FOM "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nheating-rate method per peak"), std::string::npos) << r.out;
    const std::string json = read("series.json");
    ASSERT_EQ(json.rfind("{\"series\":{\"files\":[\"" + files[0] + "\"", 0), 0u) << json;
    // The trap's energy and frequency are shared by the series, so they are read from the series'
    // peaks and not from a file's object. Only the charge may differ from file to file, which is
    // why Nt is looked up further on, after the third file's name.
    const std::size_t peaks = json.find("\"peaks\":[{\"model\":\"first order\"");
    ASSERT_NE(peaks, std::string::npos) << json;
    EXPECT_NEAR(jsonValue(json, "Et", peaks), 0.8, 0.8e-6);
    EXPECT_NEAR(jsonValue(json, "nu", peaks), 1e8, 1e2);
    // Each file's own object, its charge under the shared trap.
    const std::size_t third = json.find("{\"file\":\"" + files[2] + "\"");
    ASSERT_NE(third, std::string::npos) << json;
    EXPECT_NEAR(jsonValue(json, "Nt", third), 1e13, 1e7);
    // --components still gives one table per input, numbered from 1 as in outputFileFor(): c.csv
    // becomes c-1.csv to c-3.csv.
    for (const char* name : {"c-1.csv", "c-2.csv", "c-3.csv"})
        EXPECT_EQ(read(name).rfind("T (K),measured,fitted,peak 1,background,residual\n", 0), 0u) << name;
}

#ifndef TSC_CORE_ONLY_BUILD
TEST_F(FitProgram, GlobalPlotIsOnePictureOfTheFilesOverlaid)
{
    std::vector<std::string> files = defaultTrapAtThreeRates();
    ASSERT_EQ(files.size(), 3u);
    const ProgramResult r = fit({"--global", files[0], files[1], files[2], "--beta", "1,2,4", "--plot",
                                 dir_ + "/series.svg", "--size", "400x300"},
                                {"LANG=C", "QT_QPA_PLATFORM=offscreen"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string svg = read("series.svg");
    ASSERT_EQ(svg.rfind("<?xml", 0), 0u);
    // The legend names every file; no picture per file.
    for (const std::string& name : files)
        EXPECT_NE(svg.find(name), std::string::npos) << name;
    // Separate fits would write series-1.svg and so on. Its absence shows that --global used the
    // given name for the one overlay.
    EXPECT_FALSE(std::ifstream(dir_ + "/series-1.svg").good());
}
#endif

TEST_F(FitProgram, GlobalFitWarnsOfTheFileOneSetOfParametersDoesNotDescribe)
{
    // Three rates of the default trap and, at a fourth, another trap.
    std::vector<std::string> files = defaultTrapAtThreeRates();
    ASSERT_EQ(files.size(), 3u);
    // A deeper trap, 1.2 eV and 1e14 Hz against the default 0.8 eV and 1e8 Hz, so no single energy
    // and frequency can fit it along with the other three curves.
    const ProgramResult other = runProgram(
        TSCCURVE_PATH, {"--integral", "exact", "--roundtrip", "--te", "420", "--et", "1.2", "--nu", "1e14", "--beta", "8"},
        {"LANG=C"});
    ASSERT_EQ(other.exitCode, 0);
    files.push_back(file("other.txt", other.out));
    // Held to one peak, the fourth file's FOM tells.
    const ProgramResult r = fit({"--global", files[0], files[1], files[2], files[3], "--beta", "1,2,4,8",
                                 "--background", "none", "--peaks", "1"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::size_t warnings = r.out.find("\nwarnings:\n");
    ASSERT_NE(warnings, std::string::npos) << r.out;
    // The search starts at the warnings heading, so a line about the file elsewhere in the report
    // cannot satisfy it. The end of the sentence is then looked for from that line on, which
    // leaves the FOM figures between them free to change.
    const std::size_t line = r.out.find("\n  " + files[3] + ": FOM ", warnings);
    ASSERT_NE(line, std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" fitted alone: one set of parameters does not describe it\n", line), std::string::npos)
        << r.out;
    // Left to choose the count, the series gives that file a peak no other file has.
    const ProgramResult chosen = fit({"--global", files[0], files[1], files[2], files[3], "--beta", "1,2,4,8",
                                      "--background", "none"});
    ASSERT_EQ(chosen.exitCode, 0) << chosen.err;
    EXPECT_NE(chosen.out.find("\nwarnings:\n  " + files[3] +
                              ": the only curve with peak 1's charge: the others do not show it, and one set of "
                              "parameters may not describe the series\n"),
              std::string::npos)
        << chosen.out;
}

TEST_F(FitProgram, GlobalFitNamesTheFileThatStopsTheSeries)
{
    const ProgramResult curve =
        runProgram(TSCCURVE_PATH, {"--integral", "exact", "--roundtrip", "--te", "420", "--beta", "2"}, {"LANG=C"});
    ASSERT_EQ(curve.exitCode, 0);
    const std::string good = file("good.txt", curve.out);
    const std::string bad = file("bad.txt", "300 1\n301 x\n");
    const ProgramResult r = fit({"--global", good, bad, "--beta", "2"});
    EXPECT_EQ(r.exitCode, 1);
    // The series is one fit, so a file that cannot be read leaves nothing to report. Separate fits
    // would still have printed the good file's results.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("tsccurve: " + bad + ":2: ", 0), 0u) << r.err;
}

// Discrete traps give a staircase: the first remaining peak's Tm stays while the preheat
// empties its trap, then steps to the next; the initial rise finds each trap's energy.
TEST_F(FitProgram, TstopSeriesFromAListClimbsAStaircase)
{
    // The three arrays run in parallel, two preheats to each trap. At 200 and 260 K the first
    // trap's peak at 282.99 K is still there; by 330 K it is gone and the second, at 360.89 K, is
    // the first remaining; by 410 K only the third, at 438.25 K, is left.
    const std::vector<double> tstops = {200, 260, 330, 360, 410, 440};
    const double plateau[] = {282.99, 282.99, 360.89, 360.89, 438.25, 438.25};
    const double energy[] = {0.7, 0.7, 0.9, 0.9, 1.1, 1.1};
    const std::vector<std::string> files = tstopSeries(tstops);
    std::string list = "# thermal cleaning at 2 K/min\nfile,beta,tstop\n";
    // Counts k down from 5 to 0. The test comes before the decrement, so the unsigned k is not
    // compared below zero. The names are written without their directory, so the program must look
    // for them beside the list and not in its own working directory.
    for (std::size_t k = tstops.size(); k-- > 0;) // the list need not be in order
        list += files[k].substr(dir_.size() + 1) + ",2," + fit::testing::shortest(tstops[k]) + "\n";
    const std::string listFile = file("list.csv", list);
    // The Tstop table must come out the same whether the files are fitted alone or as a series.
    // --global finds its heating rates in the list's beta column, so no --beta is given.
    for (const bool global : {false, true}) {
        SCOPED_TRACE(global ? "global" : "each file alone");
        std::vector<std::string> args = {"--series", listFile, "--json", dir_ + "/t.json", "--tstop-csv", dir_ + "/t.csv"};
        if (global)
            args.push_back("--global");
        const ProgramResult r = fit(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, "");
        const std::size_t table = r.out.find("\nTstop method: the first remaining peak and the initial rise of its low side\n"
                                             "  Tstop (K)  Tm (K)  ");
        ASSERT_NE(table, std::string::npos) << r.out;
        EXPECT_NE(r.out.find("\n  200        282.99", table), std::string::npos) << r.out;
        const std::string csv = read("t.csv");
        ASSERT_EQ(csv.rfind("Tstop (K),Tm (K),Tm error (K),Et initial rise (eV),Et initial rise error (eV),peak,file\n", 0), 0u)
            << csv;
        const std::string json = read("t.json");
        EXPECT_EQ(testing::jsonProblem(json), "");
        // The table is an object of its own after separate fits, but a further member on a new
        // line of the series' object with --global, hence the two openings.
        const std::size_t rows = json.find(global ? "\n\"tstop\":[{\"file\":" : "{\"tstop\":[{\"file\":");
        ASSERT_NE(rows, std::string::npos) << json;
        std::size_t at = rows;
        std::size_t line = csv.find('\n') + 1;
        for (std::size_t k = 0; k < tstops.size(); ++k) {
            SCOPED_TRACE("Tstop " + std::to_string(tstops[k]));
            // at only moves forward, so each file must be found after the one before it. As the
            // list was written from 440 K down, this proves that the rows are sorted by rising
            // Tstop.
            at = json.find("{\"file\":\"" + files[k] + "\",\"Tstop\":", at);
            ASSERT_NE(at, std::string::npos) << json;
            // 8 is the length of "Tstop": with its quotes and colon, so strtod starts at the
            // number and stops at the comma after it.
            EXPECT_EQ(std::strtod(json.c_str() + json.find("\"Tstop\":", at) + 8, nullptr), tstops[k]);
            EXPECT_NEAR(jsonValue(json, "Tm", at), plateau[k], 0.01);
            EXPECT_NEAR(jsonValue(json, "Et", json.find("\"initialRise\":", at)), energy[k], 0.02 * energy[k]);
            // The CSV's row: Tstop, then Tm.
            const std::string row = csv.substr(line, csv.find('\n', line) - line);
            line = csv.find('\n', line) + 1;
            EXPECT_EQ(std::strtod(row.c_str(), nullptr), tstops[k]) << row;
            // strtod starts after the row's first comma, at the Tm column. The CSV is walked in
            // step with the JSON, one line per k, so both must have the same order.
            EXPECT_NEAR(std::strtod(row.c_str() + row.find(',') + 1, nullptr), plateau[k], 0.01) << row;
            EXPECT_NE(row.find("," + files[k]), std::string::npos) << row;
        }
    }
}

TEST_F(FitProgram, TstopFromTheFileNamesAndItsChart)
{
    const std::vector<std::string> files = tstopSeries({250, 330, 420});
    const ProgramResult r = fit({files[0], files[1], files[2], "--beta", "2", "--tstop", "names"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The row is checked by both columns: 330 came from the file name alone, and 360.89 K is the
    // second trap's peak.
    EXPECT_NE(r.out.find("\n  330        360.89"), std::string::npos) << r.out;
#ifndef TSC_CORE_ONLY_BUILD
    // The Tstop chart keeps the name itself; beside it each fit's chart numbered, or with
    // --global the series overlaid.
    const struct {
        std::vector<std::string> args;
        std::vector<const char*> pictures;
        // Null for separate fits. It is both the name of the overlay, which must mention every
        // input, and the mark that tells the two kinds of run apart.
        const char* overlay;
        // A picture that only the other kind of run writes.
        const char* absent;
    } cases[] = {
        {{}, {"t-1.svg", "t-2.svg", "t-3.svg"}, nullptr, "t-series.svg"},
        {{"--global", "--beta", "2"}, {"t-series.svg"}, "t-series.svg", "t-1.svg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.overlay ? "global" : "each file alone");
        // Clears pictures of the pass before, so that the check for the absent one and the reading
        // of t.svg concern this run.
        for (const char* name : {"t.svg", "t-1.svg", "t-series.svg"})
            std::remove((dir_ + "/" + name).c_str());
        std::vector<std::string> args = {files[0], files[1], files[2], "--tstop", "250,330,420", "--plot", dir_ + "/t.svg"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProgramResult plotted = fit(args, {"LANG=C", "QT_QPA_PLATFORM=offscreen"});
        ASSERT_EQ(plotted.exitCode, 0) << plotted.err;
        EXPECT_NE(read("t.svg").find("Tstop (K)"), std::string::npos);
        for (const char* name : c.pictures)
            EXPECT_EQ(read(name).rfind("<?xml", 0), 0u) << name;
        if (c.overlay) {
            for (const std::string& name : files)
                EXPECT_NE(read(c.overlay).find(name), std::string::npos) << name;
        }
        EXPECT_FALSE(std::ifstream(dir_ + "/" + c.absent).good()) << c.absent;
    }
#endif
}

TEST_F(FitProgram, ABadListIsNamedByLineAndAContradictionIsUsage)
{
    const std::string a = file("a.txt", "300 1\n301 2\n");
    const std::string bad = file("bad.csv", "file,beta\na.txt,2\na.txt,slow\n");
    const std::string missing = file("missing.csv", "file,beta\na.txt,2\nnone.txt,4\n");
    const std::string rates = file("rates.csv", "file,beta\na.txt,2\na.txt,4\n");
    const std::string stops = file("stops.csv", "file,tstop\na.txt,300\na.txt,320\n");
    const struct {
        std::vector<std::string> args;
        // 1 when the list or a file it names is at fault, with the place in the message; 2 when
        // the command line contradicts the list or lacks something it does not give, followed by
        // the usage.
        int status;
        std::string err;
    } cases[] = {
        {{"--series", bad}, 1, "tsccurve: " + bad + ":3: beta takes a number above 0, not 'slow'\n"},
        {{"--series", missing}, 1, "tsccurve: " + missing + ":3: " + dir_ + "/none.txt: No such file or directory\n"},
        {{"--series", dir_ + "/none.csv"}, 1, "tsccurve: " + dir_ + "/none.csv: cannot open: No such file or directory\n"},
        {{"--series", rates, a}, 2, usageAfter("--series names the files: give no FILE besides it")},
        {{"--series", rates, "--global", "--beta", "1,2"}, 2,
         usageAfter("--beta and the list's beta column both give heating rates: give one")},
        {{"--series", stops, "--tstop", "1,2"}, 2, usageAfter("--tstop and the list's tstop column both give Tstop: give one")},
        {{"--series", stops, "--global"}, 2, usageAfter("--global needs --beta: one heating rate for all files, or one per file")},
        {{"--series", rates, "--global", "--tstop", "300"}, 2,
         usageAfter("--tstop gives 1 temperatures for 2 files: give one per file")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.err);
        const ProgramResult r = fit(c.args);
        EXPECT_EQ(r.exitCode, c.status);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
    }
}

// Calls the parser directly, without a process, to see values that the report does not show. A
// comma has two roles in --start: in Tm=387,5,Et=1,2! it is a decimal sign before a digit and a
// separator before a name, giving 387.5 free and 1.2 fixed.
TEST(FitCommand, ParsesTheOptionsIntoTheFitsSetUp)
{
    const FitCommand c = parseFitCommand({"a.csv", "--columns=T,3", "--celsius", "--model", "general",
                                          "--start", "Tm=387,5,Et=1,2!", "--start", "model=otor,R=0.5",
                                          "--beta", "2", "--beta", "5", "--area", "0,5", "--peaks", "3",
                                          "-", "--json", "--methods"});
    EXPECT_EQ(c.files, (std::vector<std::string>{"a.csv", "-"}));
    EXPECT_EQ(c.jsonFile, "--methods"); // a value is the next argument, whatever it looks like
    EXPECT_FALSE(c.methods);
    EXPECT_EQ(c.import.temperatureColumn, "T");
    EXPECT_EQ(c.import.signalColumn, "3");
    EXPECT_EQ(c.import.temperatureUnit, fitio::TemperatureUnit::Celsius);
    ASSERT_EQ(c.starts.size(), 2u);
    // The first --start names no model and so takes the one from --model; the second names its
    // own, which wins.
    EXPECT_EQ(c.starts[0].model, fit::PeakModel::GeneralOrder);
    EXPECT_EQ(c.starts[0].Tm.start, 387.5);
    EXPECT_FALSE(c.starts[0].Tm.fixed);
    EXPECT_EQ(c.starts[0].Et.start, 1.2);
    EXPECT_TRUE(c.starts[0].Et.fixed);
    EXPECT_EQ(c.starts[1].model, fit::PeakModel::Otor);
    // The otor model's R is kept in the same field as the order of the other models.
    EXPECT_EQ(c.starts[1].order.start, 0.5);
    EXPECT_EQ(c.betas, (std::vector<double>{2, 5}));
    EXPECT_EQ(c.areaCm2, 0.5);
    // Two set-ups for three peaks are accepted; more set-ups than peaks are refused as bad usage.
    EXPECT_EQ(c.peakCount, 3);
    EXPECT_FALSE(c.automaticModel);
}

// The kinetic order is chosen unless a model is named; "auto" names the choice.
TEST(FitCommand, TheOrderIsChosenUnlessAModelIsNamed)
{
    // The last --model counts, and auto undoes an earlier choice completely: after general it
    // brings back first order as the model as well as the automatic choice.
    const struct {
        std::vector<std::string> args;
        bool automatic;
        fit::PeakModel model;
    } cases[] = {
        {{"a.csv"}, true, fit::PeakModel::FirstOrder},
        {{"a.csv", "--model", "auto"}, true, fit::PeakModel::FirstOrder},
        {{"a.csv", "--model", "first"}, false, fit::PeakModel::FirstOrder},
        {{"a.csv", "--model=mixed"}, false, fit::PeakModel::MixedOrder},
        {{"a.csv", "--model", "general", "--model", "auto"}, true, fit::PeakModel::FirstOrder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        const FitCommand command = parseFitCommand(c.args);
        EXPECT_EQ(command.automaticModel, c.automatic);
        EXPECT_EQ(command.model, c.model);
    }
}

TEST(FitCommand, TstopFromTheFilesName)
{
    // Only the last part of the path is searched, so a folder named runs.300K gives nothing. The K
    // must end the word or be followed by something other than a letter: 2Kmin is passed over, but
    // both 77K_ and 420K. count, which makes that name ambiguous. A dash in front of the number is
    // not a sign.
    const struct {
        const char* file;
        double Tstop; // 0: refused with `message`
        const char* message;
    } cases[] = {
        {"runs/tstop_420K.csv", 420, ""},
        {"cleaned-352.5K_b2.txt", 352.5, ""},
        {"T300K", 300, ""},
        {"K300K.dat", 300, ""},
        {"run_2Kmin_400K.csv", 400, ""}, // "2Kmin": a letter follows the K
        {"runs.300K/run3.csv", 0, "--tstop names: 'run3.csv' names no Tstop: a number followed by K, such as tstop_420K.csv"},
        {"irr77K_420K.csv", 0, "--tstop names: 'irr77K_420K.csv' names 2 temperatures (77K, 420K): give --tstop T1,T2,... instead"},
        {"t_0K.csv", 0, "--tstop names: 't_0K.csv' names a Tstop of 0 K"},
        {"-", 0, "--tstop names: standard input has no name to read a Tstop from"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        if (c.Tstop > 0) {
            EXPECT_EQ(tstopFromName(c.file), c.Tstop);
            continue;
        }
        try {
            tstopFromName(c.file);
            // Reached only if the call above returns, so a name that is wrongly accepted fails the
            // test instead of passing unnoticed.
            ADD_FAILURE() << "no UsageError";
        } catch (const UsageError& e) {
            EXPECT_EQ(e.what(), std::string(c.message));
            // The exception carries the usage with it, so a bad name ends like any other bad
            // command line.
            EXPECT_EQ(e.usage(), kFitUsage);
        }
    }
}

TEST(FitCommand, ComponentsFilePerInput)
{
    // The index counts from 0 and the number in the name from 1: index 1 of 3 gives c-2.csv. A
    // single input keeps the name as it is. The number goes before the extension, and a dot in a
    // folder's name or at the start of the file's name does not begin one.
    EXPECT_EQ(outputFileFor("c.csv", 0, 1), "c.csv");
    EXPECT_EQ(outputFileFor("c.csv", 1, 3), "c-2.csv");
    EXPECT_EQ(outputFileFor("out/c", 0, 2), "out/c-1");
    EXPECT_EQ(outputFileFor("a.b/c", 0, 2), "a.b/c-1");
    EXPECT_EQ(outputFileFor(".c", 0, 2), ".c-1");
    EXPECT_EQ(suffixedFile("p.png", "-series"), "p-series.png");
    EXPECT_EQ(suffixedFile("a.b/p", "-series"), "a.b/p-series");
}

// The usage names each choice's words as the option takes them, from the fit's tables.
TEST(FitUsage, ListsTheWordsOfEveryChoice)
{
    // Takes its words by value because replace() changes them in place. A list of one word has no
    // comma and is returned unchanged.
    const auto listed = [](std::string words) { // "a, b, c" -> "a, b or c"
        const std::size_t last = words.rfind(", ");
        return last == std::string::npos ? words : words.replace(last, 2, " or ");
    };
    const std::string usage = kFitUsage;
    // Each entry is only the start of a line in the usage, with its column spacing, so the
    // explanations after it can be reworded freely. A word added to a choice's table but not to
    // the usage makes the search fail.
    const std::string lines[] = {
        "--model M       " + listed("auto, " + fit::choiceWords<fit::PeakModel>()) + " (default auto",
        "--background B  " + listed("auto, " + fit::choiceWords<fit::BackgroundKind>()) + " (default auto",
        "--weights W     " + listed(fit::choiceWords<fit::Weighting>()) + " (default none)",
        "--loss L        " + listed(fit::choiceWords<fit::Loss>()) + " (L1-like",
        "--constants C   " + std::string(fit::choiceWord(fit::ConstantsKind::Tool)) + " (k = ",
        "the default) or " + std::string(fit::choiceWord(fit::ConstantsKind::Codata)) + "\n",
    };
    for (const std::string& line : lines)
        EXPECT_NE(usage.find(line), std::string::npos) << line;
}

} // namespace
} // namespace tsc
