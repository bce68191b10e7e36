// quorvex-report end to end on runs timed by GNU time (default format and
// -v) and bash's time (and POSIX time -p): real logs (tests/fixtures/report/
// field, RUNNERS.md), each folder a campaign read with its limit. Every
// run's row of runs.csv whole (its status, reason, CPU and wall time,
// memory), and every status against the exit status measured outside the run.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "run_report.hpp"

namespace {

const std::string field = std::string(REPORT_FIXTURES_DIR) + "/field";

struct Case {
    const char* folder;
    int limit;  // the limit timeout (or ulimit) ran it under, in seconds
    // runs.csv less its campaign cell: instance,solver,status,time_s,wall_s,memory_mb,
    // conflicts,decisions,propagations,log,reason,model,check,family
    std::vector<std::string> runs;
};

// CPU time: the solver's own where it states one (minisat's "CPU time", cadical's
// "total process time"), else the runner's user + system; wall time and memory
// likewise (GNU time's elapsed and maximum resident set in KiB / 1024, bash's real).
// minisat's runs stopped by timeout keep the runner's lines alone: GNU time's exit
// status 124 says they were stopped (and -v's "Command being timed" names minisat); bash's time states none, so its wall time at
// the limit does. The runs killed by SIGKILL (timeout -s KILL, ulimit -t) are
// GNU time's "Command terminated by signal 9".
const std::vector<Case> cases = {
    {"debian-cadical-bashtime", 3,
     {
         "malformed,cadical sc2021,ERROR,0.003,0.008,,,,,result_malformed.txt,parse error,,,",
         "php-10,cadical sc2021,TIMEOUT,1.4,3.01,8.61,187255,216383,3201252,result_php-10.txt,stopped by signal 15 at the 3 s limit,,,",
         "php-8,cadical sc2021,UNSAT,0.2,0.25,4.86,37288,43472,532419,result_php-8.txt,,,,",
         "trivial-sat,cadical sc2021,SAT,0,0,3.3,,,0,result_trivial-sat.txt,,,,",
     }},
    {"debian-cadical-gnutime", 3,
     {
         "malformed,cadical sc2021,ERROR,0,0,3.390625,,,,result_malformed.txt,parse error,,,",
         "php-10,cadical sc2021,TIMEOUT,1.48,3.01,9.48,197791,228380,3340977,result_php-10.txt,stopped by signal 15 at the 3 s limit,,,",
         "php-8,cadical sc2021,UNSAT,0.21,0.51,4.89,37288,43472,532419,result_php-8.txt,,,,",
         "trivial-sat,cadical sc2021,SAT,0,0,3.27,,,0,result_trivial-sat.txt,,,,",
     }},
    {"debian-cadical-gnutime-v", 3,
     {
         "malformed,cadical sc2021,ERROR,0,0.01,3.390625,,,,result_malformed.txt,parse error,,,",
         "php-10,cadical sc2021,TIMEOUT,1.71,3,9.5,222213,255907,3769282,result_php-10.txt,stopped by signal 15 at the 3 s limit,,,",
         "php-8,cadical sc2021,UNSAT,0.21,0.43,4.86,37288,43472,532419,result_php-8.txt,,,,",
         "trivial-sat,cadical sc2021,SAT,0,0,3.31,,,0,result_trivial-sat.txt,,,,",
     }},
    {"debian-cadical-gnutime-v-ulimit", 1,
     {
         "php-10,cadical sc2021,TIMEOUT,0.97,1.02,7.5,,,,result_php-10.txt,stopped by signal 9 at the 1 s limit,,,",
         "trivial-unsat,cadical sc2021,UNSAT,0,0,3.3,,,1,result_trivial-unsat.txt,,,,",
     }},
    {"debian-cadical-timep", 3,
     {
         "malformed,cadical sc2021,ERROR,0,0,,,,,result_malformed.txt,parse error,,,",
         "php-10,cadical sc2021,TIMEOUT,2.89,3,9.75,380637,438070,6125884,result_php-10.txt,stopped by signal 15 at the 3 s limit,,,",
         "php-8,cadical sc2021,UNSAT,0.2,0.22,4.88,37288,43472,532419,result_php-8.txt,,,,",
         "rand3-n250-s4,cadical sc2021,TIMEOUT,2.91,3,9.78,165700,248990,7193204,result_rand3-n250-s4.txt,stopped by signal 15 at the 3 s limit,,,",
         "trivial-sat,cadical sc2021,SAT,0,0,3.29,,,0,result_trivial-sat.txt,,,,",
     }},
    {"debian-minisat-bashtime", 3,
     {
         "malformed,minisat,ERROR,0.003,0.009,,,,,result_malformed.txt,parse error,,,",
         "php-10,,TIMEOUT,1.934,3.008,,,,,result_php-10.txt,at the 3 s limit,,,",
         "php-8,minisat,UNSAT,0.206308,0.577,13,76178,93545,986299,result_php-8.txt,,,,",
         "trivial-sat,minisat,SAT,0,0.008,12,0,1,0,result_trivial-sat.txt,,,,",
     }},
    {"debian-minisat-gnutime", 3,
     {
         "malformed,minisat,ERROR,0,0.01,2.917969,,,,result_malformed.txt,parse error,,,",
         "php-10,,TIMEOUT,1.77,3.01,4.191406,,,,result_php-10.txt,stopped with exit status 124 at the 3 s limit,,,",
         "php-8,minisat,UNSAT,0.20658,0.42,13,76178,93545,986299,result_php-8.txt,,,,",
         "trivial-sat,minisat,SAT,0.001133,0.01,12,0,1,0,result_trivial-sat.txt,,,,",
     }},
    {"debian-minisat-gnutime-kill", 1,
     {
         "php-10,,TIMEOUT,0,1,1.628906,,,,result_php-10.txt,stopped by signal 9 at the 1 s limit,,,",
         "trivial-unsat,minisat,UNSAT,0,0.01,12,0,0,1,result_trivial-unsat.txt,,,,",
     }},
    {"debian-minisat-gnutime-v", 3,
     {
         "malformed,minisat,ERROR,0,0.02,3,,,,result_malformed.txt,parse error,,,",
         "php-10,minisat,TIMEOUT,1.41,3,4.238281,,,,result_php-10.txt,stopped with exit status 124 at the 3 s limit,,,",
         "php-8,minisat,UNSAT,0.205809,0.42,13,76178,93545,986299,result_php-8.txt,,,,",
         "trivial-sat,minisat,SAT,0.001153,0.01,12,0,1,0,result_trivial-sat.txt,,,,",
     }},
    {"debian-minisat-timep", 3,
     {
         "malformed,minisat,ERROR,0,0,,,,,result_malformed.txt,parse error,,,",
         "php-10,,TIMEOUT,2.97,3,,,,,result_php-10.txt,at the 3 s limit,,,",
         "php-8,minisat,UNSAT,0.204013,0.2,13,76178,93545,986299,result_php-8.txt,,,,",
         "rand3-n250-s4,minisat,UNSAT,2.62457,2.74,13,483776,583995,21082581,result_rand3-n250-s4.txt,,,,",
         "trivial-sat,minisat,SAT,0.001249,0,12,0,1,0,result_trivial-sat.txt,,,,",
     }},
};

// The measured exit status of each run: folder and instance to status.
std::map<std::pair<std::string, std::string>, std::string> exitStatuses() {
    std::map<std::pair<std::string, std::string>, std::string> statuses;
    std::ifstream in(field + "/runners-exit-statuses.tsv");
    std::string line;
    std::getline(in, line);  // the header
    while (std::getline(in, line)) {
        std::istringstream cells(line);
        std::string folder, instance, status;
        std::getline(cells, folder, '\t');
        std::getline(cells, instance, '\t');
        std::getline(cells, status, '\t');
        statuses[{folder, instance}] = status;
    }
    return statuses;
}

}  // namespace

// Each configuration read alone: runs.csv whole, nothing on stdout or stderr.
TEST(ReportTimedRunsE2e, EveryTimedRunAsItsLogsStateIt) {
    for (const Case& c : cases) {
        TempDir dir;
        const std::string out = dir / "report";
        const RunResult result = runReport({"-q", "-t", std::to_string(c.limit), "-o", out, field + "/" + c.folder});
        EXPECT_EQ(result.status, 0) << c.folder;
        EXPECT_EQ(result.out, "") << c.folder;
        EXPECT_EQ(result.err, "") << c.folder;
        std::string expected =
            "campaign,instance,solver,status,time_s,wall_s,memory_mb,conflicts,decisions,propagations,log,reason,model,"
            "check,family\n";
        for (const std::string& run : c.runs) expected += std::string(c.folder) + "," + run + "\n";
        EXPECT_EQ(readRunsCsv(out + "/runs.csv"), expected) << c.folder;
    }
}

// Every status against the exit status measured outside the run: 10 SAT,
// 20 UNSAT, 124 and 137 (timeout's, or 128 + SIGKILL) TIMEOUT, 1 and 3 (the
// solvers' parse errors) ERROR; every run of the table has its exit status.
TEST(ReportTimedRunsE2e, StatusesAgreeWithTheMeasuredExitStatuses) {
    const std::map<std::string, std::string> expected = {
        {"10", "SAT"}, {"20", "UNSAT"}, {"124", "TIMEOUT"}, {"137", "TIMEOUT"}, {"1", "ERROR"}, {"3", "ERROR"}};
    const auto statuses = exitStatuses();
    std::size_t runs = 0;
    for (const Case& c : cases)
        for (const std::string& run : c.runs) {
            const std::string instance = run.substr(0, run.find(','));
            const std::size_t solver = run.find(',') + 1, status = run.find(',', solver) + 1;
            const std::string given = run.substr(status, run.find(',', status) - status);
            const auto measured = statuses.find({c.folder, instance});
            ASSERT_NE(measured, statuses.end()) << c.folder << " " << instance;
            EXPECT_EQ(given, expected.at(measured->second)) << c.folder << " " << instance << ": exit " << measured->second;
            ++runs;
        }
    EXPECT_EQ(runs, statuses.size());
}
