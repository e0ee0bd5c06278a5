// The series report's account of its peak count: the counts tried with their joint FOM
// and criterion, the refusals naming their file, in the table and in the JSON.

#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ReportFixture.h"
#include "fitio/SeriesReport.h"

namespace tsc::fitio {
namespace {

using fit::SeriesCountTrial;

// Checks the texts of seriesTable and seriesJson for a series of two files. The result is put
// together from the single-curve report fixture, used for both curves, with the counts tried and
// the chosen flag supplied by each test. A test first stores that result in a Fixture and then
// calls report(), which hands out pointers to the Fixture's own inputs and result.
fit::SeriesResult seriesOf(std::vector<SeriesCountTrial> tried, bool chosen)
{
    fit::SeriesResult r;
    for (const fit::PeakResult& p : testing::reportResult().peaks) {
        fit::SeriesPeak peak;
        peak.model = p.model;
        peak.Et = p.Et;
        // Relies on nu being set, as it is for both peaks of the fixture.
        peak.nu = *p.nu;
        peak.order = p.order;
        r.peaks.push_back(peak);
    }
    r.curves = {testing::reportResult(), testing::reportResult()};
    r.singles = r.curves;
    r.matches = {{0, 1}, {0, 1}};
    r.fom = 1.2345678;
    r.reducedChiSquare = 2.5e-3;
    r.freeParameters = 9;
    r.readings = 10;
    r.iterations = 40;
    r.seconds = 0.5;
    r.singleSeconds = 0.25;
    r.converged = true;
    r.peakCountChosen = chosen;
    r.countsTried = std::move(tried);
    // Differs from the two peaks fitted, so a report that mixed up the two numbers would fail. The
    // 0 is written as null in the JSON.
    r.commonCount = chosen ? 1 : 0;
    return r;
}

// The criterion value of a refused count.
constexpr double kInf = std::numeric_limits<double>::infinity();
// The text counts curves from 1, while the index stored beside it in a trial counts from 0: "curve
// 2" goes with 1. The reports replace that prefix with the file's name, b.txt.
const char* const kRefusal = "curve 2: peak 3's Tm, 512.5 K, is outside its readings, where it has charge";

struct Fixture {
    std::vector<fit::FitInput> inputs{testing::reportInput(), testing::reportInput()};
    fit::SeriesResult result;
    // The report points into this object, so the Fixture has to outlive it, and a result assigned
    // later is seen by the next call.
    SeriesReport report() const { return {{"a.txt", "b.txt"}, &inputs, &result, "A", nullptr}; }
};

TEST(SeriesReport, TellsEveryCountTriedWithItsJointFomAndCriterion)
{
    Fixture f;
    // Each trial gives the count, its joint FOM, its criterion value, the refusal text and the
    // index of the curve refused, with -1 for no particular curve.
    f.result = seriesOf({{1, 9.5, -120.5, "", -1}, {2, 1.2345678, -130.25, "", -1}, {3, 1.2, kInf, kRefusal, 1}},
                        true);
    const std::string table = seriesTable(f.report(), ".");
    // Compares only the part before the first shared peak. If that heading were absent, find would
    // give npos, the whole table would be compared and the check would fail.
    EXPECT_EQ(table.substr(0, table.find("\nshared peak 1")),
              "series of 2 files fitted together: 10 points, 2 peaks (chosen by joint BIC from 1 to 3: -120.5 -130.25 "
              "inf) with Et, ν and order shared, 9 free parameters\n"
              "joint FOM 1.23457 %, reduced χ² 0.0025 (scaled signal), 40 iterations, 0.5 s (the single fits 0.25 s), "
              "converged\n"
              "\ncounts tried (joint FOM and BIC over every file; the count most files chose alone: 1):\n"
              "  1 peak: FOM 9.5 %, BIC -120.5\n"
              "  2 peaks: FOM 1.23457 %, BIC -130.25 (fitted)\n"
              "  3 peaks: FOM 1.2 %, refused: b.txt: peak 3's Tm, 512.5 K, is outside its readings, where it has charge\n");
    const std::string json = seriesJson(f.report());
    // The refused count's infinity is null here, though the table's heading writes it as inf.
    EXPECT_NE(json.find("\"peakCountChosen\":true,\"criterion\":\"BIC\",\"criterionCounts\":[1,2,3],"
                        "\"criterionValues\":[-120.5,-130.25,null],\"criterionFoms\":[9.5,1.2345678,1.2],"
                        "\"criterionRefusals\":[null,null,\"b.txt: peak 3's Tm, 512.5 K, is outside its readings, "
                        "where it has charge\"],\"commonCount\":1,\"peaks\":["),
              std::string::npos)
        << json;
}

TEST(SeriesReport, SaysWhenTheCountWasGivenOrNoCountWasPlausible)
{
    Fixture f;
    f.result = seriesOf({}, false);
    // rfind from position 0 can match only at the start, so this tests the beginning of the table.
    EXPECT_EQ(seriesTable(f.report(), ".").rfind("series of 2 files fitted together: 10 points, 2 peaks (as given) with", 0), 0u);
    const std::string json = seriesJson(f.report());
    EXPECT_NE(json.find("\"peakCountChosen\":false,\"criterion\":null,\"criterionCounts\":[],\"criterionValues\":[],"
                        "\"criterionFoms\":[],\"criterionRefusals\":[],\"commonCount\":null,"),
              std::string::npos)
        << json;
    EXPECT_EQ(seriesTable(f.report(), ".").find("counts tried"), std::string::npos);

    // Both counts are refused, yet two peaks were still fitted. The first refusal has index -1 and
    // must appear without a file name.
    f.result = seriesOf({{1, 9.5, kInf, "peak 1's ν is on a bound of its window", -1}, {2, 1.2345678, kInf, kRefusal, 1}},
                        true);
    const std::string table = seriesTable(f.report(), ",");
    EXPECT_EQ(table.rfind("series of 2 files fitted together: 10 points, 2 peaks (the count most files chose; every "
                          "count from 1 to 2 refused) with",
                          0),
              0u)
        << table;
    // The comma applies to numbers the table formats, such as 9,5; the refusal is ready-made text
    // and keeps its 512.5. The fitted count is marked even though it was refused.
    EXPECT_NE(table.find("  1 peak: FOM 9,5 %, refused: peak 1's ν is on a bound of its window\n"
                         "  2 peaks: FOM 1,23457 %, refused: b.txt: peak 3's Tm, 512.5 K, is outside its readings, "
                         "where it has charge (fitted)\n"),
              std::string::npos)
        << table;
}

} // namespace
} // namespace tsc::fitio
