// quorvex-report end to end: the real binary on small campaigns made in a
// scratch folder; whole tables, standard output and error, and exit status.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "csv.hpp"
#include "folder.hpp"
#include "options.hpp"
#include "output.hpp"
#include "real_logs.hpp"
#include "run_report.hpp"

namespace {

// Fifteen columns, so a row needs fourteen commas. A row with no reason ends in ",,,," after the
// log's name (reason, model, check and family all empty), and one with a reason ends in ",,,"
// after it. A new column changes the expected rows of the whole suite.
const std::string runsHeader =
    "campaign,instance,solver,status,time_s,wall_s,memory_mb,conflicts,decisions,propagations,log,reason,model,check,family\n";
// Fifteen columns again. In the rows expected below, solved is sat + unsat, and instances is
// solved + unknown + timeout + memout + error + missing. The minisat row of the first test reads 6
// = 2 + 0 + 0 + 0 + 1 + 3. Check a hand-written row against both sums before trusting it.
const std::string summaryHeader =
    "campaign,instances,solved,sat,unsat,unknown,timeout,memout,error,missing,par2_s,solved_time_s,unique,"
    "disagreements,wrong\n";
// Held as std::string so that the tests can append folder names with +, which does not join two
// character literals.
const std::string fixtures = REPORT_FIXTURES_DIR, solverLogs = SOLVER_LOGS_DIR;
// A log that states its time, where a test is not about untimed runs.
const std::string timedSat = "c Solver time: \x1b[38;5;106m0.5\x1b[0m s\ns SATISFIABLE\n";
// The second line of standard error for a usage error, after the message itself. UsageErrors
// appends it to the message of each of its cases.
const std::string tryHelp = "Try 'quorvex-report --help' for more information.\n";

// The run's temporary folder stands beside the output, as .NAME.quorvex-report.tmp-PID.
void expectNoTemporaryLeft(const std::string& output) {
    // The output must be given with its parent folder and without a trailing slash: with "out/"
    // filename() would be empty, and the prefix would match no temporary folder of the run.
    const std::filesystem::path path(output);
    // For an output named out the prefix becomes ".out.quorvex-report.". It stops before the
    // "tmp-PID" part, since the test does not know the process id of the run it started, and this
    // way a leftover of any process is caught.
    std::string prefix = ".";
    prefix += path.filename().string();
    prefix += ".quorvex-report.";
    // The parent folder is listed, not the output itself, because the temporary folder is a
    // sibling of the output.
    for (const std::string& name : listDirectory(path.parent_path().string()))
        EXPECT_FALSE(name.starts_with(prefix)) << name;
}

}  // namespace

// Seven campaigns are scored over the union of their instances: bad-header, php7, php12, sat50,
// rnd60-7 and rnd500-9. An instance without a log in one campaign is missing there, so a
// campaign's missing count is 6 less the number of logs copied for it. Adding a log of a new
// instance to one folder therefore changes the rows and warnings of them all.
TEST(ReportEndToEnd, ACampaignPerSolverInOneCall) {
    TempDir dir;
    // The log names are the same across folders on purpose of the comparison: result_php7.txt in
    // two campaigns is one instance, php7, solved twice. That is why the unique column is 0
    // throughout this test.
    copyFiles(fixtures + "/minisat", {"result_php7.txt", "result_sat50.txt", "result_bad-header.txt"}, dir / "minisat");
    copyFiles(fixtures + "/cadical", {"result_php7.txt", "result_php12.txt", "result_bad-header.txt"}, dir / "cadical");
    copyFiles(fixtures + "/picosat", {"result_sat50.txt", "result_bad-header.txt"}, dir / "picosat");
    copyFiles(fixtures + "/cryptominisat", {"result_php7.txt", "result_php12.txt"}, dir / "cryptominisat");
    // The rnd500-9 log is the empty one. It still counts as a log of its instance, so glucose has
    // 3 missing and not 4, and the run shows as UNKNOWN with the reason "empty log".
    copyFiles(solverLogs + "/glucose", {"result_rnd60-7.txt", "result_bad-header.txt", "result_rnd500-9.txt"},
             dir / "glucose");
    copyFiles(solverLogs + "/kissat", {"result_rnd60-7.txt", "result_php12.txt", "result_bad-header.txt"},
             dir / "kissat");
    // With the limit of 2 s in these two logs an unsolved instance costs 2 * 2 = 4 s. The campaign
    // solves one instance at 0 s and leaves five, one timed out and four missing, which gives 20.
    // The VBS leaves three unsolved: 3 * 4 + 0.031262 = 12.031262.
    copyFiles(fixtures + "/runlim-cadical", {"result_php12.txt", "result_sat50.txt"}, dir / "runlim-cadical");
    // The last folder is passed with a trailing slash, and its label must still come out as
    // "runlim-cadical", as the expected warnings and tables have it. The order of the folders here
    // is the order of the rows and of the warnings.
    const RunResult outcome =
        runReport({"-o", dir / "out", dir / "minisat", dir / "cadical", dir / "picosat", dir / "cryptominisat",
                         dir / "glucose", dir / "kissat", dir / "runlim-cadical/"});
    // Six instances in all; no campaign has a log of each.
    std::string missing;
    // Builds the expected warnings in command-line order. The counts are 6 less the logs copied
    // above: minisat has three logs, so 3, and picosat two, so 4. The picosat and glucose warnings
    // come right after that campaign's own missing line, which is why they are added inside the
    // loop.
    for (const auto& [label, count] : std::vector<std::pair<std::string, int>>{
             {"minisat", 3}, {"cadical", 3}, {"picosat", 4}, {"cryptominisat", 4}, {"glucose", 3}, {"kissat", 3},
             {"runlim-cadical", 4}}) {
        // The plural "instances" is fixed in this text and fits because the counts here are 3 or
        // 4. For a count of one the program writes "1 instance", as the disagreement test expects.
        missing += "quorvex-report: warning: campaign " + label + " has no log of " + std::to_string(count) +
                   " instances of the 6; they count as unsolved\n";
        // The solved sat50 run has no time, and one such run is enough to empty both time columns.
        // The picosat summary row therefore holds two empty cells after its missing count of 4.
        if (label == "picosat")
            missing += "quorvex-report: warning: campaign picosat: 1 solved run states no time; its PAR-2 and time "
                       "solved are left empty\n";
        if (label == "glucose")
            missing += "quorvex-report: warning: campaign glucose: 1 run has an empty log, most likely output lost when "
                       "the run was killed; to keep it, run the solver under a wrapper such as runlim or runsolver, or "
                       "with line-buffered output (stdbuf -oL)\n";
    }
    // Compared as one string, so the order of the warnings and the absence of further lines are
    // checked along with the wording.
    EXPECT_EQ(outcome.err, missing);
    EXPECT_EQ(outcome.out, "");
    // Parse errors, timeouts, empty logs and missing instances are results of the campaign and
    // leave the exit status at 0. A log that cannot be opened gives 1, as a later test shows.
    EXPECT_EQ(outcome.status, 0);
    // Values as the logs' own lines state them; kissat's memory is bytes / 2^20, cryptominisat's kB / 2^10.
    EXPECT_EQ(readRunsCsv(dir / "out/runs.csv"),
              runsHeader +
                  "minisat,bad-header,minisat,ERROR,,,,,,,result_bad-header.txt,parse error,,,\n"
                  "minisat,php7,minisat,UNSAT,0.039592,,13,10495,13010,121703,result_php7.txt,,,,\n"
                  "minisat,sat50,minisat,SAT,0.002357,,13,45,67,708,result_sat50.txt,,,,\n"
                  "cadical,bad-header,cadical sc2021,ERROR,,,,,,,result_bad-header.txt,parse error,,,\n"
                  "cadical,php12,cadical sc2021,UNKNOWN,2,2,8.15,159456,183727,3322546,result_php12.txt,stopped by signal 15 at 2 s,,,\n"
                  "cadical,php7,cadical sc2021,UNSAT,0.06,0.06,3.99,6383,7803,88254,result_php7.txt,,,,\n"
                  "picosat,bad-header,,ERROR,,,,,,,result_bad-header.txt,parse error,,,\n"
                  "picosat,sat50,,SAT,,,,,,,result_sat50.txt,,,,\n"
                  "cryptominisat,php12,cryptominisat 5.11.4,UNKNOWN,,,,,,,result_php12.txt,ended without an answer,,,\n"
                  "cryptominisat,php7,cryptominisat 5.11.4,UNSAT,0.03,,6.128906,3106,3745,34000,result_php7.txt,,,,\n"
                  "glucose,bad-header,glucose 4.2.1,ERROR,,,,,,,result_bad-header.txt,parse error,,,\n"
                  "glucose,rnd500-9,,UNKNOWN,,,,,,,result_rnd500-9.txt,empty log,,,\n"
                  "glucose,rnd60-7,glucose 4.2.1,SAT,0.001262,,,68,85,1208,result_rnd60-7.txt,,,,\n"
                  "kissat,bad-header,kissat 4.0.4,ERROR,,,,,,,result_bad-header.txt,parse error,,,\n"
                  "kissat,php12,kissat 4.0.4,UNKNOWN,3,,9.804688,169691,263779,4518176,result_php12.txt,stopped by signal 15 at 3 s,,,\n"
                  "kissat,rnd60-7,kissat 4.0.4,SAT,0.01,,2.488281,0,0,428,result_rnd60-7.txt,,,,\n"
                  "runlim-cadical,php12,cadical sc2021,TIMEOUT,2.09,2.38,7.7,178557,205361,3638460,result_php12.txt,runlim: out of time,,,\n"
                  "runlim-cadical,sat50,cadical sc2021,SAT,0,0.21,3.68,16,23,275,result_sat50.txt,,,,\n");
    // Only runlim printed a limit (2 s): PAR-2 for its campaign and the VBS only.
    // VBS: php7 0.03 (cryptominisat), sat50 0 (runlim-cadical), rnd60-7 0.001262 (glucose), three unsolved.
    EXPECT_EQ(readSummaryCsv(dir / "out/summary.csv"), summaryHeader +
                                                     "minisat,6,2,1,1,0,0,0,1,3,,0.041949,0,0,0\n"
                                                     "cadical,6,1,0,1,1,0,0,1,3,,0.06,0,0,0\n"
                                                     "picosat,6,1,1,0,0,0,0,1,4,,,0,0,0\n"
                                                     "cryptominisat,6,1,0,1,1,0,0,0,4,,0.03,0,0,0\n"
                                                     "glucose,6,1,1,0,1,0,0,1,3,,0.001262,0,0,0\n"
                                                     "kissat,6,1,1,0,1,0,0,1,3,,0.01,0,0,0\n"
                                                     "runlim-cadical,6,1,1,0,0,1,0,0,4,20,0,0,0,0\n"
                                                     "VBS,6,3,2,1,1,1,0,1,0,12.031262,0.031262,0,0,0\n");
    // Asks for these three names and allows others, because the folder also holds further files,
    // such as ranking.csv, that this test does not pin down.
    const std::vector<std::string> files = listDirectory(dir / "out");
    for (const char* name : {"runs.csv", "summary.csv", "index.html"})
        EXPECT_NE(std::find(files.begin(), files.end(), name), files.end()) << name;
    // The three names above would be found even if the work folder had stayed behind, so its
    // removal needs a check of its own.
    expectNoTemporaryLeft(dir / "out");
}

// Every real log of the formats' table, a campaign per fixture folder: runs.csv
// holds the values the logs' own lines state.
TEST(ReportEndToEnd, RunsTableHoldsTheRealLogsValues) {
    TempDir dir;
    // Keeps the labels in the order of their first appearance in the table. The map below sorts
    // its keys, and taking the campaigns from it would put "C-sample" ahead of "R-minisat".
    std::vector<std::string> labels;
    // The inner map sorts a campaign's rows by log name, which is the order the report writes them
    // in, so the entries of realLogs may stand in any order within a folder.
    std::map<std::string, std::map<std::string, std::string>> rows;  // label, then log name
    for (const RealLog& log : realLogs) {
        const std::string path = log.path;
        // The paths of the sample campaign have no folder, so slash can be npos. The next line
        // then uses the name "sample", and slash + 1 further down wraps round to 0, which makes
        // substr return the whole path as the name.
        const std::size_t slash = path.find('/');
        const std::string folder = slash == std::string::npos ? "sample" : path.substr(0, slash);
        const std::string name = path.substr(slash + 1);
        // The root's letter goes in front, as in "R-minisat" or "S-glucose", so that folders of
        // the same name under two roots would stay two campaigns.
        const std::string label = std::string(log.root) + "-" + folder;
        // Has to come before rows[label] is used below, because operator[] creates the entry.
        // After that the label would look known and never reach the command line.
        if (rows.find(label) == rows.end()) labels.push_back(label);
        std::filesystem::create_directories(dir / label);
        // copy_file throws when the target exists, so a log entered twice in the table stops the
        // test here and does not silently replace the earlier row.
        std::filesystem::copy_file(realLogPath(log), dir / label + "/" + name);
        // The cells: eight values, the printed limit (not a column of runs.csv), the reason.
        const std::string cells = log.cells;
        // Each pass steps over one comma, so after eight passes limitAt is where the printed limit
        // begins. In "minisat,TIMEOUT,2.09,2.21,4.6,,,,2,runlim: out of time" the eight values end
        // with three empty ones, and limitAt points at the 2. An entry with too few commas would
        // make find return npos, and npos + 1 starts again from 0.
        std::size_t limitAt = 0;
        for (int field = 0; field < 8; ++field) limitAt = cells.find(',', limitAt) + 1;
        // One comma further, past the limit. The reason is the last cell and is taken to the end
        // of the string, so it may hold commas itself.
        const std::size_t reasonAt = cells.find(',', limitAt) + 1;
        // Drops the 7 characters of "result_" and the 4 of ".txt": result_php7.txt has 15
        // characters, and 15 - 11 = 4 of them, from position 7, give "php7". A log in the table
        // under another naming pattern would get a wrong instance name here.
        const std::string instance = name.substr(7, name.size() - 11);  // result_<instance>.txt
        // The part up to limitAt keeps its closing comma, so the log's name can follow directly
        // and the limit falls out. csvText gives the reason the quoting it would have in the file.
        // The last three commas are the empty model, check and family.
        rows[label][name] = label + "," + instance + "," + cells.substr(0, limitAt) + name + "," +
                            csvText(cells.substr(reasonAt)) + ",,,\n";
    }
    std::vector<std::string> arguments = {"-q", "-o", dir / "out"};
    std::string expected = runsHeader;
    // Arguments and expected rows grow in the same loop, so the campaigns on the command line and
    // in the expected table cannot get out of step.
    for (const std::string& label : labels) {
        arguments.push_back(dir / label);
        for (const auto& [name, row] : rows[label]) expected += row;
    }
    const RunResult outcome = runReport(arguments);
    // The folders hold different instances: only warnings of missing instances, untimed runs and empty logs.
    std::size_t from = 0;
    // Walks the lines of standard error: end is set in the condition, and from moves past the
    // newline after each line. The wording is matched by its start and its end, because the counts
    // and labels in the middle differ from campaign to campaign.
    for (std::size_t end; (end = outcome.err.find('\n', from)) != std::string::npos; from = end + 1) {
        const std::string line = outcome.err.substr(from, end - from);
        EXPECT_TRUE(line.starts_with("quorvex-report: warning: campaign ") &&
                    (line.ends_with("they count as unsolved") || line.ends_with("are left empty") ||
                     line.ends_with("with line-buffered output (stdbuf -oL)")))
            << line;
    }
    // The folders hold logs with parse errors, empty logs and logs cut in mid-line, and reading
    // them must not turn into a failure of the program.
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(readRunsCsv(dir / "out/runs.csv"), expected);
}

// The same campaign is read with one, three and sixteen threads, sixteen being more than its
// eleven logs. Both tables must be equal byte for byte, so the order in which logs finish must not
// show in the rows or in the sums.
TEST(ReportEndToEnd, SampleCampaignWithEveryThreadCount) {
    // The rows follow the log file names and not the instance names: the two simp_ logs come after
    // the result_ ones, so reduce_php7 stands below zendrel_php5. The label "campaign" is the base
    // name of the sample folder, since the call gives no other.
    const std::string expectedRuns =
        runsHeader +
        "campaign,bmc_array_k20,CBMC 5.x,SAT,1.044,,,,,,result_bmc_array_k20.txt,,,,\n"
        "campaign,bmc_hash_k40,,TIMEOUT,,,,,,,result_bmc_hash_k40.txt,solver: out of time,,,\n"
        "campaign,bmc_loop_k10,CBMC 5.x,UNSAT,0.214,,,,,,result_bmc_loop_k10.txt,,,,\n"
        "campaign,cadical_php7,cadical sc2021,UNSAT,0.04,0.04,3.9,6383,7803,88254,result_cadical_php7.txt,,,,\n"
        "campaign,cadical_rand100,cadical sc2021,SAT,0,0,3.66,186,227,4174,result_cadical_rand100.txt,,,,\n"
        "campaign,krelvo_queens8,krelvo,SAT,0.052,,,1260,1733,48210,result_krelvo_queens8.txt,,,,\n"
        "campaign,minisat_php6,minisat,UNSAT,0.002946,,12,1206,1491,12507,result_minisat_php6.txt,,,,\n"
        "campaign,minisat_rand60,minisat,SAT,0.002226,,13,59,83,1049,result_minisat_rand60.txt,,,,\n"
        "campaign,zendrel_php5,zendrel 2.1,UNSAT,0.31,,,3711,4020,90112,result_zendrel_php5.txt,,,,\n"
        "campaign,reduce_php7,reduce,UNKNOWN,,,,,,,simp_reduce_php7.txt,the solver answered UNKNOWN,,,\n"
        "campaign,reduce_rand100,reduce,UNKNOWN,,,,,,,simp_reduce_rand100.txt,no answer,,,\n";
    // 1.044 + 0.214 + 0.04 + 0 + 0.052 + 0.002946 + 0.002226 + 0.31
    const std::string expectedSummary =
        summaryHeader + "campaign,11,8,4,4,2,1,0,0,0,,1.665172,8,0,0\nVBS,11,8,4,4,2,1,0,0,0,,1.665172,8,0,0\n";
    // A fresh scratch folder for each thread count keeps one round's report from being there when
    // the next one writes. In the summary, PAR-2 is empty because no limit is known, and all 8
    // solved instances are unique because there is no second campaign.
    for (const char* jobs : {"1", "3", "16"}) {
        TempDir dir;
        const RunResult outcome = runReport({"-q", "-j", jobs, "-o", dir / "out", SAMPLE_CAMPAIGN_DIR});
        EXPECT_EQ(outcome.err, "") << jobs;
        EXPECT_EQ(outcome.status, 0) << jobs;
        EXPECT_EQ(readRunsCsv(dir / "out/runs.csv"), expectedRuns) << jobs;
        EXPECT_EQ(readSummaryCsv(dir / "out/summary.csv"), expectedSummary) << jobs;
    }
}

// The two campaigns contradict each other on x, and y has a log in A alone. The report names the
// contradiction but does not decide who is right.
TEST(ReportEndToEnd, ADisagreementIsCountedAndNamed) {
    TempDir dir;
    std::filesystem::create_directories(dir / "one");
    std::filesystem::create_directories(dir / "two");
    writeFile(dir / "one/result_x.txt", "s SATISFIABLE\n");
    writeFile(dir / "one/result_y.txt", "s SATISFIABLE\n");
    writeFile(dir / "two/result_x.txt", "s UNSATISFIABLE\n");
    // The / binds tighter than the +, so the label is put in front of the finished path: "A=" and
    // then the folder.
    const RunResult outcome = runReport({"-o", dir / "out", "A=" + dir / "one", "B=" + dir / "two"});
    // The order is fixed: the warnings of each campaign, then those of the VBS, then the
    // disagreements. B has no log of y, which gives the singular "1 instance of the 2".
    EXPECT_EQ(outcome.err,
              "quorvex-report: warning: campaign A: 2 solved runs state no time; its PAR-2 and time solved are left "
              "empty\n"
              "quorvex-report: warning: campaign B has no log of 1 instance of the 2; they count as unsolved\n"
              "quorvex-report: warning: campaign B: 1 solved run states no time; its PAR-2 and time solved are left "
              "empty\n"
              "quorvex-report: warning: VBS: 2 instances are solved only by runs that state no time; its PAR-2 and "
              "time solved are left empty\n"
              "quorvex-report: disagreement on x: SAT by A, UNSAT by B\n");
    // A disagreement is reported and counted, yet the tables are complete, so the status stays 0.
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(readRunsCsv(dir / "out/runs.csv"), runsHeader +
                                                  "A,x,,SAT,,,,,,,result_x.txt,,,,\n"
                                                  "A,y,,SAT,,,,,,,result_y.txt,,,,\n"
                                                  "B,x,,UNSAT,,,,,,,result_x.txt,,,,\n");
    // The disagreement on x is counted once in both campaigns and once in the VBS. A's unique
    // instance is y; x has an answer from both and is unique to neither. The VBS takes x as SAT
    // here, hence 2 sat and 0 unsat, and wrong stays 0 because a disagreement alone does not show
    // which answer is false.
    EXPECT_EQ(readSummaryCsv(dir / "out/summary.csv"), summaryHeader +
                                                     "A,2,2,2,0,0,0,0,0,0,,,1,1,0\n"
                                                     "B,2,1,0,1,0,0,0,0,1,,,0,1,0\n"
                                                     "VBS,2,2,2,0,0,0,0,0,0,,,1,1,0\n");
}

// One log that cannot be opened must not cost the rest: both tables are still written, with a row
// for the lost log, and the exit status tells a calling script that something was left out.
TEST(ReportEndToEnd, AnUnreadableLogIsAnErrorRowAndExitStatusOne) {
    TempDir dir;
    std::filesystem::create_directories(dir / "c");
    writeFile(dir / "c/result_ok.txt", "s SATISFIABLE\n");
    // A link to nowhere fails to open for any user. Taking away the read permission would not do,
    // since root can read such a file all the same.
    std::filesystem::create_symlink(dir / "nowhere", dir / "c/result_gone.txt");
    // The limit is given, and PAR-2 is still empty in the summary: the solved run states no time,
    // so there is nothing to add up for it.
    const RunResult outcome = runReport({"-t", "10", "-o", dir / "out", dir / "c"});
    // The failed log is named first, then come the warnings, and the count of unread logs closes
    // the output.
    EXPECT_EQ(outcome.err, "quorvex-report: cannot read " + dir / "c/result_gone.txt" +
                               ": No such file or directory\n"
                               "quorvex-report: warning: campaign c: 1 solved run states no time; its PAR-2 and time "
                               "solved are left empty\n"
                               "quorvex-report: warning: VBS: 1 instance is solved only by runs that state no time; its "
                               "PAR-2 and time solved are left empty\n"
                               "quorvex-report: 1 log could not be read\n");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(readRunsCsv(dir / "out/runs.csv"),
              runsHeader +
                  "c,gone,,ERROR,,,,,,,result_gone.txt,cannot open: No such file or directory,,,\n"
                  "c,ok,,SAT,,,,,,,result_ok.txt,,,,\n");
    // The unreadable log counts as an error and not as a missing one: its instance, gone, is known
    // from the file name, which gives 2 instances, 1 solved and 1 error.
    EXPECT_EQ(readSummaryCsv(dir / "out/summary.csv"),
              summaryHeader + "c,2,1,1,0,0,0,0,1,0,,,1,0,0\nVBS,2,1,1,0,0,0,0,1,0,,,1,0,0\n");
}

// The same names pass through messages, tables and page. A byte that is not UTF-8 is written as
// \xFF in capitals, and in the tables a comma or quote calls for CSV quoting on top of that.
TEST(ReportEndToEnd, NamesWithCommasQuotesAndBytesThatAreNotUtf8) {
    TempDir dir;
    std::filesystem::create_directories(dir / "d");
    writeFile(dir / "d/result_a,b.txt", "s SATISFIABLE\n");
    writeFile(dir / "d/result_q\"t.txt", "s UNSATISFIABLE\n");
    // The hex escape ends at the dot, which is no hex digit. A letter from a to f right after it
    // would be read as part of the escape.
    writeFile(dir / "d/result_\xff.txt", "s UNKNOWN\n");
    // The one log here that states a time. The bad byte sits in the solver's name this time, which
    // the report takes from the log's text and not from a file name.
    writeFile(dir / "d/result_z.txt",
            "c kr\xffvo SAT solver\nc Solver time: \x1b[38;5;106m1.5\x1b[0m s\ns SATISFIABLE\n");
    const RunResult outcome = runReport({"-o", dir / "out", "x,\"y\"\xfe=" + dir / "d"});
    // Three runs are solved, and two of them, a,b and q"t, have no time. Messages escape the byte
    // in the label but leave its comma and quotes as they are, since quoting belongs to CSV.
    EXPECT_EQ(outcome.err,
              "quorvex-report: warning: campaign x,\"y\"\\xFE: 2 solved runs state no time; its PAR-2 and "
              "time solved are left empty\n"
              "quorvex-report: warning: VBS: 2 instances are solved only by runs that state no time; its PAR-2 and "
              "time solved are left empty\n");
    EXPECT_EQ(outcome.status, 0);
    // The label as a CSV cell: quotes around it because of the comma and the quotes inside, each
    // inner quote doubled, and the byte 0xFE as four plain characters.
    const std::string label = "\"x,\"\"y\"\"\\xFE\"";
    // The row of \xFF comes last, after z, so the logs are sorted by their raw bytes. Sorted by
    // the escaped text it would come first, because a backslash stands before the small letters.
    // Its cell has no quotes, as a backslash needs none in CSV.
    EXPECT_EQ(readRunsCsv(dir / "out/runs.csv"), runsHeader + label + ",\"a,b\",,SAT,,,,,,,\"result_a,b.txt\",,,,\n" + label +
                                                  ",\"q\"\"t\",,UNSAT,,,,,,,\"result_q\"\"t.txt\",,,,\n" + label +
                                                  ",z,kr\\xFFvo,SAT,1.5,,,,,,result_z.txt,,,,\n" + label +
                                                  ",\\xFF,,UNKNOWN,,,,,,,result_\\xFF.txt,the solver answered UNKNOWN,,,\n");
    // z has a time of 1.5 s, but the sum stays empty because two other solved runs have none: a
    // partial sum would look like a good time.
    EXPECT_EQ(readSummaryCsv(dir / "out/summary.csv"),
              summaryHeader + label + ",4,3,2,1,1,0,0,0,0,,,3,0,0\nVBS,4,3,2,1,1,0,0,0,0,,,3,0,0\n");
    // Every file of the report, the page and plots included.
    for (const std::string& name : listDirectory(dir / "out")) {
        // Read as raw bytes, so that a stray 0xFF or 0xFE in any file of the folder makes the
        // check below fail.
        const std::string text = readFile(dir / "out/" + name);
        EXPECT_TRUE(wellFormedUtf8(text)) << name;
    }
}

// A folder without logs is a campaign of zero instances and no error: no warning, status 0, and a
// runs.csv that holds its header alone.
TEST(ReportEndToEnd, AnEmptyCampaign) {
    TempDir dir;
    std::filesystem::create_directories(dir / "empty");
    const RunResult outcome = runReport({"-t", "5", "-o", dir / "out", dir / "empty"});
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(readRunsCsv(dir / "out/runs.csv"), runsHeader);
    // With no solved run lacking a time and the limit given, the time columns are sums over
    // nothing and read 0. An empty cell would mean that the value is unknown.
    EXPECT_EQ(readSummaryCsv(dir / "out/summary.csv"),
              summaryHeader + "empty,0,0,0,0,0,0,0,0,0,0,0,0,0,0\nVBS,0,0,0,0,0,0,0,0,0,0,0,0,0,0\n");
}

// result_x.txt and x.log both name the instance x. The rest of the folder shows what must be
// passed over: a formula, a directory and a pipe, the last two named just like logs.
TEST(ReportEndToEnd, TwoLogsOfOneInstanceKeepBothRowsAndOtherEntriesAreNoLogs) {
    TempDir dir;
    std::filesystem::create_directories(dir / "d");
    writeFile(dir / "d/result_x.txt", "s UNKNOWN\n");
    writeFile(dir / "d/x.log", "s SATISFIABLE\n");
    writeFile(dir / "d/x.cnf", "p cnf 1 1\n1 0\n");  // an instance beside its log: not a log
    std::filesystem::create_directories(dir / "d/result_sub.txt");
    // Opening a pipe for reading waits until a writer comes, and none does here. A program that
    // took it for a log would hang, so the file's type has to be looked at before it is opened.
    ASSERT_EQ(mkfifo((dir / "d/result_pipe.txt").c_str(), 0600), 0);
    const RunResult outcome = runReport({"-o", dir / "out", dir / "d"});
    // The advice on --replicates follows the line that names the two logs. The skipped entries get
    // no warning at all.
    EXPECT_EQ(outcome.err,
              "quorvex-report: warning: campaign d has two logs of instance x: result_x.txt and x.log\n"
              "quorvex-report: warning: the better of an instance's logs counts; --replicates takes them as repeated "
              "runs (seeds) and scores their mean\n"
              "quorvex-report: warning: campaign d: 1 solved run states no time; its PAR-2 and time solved are left "
              "empty\n"
              "quorvex-report: warning: VBS: 1 instance is solved only by runs that state no time; its PAR-2 and time "
              "solved are left empty\n");
    EXPECT_EQ(outcome.status, 0);
    // Both logs keep their rows, so nothing read is lost from this table, even though the summary
    // counts one of them.
    EXPECT_EQ(readRunsCsv(dir / "out/runs.csv"), runsHeader + "d,x,,UNKNOWN,,,,,,,result_x.txt,the solver answered UNKNOWN,,,\nd,x,,SAT,,,,,,,x.log,,,,\n");
    // One instance, counted once: SAT is better than UNKNOWN, so x is solved and the unknown
    // column stays 0.
    EXPECT_EQ(readSummaryCsv(dir / "out/summary.csv"),
              summaryHeader + "d,1,1,1,0,0,0,0,0,0,,,1,0,0\nVBS,1,1,1,0,0,0,0,0,0,,,1,0,0\n");
}

// Without -o the report goes to quorvex-report in the working directory. An earlier report of that
// name must be replaced as a whole, and what a killed run left beside it must go too.
TEST(ReportEndToEnd, DefaultFolderAndAnEarlierReportReplaced) {
    TempDir dir;
    std::filesystem::create_directories(dir / "c");
    writeFile(dir / "c/result_x.txt", timedSat);
    std::filesystem::create_directories(dir / "quorvex-report");
    // The program's own marker text, so that the folder stands for an earlier report and not for
    // some folder of the user's.
    writeFile(dir / "quorvex-report/.quorvex-report", reportMarkerText());
    writeFile(dir / "quorvex-report/runs.csv", "stale\n");
    // The new run has no campaign "gone" and writes no file of this name. It would survive if the
    // files were merely overwritten one by one.
    writeFile(dir / "quorvex-report/scatter-c-gone.svg", "<svg/>");
    // Left beside it by a run killed part-way: no process has that id (pid_max is at most 2^22).
    std::filesystem::create_directories(dir / ".quorvex-report.quorvex-report.tmp-999999999");
    // The name follows the pattern .NAME.quorvex-report.tmp-PID with NAME being quorvex-report
    // itself, so the word stands in it twice. The last check of the test requires this folder to
    // be gone.
    writeFile(dir / ".quorvex-report.quorvex-report.tmp-999999999/runs.csv", "half\n");
    // The yardstick for the second run: same working directory and same relative argument, so
    // messages and tables can be compared as they are. It must write to another folder, or there
    // would be nothing left to replace.
    const RunResult fresh = runReport({"-o", "fresh", "c"}, inDirectory(dir.path()));
    const RunResult outcome = runReport({"c"}, inDirectory(dir.path()));
    EXPECT_EQ(outcome.err, fresh.err);
    EXPECT_EQ(outcome.status, 0);
    // Replaced as a whole: the same files as a report written afresh, nothing of the earlier one.
    EXPECT_EQ(listDirectory(dir / "quorvex-report"), listDirectory(dir / "fresh"));
    EXPECT_EQ(readFile(dir / "quorvex-report/runs.csv"), readFile(dir / "fresh/runs.csv"));
    EXPECT_NE(readRunsCsv(dir / "quorvex-report/runs.csv"), "stale\n");
    expectNoTemporaryLeft(dir / "quorvex-report");
}

// A command line that cannot be carried out ends before any work: one message, the hint at --help,
// nothing on standard output, status 2 and no output folder.
TEST(ReportEndToEnd, UsageErrors) {
    TempDir dir;
    std::filesystem::create_directories(dir / "c");
    // An empty regular file serves three roles below: a formula folder that is no directory, a
    // campaign without a header row, and a results table given without its time limit.
    writeFile(dir / "file", "");
    writeFile(dir / "wide.csv", "hash,a,b\n00ff,1,2\n");
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    // Several values sit just past a bound: 4294967296 is 2^32, 18446744073709551616 is 2^64, and
    // 10000000.5 is over the largest time limit. 1e308 is a finite double, but doubled for PAR-2
    // it would overflow. "--s" is refused because --scatter and --seed both begin with it. A
    // message repeats an option as typed, so "--ti" is not written out as "--timeout".
    const std::vector<Case> cases = {
        {{"--bogus", dir / "c"}, "unknown option '--bogus'"},
        {{"--bogus=1", dir / "c"}, "unknown option '--bogus'"},
        {{"-x", dir / "c"}, "unknown option '-x'"},
        {{dir / "c", "-o"}, "option '-o' needs an argument"},
        {{dir / "c", "--timeout"}, "option '--timeout' needs an argument"},
        {{"--exclude", "", dir / "c"}, "invalid exclusion '': a glob on instance names (or family:GLOB) is needed"},
        {{"--exclude=family:", dir / "c"},
         "invalid exclusion 'family:': a glob on instance names (or family:GLOB) is needed"},
        {{"-t", "0", dir / "c"}, "invalid time limit '0': a positive number of seconds is needed"},
        {{"-t", "5s", dir / "c"}, "invalid time limit '5s': a positive number of seconds is needed"},
        {{"-t", "inf", dir / "c"}, "invalid time limit 'inf': a positive number of seconds is needed"},
        {{"-t", "nan", dir / "c"}, "invalid time limit 'nan': a positive number of seconds is needed"},
        {{"-t", "-3", dir / "c"}, "invalid time limit '-3': a positive number of seconds is needed"},
        {{"-t", "1e308", dir / "c"}, "invalid time limit '1e308': a positive number of seconds up to 10000000 is needed"},
        {{"--timeout=10000000.5", dir / "c"},
         "invalid time limit '10000000.5': a positive number of seconds up to 10000000 is needed"},
        {{"-j", "0", dir / "c"}, "invalid number of jobs '0': a positive whole number is needed"},
        {{"--resamples", "-1", dir / "c"}, "invalid number of resamples '-1': a whole number from 0 to 100000000 is needed"},
        {{"--resamples=1e4", dir / "c"}, "invalid number of resamples '1e4': a whole number from 0 to 100000000 is needed"},
        {{"--resamples", "100000001", dir / "c"},
         "invalid number of resamples '100000001': a whole number from 0 to 100000000 is needed"},
        {{"--seed", "", dir / "c"}, "invalid seed '': a whole number from 0 to 18446744073709551615 is needed"},
        {{"--seed", "18446744073709551616", dir / "c"},
         "invalid seed '18446744073709551616': a whole number from 0 to 18446744073709551615 is needed"},
        {{dir / "c", "--seed"}, "option '--seed' needs an argument"},
        // Every option's own check, each bad form once: the refactor of the option table is held to these.
        {{"-o", "", dir / "c"}, "the output directory is empty"},
        {{"--output=", dir / "c"}, "the output directory is empty"},
        {{"-t", "", dir / "c"}, "invalid time limit '': a positive number of seconds is needed"},
        {{"-j", "-1", dir / "c"}, "invalid number of jobs '-1': a positive whole number is needed"},
        {{"-j", "", dir / "c"}, "invalid number of jobs '': a positive whole number is needed"},
        {{"-j", "abc", dir / "c"}, "invalid number of jobs 'abc': a positive whole number is needed"},
        {{"-j", "4x", dir / "c"}, "invalid number of jobs '4x': a positive whole number is needed"},
        {{"-j", "+4", dir / "c"}, "invalid number of jobs '+4': a positive whole number is needed"},
        {{"-j", "4294967296", dir / "c"}, "invalid number of jobs '4294967296': a positive whole number is needed"},
        {{"--jobs=", dir / "c"}, "invalid number of jobs '': a positive whole number is needed"},
        {{"--resamples", "", dir / "c"}, "invalid number of resamples '': a whole number from 0 to 100000000 is needed"},
        {{"--resamples", "+5", dir / "c"}, "invalid number of resamples '+5': a whole number from 0 to 100000000 is needed"},
        {{"--resamples", " 5", dir / "c"}, "invalid number of resamples ' 5': a whole number from 0 to 100000000 is needed"},
        {{"--seed", "-1", dir / "c"}, "invalid seed '-1': a whole number from 0 to 18446744073709551615 is needed"},
        {{"--seed", "1.5", dir / "c"}, "invalid seed '1.5': a whole number from 0 to 18446744073709551615 is needed"},
        {{"--seed=0x1", dir / "c"}, "invalid seed '0x1': a whole number from 0 to 18446744073709551615 is needed"},
        {{"--clock", "Wall", dir / "c"}, "invalid clock 'Wall': cpu or wall is needed"},
        {{"--par", "0", dir / "c"}, "invalid penalty '0': a whole number from 1 to 100 is needed"},
        {{"--par", "101", dir / "c"}, "invalid penalty '101': a whole number from 1 to 100 is needed"},
        {{"--par=2.5", dir / "c"}, "invalid penalty '2.5': a whole number from 1 to 100 is needed"},
        {{"--rank-by", "PAR", dir / "c"}, "invalid ranking 'PAR': par or solved is needed"},
        {{"--rank-by=", dir / "c"}, "invalid ranking '': par or solved is needed"},
        {{"--resolution", "-0.01", dir / "c"}, "invalid resolution '-0.01': a number of seconds from 0 to 86400 is needed"},
        {{"--resolution", "nan", dir / "c"}, "invalid resolution 'nan': a number of seconds from 0 to 86400 is needed"},
        {{"--resolution", "0.05s", dir / "c"}, "invalid resolution '0.05s': a number of seconds from 0 to 86400 is needed"},
        {{"--resolution", "86401", dir / "c"}, "invalid resolution '86401': a number of seconds from 0 to 86400 is needed"},
        {{"--field", "restarts", dir / "c"}, "invalid field 'restarts': NAME=REGEX is needed"},
        {{"--proof-limit", "-1", dir / "c"}, "invalid proof limit '-1': a positive number of seconds up to 10000000 is needed"},
        {{"--proof-name", "", dir / "c"}, "--proof-name '': the pattern is empty"},
        {{"--check-proofs", "", dir / "c"}, "--check-proofs '': the command is empty"},
        {{"--cnf", dir / "file", dir / "c"}, "formula folder '" + dir / "file" + "' is not a directory"},
        {{"--scatter", "c", dir / "c"}, "invalid scatter pair 'c': two labels joined by a comma are needed (A,B)"},
        {{"--scatter", "c,VBS", "--scatter=x", dir / "c"},
         "invalid scatter pair 'x': two labels joined by a comma are needed (A,B)"},
        // --baseline's forms OLD, LABEL=OLD and LABEL=OLD:BASE, OLD a folder or a file.
        {{"--baseline", dir / "missing", dir / "c"},
         "baseline '" + dir / "missing" + "' is neither a report folder nor a runs.csv of quorvex-report: cannot read " +
             dir / "missing" + ": No such file or directory"},
        {{"--baseline", "L=" + dir / "missing", dir / "c"},
         "baseline '" + dir / "missing" + "' is neither a report folder nor a runs.csv of quorvex-report: cannot read " +
             dir / "missing" + ": No such file or directory"},
        {{"--baseline=L=" + dir / "missing" + ":B", dir / "c"},
         "baseline '" + dir / "missing" + "' is neither a report folder nor a runs.csv of quorvex-report: cannot read " +
             dir / "missing" + ": No such file or directory"},
        {{"--baseline", dir / "c", dir / "c"},
         "baseline '" + dir / "c" + "' is neither a report folder nor a runs.csv of quorvex-report: cannot read " +
             dir / "c/runs.csv: No such file or directory"},
        {{"--baseline", "L=" + dir / "c" + ":B", dir / "c"},
         "baseline '" + dir / "c" + "' is neither a report folder nor a runs.csv of quorvex-report: cannot read " +
             dir / "c/runs.csv: No such file or directory"},
        // A flag given an argument is refused as getopt_long refuses it; an ambiguous abbreviation too.
        {{"--quiet=1", dir / "c"}, "unknown option '--quiet'"},
        {{"--help=1", dir / "c"}, "unknown option '--help'"},
        {{"--version=x", dir / "c"}, "unknown option '--version'"},
        {{"--s", "1", dir / "c"}, "unknown option '--s'"},
        // Every option's missing argument, long, abbreviated and at the end of a cluster.
        {{dir / "c", "-t"}, "option '-t' needs an argument"},
        {{dir / "c", "--ti"}, "option '--ti' needs an argument"},
        {{dir / "c", "--output"}, "option '--output' needs an argument"},
        {{dir / "c", "-j"}, "option '-j' needs an argument"},
        {{dir / "c", "-qj"}, "option '-j' needs an argument"},
        {{dir / "c", "--clock"}, "option '--clock' needs an argument"},
        {{dir / "c", "--scatter"}, "option '--scatter' needs an argument"},
        {{dir / "c", "--cnf"}, "option '--cnf' needs an argument"},
        {{dir / "c", "--meta"}, "option '--meta' needs an argument"},
        {{dir / "c", "--resamples"}, "option '--resamples' needs an argument"},
        {{dir / "c", "--table"}, "option '--table' needs an argument"},
        {{dir / "c", "--baseline"}, "option '--baseline' needs an argument"},
        {{dir / "c", "--field"}, "option '--field' needs an argument"},
        {{dir / "c", "--check-proofs"}, "option '--check-proofs' needs an argument"},
        {{dir / "c", "--proof-name"}, "option '--proof-name' needs an argument"},
        {{dir / "c", "--proof-limit"}, "option '--proof-limit' needs an argument"},
        {{"--recheck-proofs=1", dir / "c"}, "unknown option '--recheck-proofs'"},
        // An option's error wins over --help, before it or after it.
        {{"-h", "-j", "0"}, "invalid number of jobs '0': a positive whole number is needed"},
        {{"-j", "0", "--help"}, "invalid number of jobs '0': a positive whole number is needed"},
        {{dir / "c", "--", "-x"}, "campaign '-x' is not a directory"},
        {{dir / "x.tar.gz"}, "campaign '" + dir / "x.tar.gz" + "' is not a directory nor a readable archive"},
        {{"L=" + dir / "x.tar.gz"}, "campaign '" + dir / "x.tar.gz" + "' is not a directory nor a readable archive"},
        {{dir / "missing"}, "campaign '" + dir / "missing" + "' is not a directory"},
        {{dir / "file"}, "campaign '" + dir / "file" + "' is not a directory, an archive, nor a table of runs: it has no header row"},
        {{"L=" + dir / "file"}, "campaign '" + dir / "file" + "' is not a directory, an archive, nor a table of runs: it has no header row"},
        {{dir / "wide.csv"}, "results table '" + dir / "wide.csv" + "' needs the time limit (-t SECONDS): its values at or over it are unsolved"},
        {{"--table", dir / "file", dir / "c"}, "results table '" + dir / "file" + "' needs the time limit (-t SECONDS): its values at or over it are unsolved"},
        {{"VBS=" + dir / "wide.csv", "-t", "5"}, "the label 'VBS' names the virtual best solver; take another campaign of the table"},
        {{dir / "c", "c=" + dir / "c"}, "two campaigns are labelled 'c'; name them with LABEL=DIR"},
        {{"VBS=" + dir / "c"},
         "the label 'VBS' names the virtual best solver; give the campaign another with LABEL=DIR"},
        {{}, "no campaign given"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        // Put in front and not at the end: some cases close with an option that lacks its
        // argument, which would swallow "-o", and after "--" it would be taken for a campaign. The
        // cases with an -o of their own still work, since the later one wins.
        arguments.insert(arguments.begin(), {"-o", dir / "out"});
        const RunResult outcome = runReport(arguments);
        EXPECT_EQ(outcome.err, "quorvex-report: " + c.message + "\n" + tryHelp) << c.message;
        EXPECT_EQ(outcome.out, "") << c.message;
        EXPECT_EQ(outcome.status, 2) << c.message;
        // Also makes the cases independent of each other, since they share one scratch folder and
        // one output name.
        EXPECT_FALSE(std::filesystem::exists(dir / "out")) << c.message;
    }
}

// Both options print to standard output and end with status 0, without a campaign being given.
TEST(ReportEndToEnd, HelpAndVersion) {
    const RunResult version = runReport({"--version"});
    EXPECT_EQ(version.out, std::string("quorvex-report ") + QUORVEX_VERSION + "\n");
    EXPECT_EQ(version.err, "");
    EXPECT_EQ(version.status, 0);
    for (const char* flag : {"-h", "--help"}) {
        // Despite its name the second option is looked at: asking for help does not stop the
        // reading of the command line, and an unknown option makes it a usage error.
        const RunResult help = runReport({flag, "--bogus-is-not-looked-at"});
        // getopt stops at the first problem, so the unknown option wins here.
        EXPECT_EQ(help.status, 2) << flag;
        // Compared with helpText(), which is linked into the test, so the wording can change
        // without this line. The options that the text must mention are checked at the end.
        const RunResult plain = runReport({flag});
        EXPECT_EQ(plain.out, helpText()) << flag;
        EXPECT_EQ(plain.err, "") << flag;
        EXPECT_EQ(plain.status, 0) << flag;
    }
    // --help wins over --version, whichever comes first.
    for (const std::vector<std::string>& both : {std::vector<std::string>{"--version", "-h"}, {"-h", "--version"}}) {
        const RunResult help = runReport(both);
        EXPECT_EQ(help.out, helpText()) << both.front();
        EXPECT_EQ(help.status, 0) << both.front();
    }
    const std::string text = helpText();
    for (const char* option : {"-o, --output=DIR", "-t, --timeout=SECONDS", "-j, --jobs=N", "-q, --quiet", "-h, --help",
                               "--version", "CAMPAIGN...", "LABEL=DIR"})
        EXPECT_NE(text.find(option), std::string::npos) << option;
}

// Command lines as getopt_long takes them: abbreviated long options, a
// cluster of short ones, "=" or a separate argument, the last of a repeated
// option winning; each gives what the options written out in full give.
TEST(ReportEndToEnd, AbbreviatedAndClusteredOptions) {
    TempDir dir;
    std::filesystem::create_directories(dir / "c");
    // Both logs state a time, so no warning about untimed runs gets into the two outputs compared
    // below.
    for (const char* name : {"result_a.txt", "result_b.txt"}) writeFile(dir / "c/" + name, timedSat);
    // The seed and the number of resamples are given so that both runs draw the same samples;
    // otherwise the comparison of ranking.csv would rest on the defaults.
    const RunResult full = runReport({"--quiet", "--jobs", "2", "--timeout", "5", "--output", dir / "full", "--clock",
                                      "wall", "--resamples", "20", "--seed", "7", dir / "c"});
    // "-qj2" is -q followed by -j with 2 as its argument. --ti=9 gives way to --ti=5, and --cl=cpu
    // to --cl wall. "--resa" is as short as it can be, because --resolution also begins with
    // "--res", and "--se" has to differ from --scatter.
    const RunResult brief = runReport({"-qj2", "--ti=9", "--ti=5", "--out=" + dir / "brief", "--cl=cpu", "--cl", "wall",
                                       "--resa=20", "--se", "7", dir / "c"});
    EXPECT_EQ(full.status, 0);
    EXPECT_EQ(brief.status, full.status);
    EXPECT_EQ(brief.out, full.out);
    EXPECT_EQ(brief.err, full.err);
    // The files are compared byte for byte. If the earlier --ti=9 or --cl=cpu had won, the two
    // runs would have worked with different settings.
    for (const char* file : {"runs.csv", "summary.csv", "ranking.csv"})
        EXPECT_EQ(readFile(dir / "brief/" + file), readFile(dir / "full/" + file)) << file;
}

TEST(ReportEndToEnd, AProgressBarOnATerminalUnlessQuiet) {
    TempDir dir;
    std::filesystem::create_directories(dir / "c");
    for (const char* name : {"result_a.txt", "result_b.txt"}) writeFile(dir / "c/" + name, timedSat);
    // A terminal is needed for the bar to be drawn. Under plain runReport the other tests see an
    // empty standard error without -q too, as with the empty campaign.
    const RunResult shown = runReportOnTerminal({"-o", dir / "out", dir / "c"});
    EXPECT_EQ(shown.status, 0);
    // The last state drawn, then the line cleared for what follows.
    const std::string last = "\rreading logs [##############################] 2/2\r\x1b[K";
    // Only the end is compared, because the states drawn before it depend on timing. The count 2/2
    // is the two logs, and the closing escape sequence erases the line from the cursor on.
    EXPECT_TRUE(shown.out.ends_with(last)) << shown.out;
    // Writes to the same folder as the run before, so this also goes over an existing report, and
    // on a terminal not a single character may appear.
    const RunResult quiet = runReportOnTerminal({"-q", "-o", dir / "out", dir / "c"});
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(quiet.status, 0);
}

// A label comes from the argument when it has the form LABEL=DIR, and from the directory's own
// name otherwise. The '=' in a directory name is what makes the two hard to tell apart.
TEST(ReportEndToEnd, LabelsDefaultToTheDirectorysBaseName) {
    TempDir dir;
    // All three hold the same timed log of x, so the summary rows differ in their labels alone,
    // and no instance is unique.
    for (const char* campaign : {"camp", "runs=1", "other"}) {
        std::filesystem::create_directories(dir / campaign);
        writeFile(dir / campaign + "/result_x.txt", timedSat);
    }
    // ".", a directory whose name holds '=', and LABEL=DIR with a path holding '=' too.
    const RunResult outcome = runReport(
        {"-q", "-o", dir / "out", ".", dir / "runs=1", "given=" + dir / "runs=1/../other"}, inDirectory(dir / "camp"));
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.status, 0);
    // "." took the name of the working directory, camp. The path ending in runs=1 is an existing
    // directory and kept its '=' in the label. In the third argument the first '=' ended the
    // label, and the path after it kept its own.
    EXPECT_EQ(readSummaryCsv(dir / "out/summary.csv"), summaryHeader +
                                                     "camp,1,1,1,0,0,0,0,0,0,,0.5,0,0,0\n"
                                                     "runs=1,1,1,1,0,0,0,0,0,0,,0.5,0,0,0\n"
                                                     "given,1,1,1,0,0,0,0,0,0,,0.5,0,0,0\n"
                                                     "VBS,1,1,1,0,0,0,0,0,0,,0.5,0,0,0\n");
}

// The output's parent is a regular file, so the folder cannot be created, whatever rights the user
// has.
TEST(ReportEndToEnd, AnOutputThatCannotBeAFolder) {
    TempDir dir;
    std::filesystem::create_directories(dir / "c");
    writeFile(dir / "c/result_x.txt", "s SATISFIABLE\n");
    writeFile(dir / "file", "");
    const RunResult outcome = runReport({"-q", "-o", dir / "file/out", dir / "c"});
    EXPECT_EQ(outcome.err,
              "quorvex-report: cannot create the output directory " + dir / "file/out" + ": Not a directory\n");
    // Status 1 and no hint at --help: the command line itself was in order, and the file system
    // refused. Usage errors give 2.
    EXPECT_EQ(outcome.status, 1);
    // The file in the way must come out as it was, still empty, and not be replaced by a folder.
    EXPECT_EQ(readFile(dir / "file"), "");
}
