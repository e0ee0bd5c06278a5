// The list file of a series: its columns in any order and delimiter, names beside the
// list, and every bad line named by list and line.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "fitio/CurveImport.h"
#include "fitio/SeriesList.h"

namespace tsc::fitio {
namespace {

// Runs readSeriesList on real files. Each test gets its own temporary folder with a few small
// curve files, writes a list into it, and compares either the files, betas, tstops and lines read
// or the full text of the ImportError. The folder's path is part of the expected names and
// messages, so they are put together from dir_ at run time.
class SeriesListFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer
        // to a literal.
        char name[] = "/tmp/tsc-list-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir_ = name;
        // The curves must exist because readSeriesList refuses a list that names a missing file.
        // "c d.txt" tries a space within a name, and "-" a name that needs care when taken as a
        // path.
        for (const char* curve : {"a.txt", "b.txt", "c d.txt", "-"})
            write(curve, "300 1\n");
    }
    // The quotes keep the path one word for the shell.
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

    // Replaces a file of the same name, so one test can write list.csv once per case. The stream
    // is a temporary that closes at the end of its statement, so the text is on disk before the
    // path is returned.
    std::string write(const std::string& name, const std::string& text) const
    {
        const std::string path = dir_ + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    std::string dir_;
};

TEST_F(SeriesListFile, ReadsTheColumnsInAnyOrderAndDelimiter)
{
    // The header sets both the order of the columns and the delimiter. Case, a unit in brackets,
    // spaces around fields, blank lines, # lines, CRLF and a leading byte order mark make no
    // difference. With semicolons or tabs a comma can be the decimal mark, so 2,5 reads as 2.5. A
    // file listed twice stays twice. The byte order mark is a literal of its own because the f of
    // "file" would otherwise be read as part of the last hex escape.
    const struct {
        const char* text;
        std::vector<std::string> files; // beside the list
        // Stays empty when the list has no such column.
        std::vector<double> betas, tstops;
    } cases[] = {
        {"file,beta\na.txt,1\nb.txt,2.5\n", {"a.txt", "b.txt"}, {1, 2.5}, {}},
        {"# two runs\n\nTstop (K),FILE\r\n  420 , a.txt \r\n# done\n450,b.txt\n", {"a.txt", "b.txt"}, {}, {420, 450}},
        {"\xef\xbb\xbf" "file;beta (K/min);tstop\na.txt;2,5;300\nc d.txt;4;310.5\n", {"a.txt", "c d.txt"}, {2.5, 4}, {300, 310.5}},
        {"file\tbeta\na.txt\t1,5\n", {"a.txt"}, {1.5}, {}},
        {"file\na.txt\na.txt\n", {"a.txt", "a.txt"}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const SeriesList list = readSeriesList(write("list.csv", c.text));
        std::vector<std::string> files;
        for (const std::string& f : c.files)
            files.push_back(dir_ + "/" + f);
        EXPECT_EQ(list.files, files);
        EXPECT_EQ(list.betas, c.betas);
        EXPECT_EQ(list.tstops, c.tstops);
    }
}

TEST_F(SeriesListFile, NamesAreTakenFromTheListsFolder)
{
    write("list.csv", "file\na.txt\n" + dir_ + "/b.txt\n-\n");
    // The working directory belongs to the whole process, so it is put back before the checks. It
    // is changed to let a list be opened by its bare name.
    const std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    const SeriesList list = readSeriesList("list.csv");
    const SeriesList nested = readSeriesList(dir_ + "/list.csv");
    std::filesystem::current_path(here);
    // A list opened without a folder leaves its names as they are, except that "-" becomes "./-"
    // and so stays a path. An absolute name is kept in both readings.
    EXPECT_EQ(list.files, (std::vector<std::string>{"a.txt", dir_ + "/b.txt", "./-"}));
    EXPECT_EQ(nested.files, (std::vector<std::string>{dir_ + "/a.txt", dir_ + "/b.txt", dir_ + "/-"}));
    EXPECT_EQ(list.lines, (std::vector<std::size_t>{2, 3, 4}));
}

TEST_F(SeriesListFile, EveryBadLineNamesListAndLine)
{
    const struct {
        // A std::string, since one case holds a NUL byte at which a plain C string would end; its
        // length of 12 is given explicitly for the same reason.
        std::string text;
        // Messages about the list as a whole start with a space instead of a line number. A
        // decimal comma in a comma list shows up as a field count: "a.txt,2,5" has three fields
        // where two are expected.
        const char* message; // after "LIST:"
    } cases[] = {
        {"file,beta\na.txt,1\nb.txt,1,2\n", "3: expected 2 fields (file,beta), found 3"},
        {"file;tstop\na.txt\n", "2: expected 2 fields (file;tstop), found 1"},
        {"file,beta\na.txt,fast\n", "2: beta takes a number above 0, not 'fast'"},
        {"file,beta\na.txt,0\n", "2: beta takes a number above 0, not '0'"},
        {"file,beta\na.txt,\n", "2: beta takes a number above 0, not ''"},
        {"file,beta\na.txt,2,5\n", "2: expected 2 fields (file,beta), found 3"},
        {"file,tstop\na.txt,-3\n", "2: tstop takes a temperature above 0 K, not '-3'"},
        {"file,tstop\na.txt,inf\n", "2: tstop takes a temperature above 0 K, not 'inf'"},
        {"file,beta\n,1\n", "2: no file name"},
        {"a.txt,1\n", "1: the first line names the columns file, beta and tstop (such as file,beta), not 'a.txt'"},
        {"beta,tstop\n1,300\n", "1: the first line names no file column: name the columns, such as file,beta"},
        {"file,beta,file\n", "1: the column file is named twice"},
        {"tstop (C),file\n", "1: the first line names the columns file, beta and tstop (such as file,beta), not 'tstop (C)'"},
        {"# nothing\n\n", " names no column and no file"},
        {"file,beta\n", " names no file"},
        {std::string("file\na.txt\0\n", 12), "2: a NUL byte: not a text file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string path = write("list.csv", c.text);
        try {
            readSeriesList(path);
            // Reached only if nothing was thrown; without it a list accepted by mistake would pass
            // the test.
            ADD_FAILURE() << "no ImportError";
        } catch (const ImportError& e) {
            EXPECT_EQ(e.what(), path + ":" + c.message);
        }
    }
}

TEST_F(SeriesListFile, AMissingFileIsNamedWithItsLine)
{
    const std::string path = write("list.csv", "file,beta\na.txt,1\nnone.txt,2\n");
    try {
        readSeriesList(path);
        ADD_FAILURE() << "no ImportError";
    } catch (const ImportError& e) {
        EXPECT_EQ(e.what(), path + ":3: " + dir_ + "/none.txt: No such file or directory");
    }
    try {
        // When the list itself cannot be opened there is no line to name, so the message has only
        // its path.
        readSeriesList(dir_ + "/absent.csv");
        ADD_FAILURE() << "no ImportError";
    } catch (const ImportError& e) {
        EXPECT_EQ(e.what(), dir_ + "/absent.csv: cannot open: No such file or directory");
    }
}

} // namespace
} // namespace tsc::fitio
