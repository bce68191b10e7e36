// quorvex-report end to end on the field's configurations: real logs of
// lingeling to painless (tests/fixtures/report/field, copied from the field
// campaign with their measured exit statuses), each folder a campaign read
// with a 3 s limit. Every run's solver, status, reason, times, memory and
// counts, and every status against the exit status measured outside the run.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "run_report.hpp"

namespace {

// Root of both the campaign folders and exit-statuses.tsv, so the two tests read the same fixture
// tree.
const std::string field = std::string(REPORT_FIXTURES_DIR) + "/field";

// One campaign and the rows it must give. The second test takes no expectation from runs: it walks
// the same folders but checks the statuses against exit-statuses.tsv alone.
struct Case {
    // Used three ways: as the path below field that is read, as the output folder's name inside
    // the TempDir, and as the first half of the "folder/instance" key into the exit statuses. It
    // has to match the directory on disk and the table's first column letter for letter.
    const char* folder;
    // instance,solver,status,time_s,wall_s,memory_mb,conflicts,decisions,propagations,reason
    std::vector<std::string> runs;
};

// An empty cell is a value the report leaves blank, which differs from 0: clasp's malformed run
// has no conflicts cell, the same run in clasp-stats has 0. Rows stand in the order runs.csv gives
// them, names compared as text, hence php-10 before php-8. An answer does not guarantee SAT or
// UNSAT: php-9 of glucose-syrup-t4-stdbuf-oL took 9.06676 s of CPU time and is a TIMEOUT, though
// its wall time of 2.81822 s is below 3. A row called malformed is not bound to be an ERROR
// either: painless gives SAT there.
const std::vector<Case> cases = {
        {"cadical-2.2.0",
         {
             "malformed,cadical 2.2.0,ERROR,,,,,,,parse error",
             "php-10,cadical 2.2.0,TIMEOUT,1.88,3,12.77,263328,305026,3889622,stopped by signal 15 at the 3 s limit",
             "php-8,cadical 2.2.0,UNSAT,0.27,0.73,5.31,50779,57818,595703,",
             "rand3-n250-s1,cadical 2.2.0,SAT,0.62,1.25,7.93,45020,64845,1915137,",
         }},
        {"cadical-2.2.0-v",
         {
             "malformed,cadical 2.2.0,ERROR,,,,,,,parse error",
             "php-10,cadical 2.2.0,TIMEOUT,1.48,3.01,10.57,208387,241899,3091684,stopped by signal 15 at the 3 s limit",
             "rand3-n150-s2,cadical 2.2.0,UNSAT,0.03,0.07,5.07,3833,4578,115504,",
             "rand3-n200-s1,cadical 2.2.0,SAT,0.02,0.06,4.86,2921,3345,104825,",
         }},
        {"clasp",
         {
             "empty,clasp 3.3.5,SAT,0,0,,,,,",
             "malformed,clasp 3.3.5,ERROR,0,0,,,,,parse error",
             "php-10,clasp 3.3.5,TIMEOUT,2.998,2.999,,,,,at the 3 s limit",
             "php-9,clasp 3.3.5,UNSAT,1.513,1.513,,,,,",
             "rand3-n250-s1,clasp 3.3.5,SAT,0.084,0.084,,,,,",
         }},
        {"clasp-stats",
         {
             "empty,clasp 3.3.5,SAT,0,0,,0,0,,",
             "malformed,clasp 3.3.5,ERROR,0,0,,0,0,,parse error",
             "php-10,clasp 3.3.5,TIMEOUT,2.999,2.999,,545253,564553,,at the 3 s limit",
             "php-9,clasp 3.3.5,UNSAT,1.524,1.524,,303633,315428,,",
             "rand3-n250-s1,clasp 3.3.5,SAT,0.083,0.084,,14457,16846,,",
         }},
        {"gimsatul-t4",
         {
             "malformed,gimsatul 1.1.3,ERROR,,,,,,,parse error",
             "php-10,gimsatul 1.1.3,TIMEOUT,2.4,3.01,20.97,132870,225049,1975572,stopped by signal 15 at the 3 s limit",
             "php-9,gimsatul 1.1.3,UNSAT,1.28,1.92,13.75,77269,126016,1022861,",
             "rand3-n250-s1,gimsatul 1.1.3,SAT,0.83,0.75,8.79,51750,67326,2226713,",
         }},
        {"glucose-syrup-t4",
         {
             "empty,,UNKNOWN,,,,,,,empty log",
             "malformed,glucose-syrup 4.2.1,ERROR,,,,,,,parse error",
             "php-10,,UNKNOWN,,,,,,,empty log",
             "php-7,glucose-syrup 4.2.1,UNSAT,0.108618,0.254199,300.66,15900,18648,126104,",
             "rand3-n225-s1,glucose-syrup 4.2.1,SAT,0.851555,0.956721,300.97,70137,82332,2737619,",
         }},
        {"glucose-syrup-t4-stdbuf-oL",
         {
             "empty,glucose-syrup 4.2.1,UNKNOWN,0.003783,0.013781,108.61,0,1,0,ended without an answer at 0.0137811 s",
             "malformed,glucose-syrup 4.2.1,ERROR,,,,,,,parse error",
             "php-10,glucose-syrup 4.2.1,TIMEOUT,,,,,,,ended without an answer at the 3 s limit",
             "php-7,glucose-syrup 4.2.1,UNSAT,0.076821,0.048027,300.68,14376,16948,114176,",
             "php-9,glucose-syrup 4.2.1,TIMEOUT,9.06676,2.81822,301.46,435365,513834,4427630,over the 3 s limit",
             "rand3-n200-s3,glucose-syrup 4.2.1,SAT,0.820218,0.291399,300.92,65849,77528,2316663,",
         }},
        {"kissat-4.0.4",
         {
             "malformed,kissat 4.0.4,ERROR,,,,,,,parse error",
             "php-9,kissat 4.0.4,UNSAT,0.23,,4.300781,27359,40873,688689,",
             "rand3-n225-s1,kissat 4.0.4,SAT,0.29,,5.425781,24566,45707,1060510,",
             "rand3-n250-s2,kissat 4.0.4,TIMEOUT,1.71,,8.605469,117892,192288,5182013,stopped by signal 15 at the 3 s limit (only 1.71 s of CPU time stated)",
         }},
        {"kissat-4.0.4-v",
         {
             "malformed,kissat 4.0.4,ERROR,,,,,,,parse error",
             "php-10,kissat 4.0.4,TIMEOUT,0.93,,7.078125,94856,129661,2266885,stopped by signal 15 at the 3 s limit (only 0.93 s of CPU time stated)",
             "php-8,kissat 4.0.4,UNSAT,0.06,,3.363281,10737,16012,282582,",
             "rand3-n200-s3,kissat 4.0.4,SAT,0.14,,4.449219,13187,22229,534122,",
         }},
        {"lingeling",
         {
             "malformed,lingeling 1.0.0,ERROR,,,,,,,parse error",
             "rand3-n150-s1,lingeling 1.0.0,UNSAT,0,,0.6,2226,2545,144149,",
             "rand3-n250-s1,lingeling 1.0.0,SAT,0.9,,2.7,54582,80122,2384542,",
             "rand3-n250-s4,lingeling 1.0.0,TIMEOUT,2.3,,4.2,113410,174618,4720547,stopped by signal 15 at the 3 s limit (only 2.3 s of CPU time stated)",
         }},
        {"lingeling-v",
         {
             "malformed,lingeling 1.0.0,ERROR,,,,,,,parse error",
             "rand3-n150-s1,lingeling 1.0.0,UNSAT,0,,0.6,2226,2545,144149,",
             "rand3-n250-s1,lingeling 1.0.0,SAT,1,,2.7,54582,80122,2384542,",
             "rand3-n250-s2,lingeling 1.0.0,TIMEOUT,1.7,,3.8,91237,106001,3806412,stopped by signal 15 at the 3 s limit (only 1.7 s of CPU time stated)",
         }},
        {"maple-lcm",
         {
             "malformed,Maple_LCM,ERROR,,,,,,,parse error",
             "php-10,,UNKNOWN,,,,,,,empty log",
             "php-8,Maple_LCM,UNSAT,1.06267,,8,30869,35412,287830,",
             "rand3-n250-s1,Maple_LCM,SAT,1.1711,,9,44998,53990,1870136,",
         }},
        {"maple-lcm-timeout-sINT-k10",
         {
             "malformed,Maple_LCM,ERROR,,,,,,,parse error",
             "php-10,Maple_LCM,TIMEOUT,,,,,,,ended without an answer at the 3 s limit",
             "php-8,Maple_LCM,UNSAT,1.05461,,8,30869,35412,287830,",
             "php-9,Maple_LCM,TIMEOUT,5.44612,,15,151854,172072,1617712,over the 3 s limit",
             "rand3-n250-s1,Maple_LCM,SAT,1.15102,,9,44998,53990,1870136,",
         }},
        {"maplelcmdistchronobt-sc2018",
         {
             "malformed,MapleLCMDistChronoBT,ERROR,,,,,,,parse error",
             "php-10,,UNKNOWN,,,,,,,empty log",
             "rand3-n150-s2,MapleLCMDistChronoBT,UNSAT,1.073,,12,50945,67648,1290665,",
             "rand3-n250-s3,MapleLCMDistChronoBT,SAT,0.036609,,9,4456,12177,174919,",
         }},
        {"painless-t4",
         {
             "malformed,painless,SAT,0.0517,0.240314,60.691406,0,2,4,",
             "php-10,painless,UNKNOWN,2.348076,,70.898438,,,,ended without an answer at 2.34808 s",
             "php-8,painless,UNSAT,0.696039,0.978318,65.390625,71272,88354,1016547,",
             "php-9,painless,UNKNOWN,2.52384,,71.09375,,,,ended without an answer at 2.52384 s",
             "rand3-n250-s1,painless,SAT,0.248628,0.71537,62.570312,6694,9665,317248,",
         }},
        {"plingeling-t4",
         {
             "malformed,plingeling 1.0.0,ERROR,,,,,,,parse error",
             "rand3-n150-s2,plingeling 1.0.0,UNSAT,0,0.1,3.5,2145,2513,2888300,",
             "rand3-n225-s1,plingeling 1.0.0,SAT,0.9,1.3,10.8,62264,87815,27560010,",
             "rand3-n250-s4,plingeling 1.0.0,TIMEOUT,2.1,3,18.7,122205,172940,53161730,at the 3 s limit",
         }},
        {"sat4j",
         {
             "tmp,sat4j 2.3.4.v20130419,SAT,,0.157,,11,144,2561,",
         }},
        {"treengeling-t4",
         {
             "malformed,treengeling 1.0.0,ERROR,,,,,,,parse error",
             "rand3-n150-s2,treengeling 1.0.0,UNSAT,0.03,0.15,1,1619,1849,116758,",
             "rand3-n225-s1,treengeling 1.0.0,SAT,0.86,0.92,6,56133,94912,2632931,",
             "rand3-n250-s2,treengeling 1.0.0,TIMEOUT,2.31,3.02,10,144803,187322,6617286,at the 3 s limit",
         }},
};

// Each case's runs.csv, the columns the formats fill, in walk order.
std::vector<std::map<std::string, std::string>> readCampaign(const std::string& folder, const TempDir& dir) {
    // The limit of 3 here is the one that the expected reasons ("at the 3 s limit") and the second
    // test's lateness check are written for; changing it means changing all of them. Each folder
    // gets its own output directory, so campaigns read into one TempDir do not overwrite each
    // other.
    const RunResult outcome = runReport({"-q", "-t", "3", "-o", dir / folder, field + "/" + folder});
    // EXPECT and not ASSERT, since a fatal assertion needs a function returning void. After a
    // failure the rows are still read, and standard error is printed with the message. Runs that
    // ended in ERROR or TIMEOUT do not make the report itself fail: its status stays 0.
    EXPECT_EQ(outcome.status, 0) << folder << "\n" << outcome.err;
    EXPECT_EQ(outcome.out, "") << folder;
    // The / binds before the +, so this is the campaign's output folder followed by the file name.
    return runsRows(dir / folder + "/runs.csv");
}

// Joins the ten compared columns of one row into the form used in Case::runs, so that a mismatch
// prints as one readable line. Columns outside the list, such as log or family, are not compared.
std::string cellsOf(const std::map<std::string, std::string>& row) {
    std::string cells;
    for (const char* column : {"instance", "solver", "status", "time_s", "wall_s", "memory_mb", "conflicts", "decisions",
                               "propagations", "reason"}) {
        // Tells the first column from the later ones by the text gathered so far, which relies on
        // instance coming first and not being empty. Later empty cells keep their comma: a solved
        // run with no reason ends in one, as in "57818,595703,".
        if (!cells.empty()) cells += ',';
        // at() throws when runs.csv lacks the column, so a renamed column stops the test instead
        // of comparing as an empty cell.
        cells += row.at(column);
    }
    return cells;
}

}  // namespace

TEST(ReportFieldFormats, EveryConfigurationReadAsItsLogsState) {
    TempDir dir;
    for (const Case& c : cases) {
        std::vector<std::string> got;
        for (const auto& row : readCampaign(c.folder, dir)) got.push_back(cellsOf(row));
        // Whole vectors are compared: a missing run, an extra one or a changed order fails as much
        // as a wrong cell. It does not stop the loop, so one test run shows every campaign that
        // differs.
        EXPECT_EQ(got, c.runs) << c.folder;
    }
}

// exit-statuses.tsv: 10 → SAT and 20 → UNSAT (clasp's 30: SAT, the search
// space exhausted) unless over the 3 s limit, then TIMEOUT; 124 and 137 →
// TIMEOUT, or UNKNOWN "empty log" when the log is empty; 1, 3 and clasp's 65
// on the malformed formula → ERROR. 136 (glucose-syrup's SIGFPE, which bash
// reported to the harness, not to the log) and SAT4J's log (no status
// measured) leave nothing to compare.
TEST(ReportFieldFormats, StatusesAgreeWithTheMeasuredExitStatuses) {
    // Stopped by timeout without a word (no signal line), the log stating only
    // a CPU time under 90 % of the limit: the rules take the log's end as a
    // stop before it (the wall time, not stated, reached 3 s).
    const std::set<std::string> cpuTimeOnly = {"painless-t4/php-10", "painless-t4/php-9"};
    // Keyed "folder/instance", for example "clasp/php-9". The values stay text, because "-" is
    // among those tested for below.
    std::map<std::string, std::string> exitStatus;
    // Opening is not checked here: a table that cannot be read leaves the map empty, and the
    // ASSERT on the first run then fails.
    std::ifstream table(field + "/exit-statuses.tsv");
    std::string line;
    std::getline(table, line);  // its header
    while (std::getline(table, line)) {
        std::istringstream cells(line);
        std::string folder, instance, status;
        std::getline(cells, folder, '\t');
        std::getline(cells, instance, '\t');
        // Reads up to the next tab or the line's end, so columns after the third would be ignored.
        std::getline(cells, status, '\t');
        exitStatus[folder + "/" + instance] = status;
    }
    // The campaigns are read again into a fresh directory, so this test does not depend on the
    // other having run.
    TempDir dir;
    int compared = 0;
    for (const Case& c : cases) {
        for (const auto& row : readCampaign(c.folder, dir)) {
            const std::string run = std::string(c.folder) + "/" + row.at("instance");
            // Comes before the skip below, so even a run that is not compared needs its line in
            // the table. It also ensures that the [] lookup that follows finds an entry and does
            // not add an empty one.
            ASSERT_TRUE(exitStatus.count(run)) << run;
            const std::string& measured = exitStatus[run];
            const std::string& status = row.at("status");
            // The emptiness test must come first, as std::stod throws on an empty string. Only
            // time_s counts, and strictly above 3: maple-lcm-timeout-sINT-k10/php-9 at 5.44612 s
            // is late, so an exit status of 20 there must be read as TIMEOUT and not UNSAT.
            const bool late = !row.at("time_s").empty() && std::stod(row.at("time_s")) > 3;
            if (measured == "136" || measured == "-") continue;
            ++compared;
            // Must precede the branches on the exit status: the one for 124 and 137 accepts
            // UNKNOWN only with the reason "empty log", which these two runs do not have.
            if (cpuTimeOnly.count(run)) {
                EXPECT_EQ(status, "UNKNOWN") << run;
                const std::string& reason = row.at("reason");
                // Only the beginning is compared, since the time that ends the reason differs
                // between the runs (2.34808 s and 2.52384 s).
                EXPECT_TRUE(reason.starts_with("ended without an answer at "))
                    << run << ": " << reason;
            } else if (measured == "10" || measured == "30")
                EXPECT_EQ(status, late ? "TIMEOUT" : "SAT") << run;
            else if (measured == "20")
                EXPECT_EQ(status, late ? "TIMEOUT" : "UNSAT") << run;
            else if (measured == "124" || measured == "137")
                EXPECT_TRUE(status == "TIMEOUT" || (status == "UNKNOWN" && row.at("reason") == "empty log"))
                    << run << ": " << status << " " << row.at("reason");
            else {
                // Every exit status not named above lands here, so an unexpected one on a real
                // formula fails instead of passing as an ERROR.
                EXPECT_EQ(row.at("instance"), "malformed") << run;
                EXPECT_EQ(status, "ERROR") << run;
            }
        }
    }
    // The cases list 76 runs and three are skipped for "136" or "-". The fixed count catches a
    // table in which more statuses became skippable, which would otherwise pass unseen; adding a
    // run to cases means raising it, unless that run is skipped too.
    EXPECT_EQ(compared, 73);
}
