// quorvex-report on runs wrapped by runsolver and runexec, on compressed logs
// and on campaign archives: the real binary on the wrapped fixtures and on
// folders and archives made here (tar, xz, zstd, zip, gzip), the values read
// checked against the logs' own lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <stdexcept>

#include "campaign.hpp"
#include "formats.hpp"
#include "logreader.hpp"
#include "run_report.hpp"
#include "rules.hpp"

namespace fs = std::filesystem;

namespace {

const std::string wrapped = std::string(REPORT_FIXTURES_DIR) + "/wrapped";


// A file's text less one CSV column (the wrapped logs' cells hold no commas).
std::string withoutColumn(const std::string& text, const std::string& column) {
    std::istringstream in(text);
    std::string line, out;
    std::size_t drop = std::string::npos;
    while (std::getline(in, line)) {
        std::vector<std::string> cells(1);
        for (char c : line)
            if (c == ',')
                cells.emplace_back();
            else
                cells.back() += c;
        if (drop == std::string::npos)
            for (std::size_t i = 0; i < cells.size(); ++i)
                if (cells[i] == column) drop = i;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (i == drop) continue;
            out += cells[i];
            out += i + 1 < cells.size() && !(i + 1 == drop && drop + 1 == cells.size()) ? "," : "";
        }
        out += '\n';
    }
    return out;
}

void shell(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

std::string quoted(const std::string& path) {
    std::string out = "'";
    for (char c : path) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

Reading readText(const std::string& text) {
    Reading reading;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) readLine(line, reading);
    return reading;
}

::Run runOf(const std::string& text) {
    ::Run run;
    finishReading(readText(text), run);
    judgeRun(run, std::nullopt);
    return run;
}

}  // namespace

// Every wrapped run as the wrapper measured and judged it: CPU time, wall time
// and memory are the var file's (CPUTIME, WCTIME, MAXRSS KiB / 1024) or
// runexec's (cputime, walltime, memory bytes / 2^20), the limit verdict the
// wrapper's, the answer the solver's; runsolver's limit (3 s) is the printed limit.
TEST(ReportWrapped, EveryRunAsItsWrapperReportedIt) {
    struct Row {
        const char *campaign, *instance, *solver, *status, *time, *wall, *memory, *reason;
    };
    const Row rows[] = {
        {"runexec-cadical-container", "bad-literal", "cadical sc2021", "ERROR", "0.006887", "0.047398", "5.21875", "parse error"},
        {"runexec-cadical-container", "empty", "cadical sc2021", "ERROR", "0.006745", "0.03729", "4.890625", "parse error"},
        {"runexec-cadical-container", "php-10", "cadical sc2021", "TIMEOUT", "3.336129", "3.374141", "11.402344", "runexec: out of time"},
        {"runexec-cadical-container", "php-8", "cadical sc2021", "UNSAT", "0.312677", "0.340275", "6.574219", ""},
        {"runexec-cadical-container", "php-9", "cadical sc2021", "TIMEOUT", "3.345207", "3.372501", "11.417969", "runexec: out of time"},
        {"runexec-cadical-container", "trivial-sat", "cadical sc2021", "SAT", "0.004645", "0.031646", "4.96875", ""},
        {"runexec-cadical-container", "uf150-01", "cadical sc2021", "SAT", "0.006717", "0.044872", "5.386719", ""},
        {"runexec-cadical-container", "uf200-02", "cadical sc2021", "SAT", "0.145911", "0.17736", "6.449219", ""},
        {"runexec-cadical-container", "uf300-02", "cadical sc2021", "SAT", "0.380392", "0.416618", "7.628906", ""},
        {"runexec-cadical-container", "uuf175-01", "cadical sc2021", "UNSAT", "0.120967", "0.152727", "6.175781", ""},
        {"runexec-cadical-container", "uuf200-01", "cadical sc2021", "UNSAT", "0.582761", "0.61083", "7.425781", ""},
        {"runexec-cadical-container", "uuf250-03", "cadical sc2021", "UNSAT", "1.730476", "1.759457", "8.296875", ""},
        {"runexec-cadical", "bad-literal", "cadical sc2021", "ERROR", "0.004267", "0.023538", "0.496094", "parse error"},
        {"runexec-cadical", "empty", "cadical sc2021", "ERROR", "0.004096", "0.031592", "0.492188", "parse error"},
        {"runexec-cadical", "php-10", "cadical sc2021", "TIMEOUT", "3.369564", "3.395507", "6.734375", "runexec: out of time"},
        {"runexec-cadical", "php-8", "cadical sc2021", "UNSAT", "0.329556", "0.350984", "1.660156", ""},
        {"runexec-cadical", "php-9", "cadical sc2021", "TIMEOUT", "3.369655", "3.389695", "6.761719", "runexec: out of time"},
        {"runexec-cadical", "trivial-sat", "cadical sc2021", "SAT", "0.004251", "0.01699", "0.476562", ""},
        {"runexec-cadical", "uf150-01", "cadical sc2021", "SAT", "0.006014", "0.03093", "0.484375", ""},
        {"runexec-cadical", "uf200-02", "cadical sc2021", "SAT", "0.149957", "0.1661", "1.546875", ""},
        {"runexec-cadical", "uf300-02", "cadical sc2021", "SAT", "0.357613", "0.372418", "2.679688", ""},
        {"runexec-cadical", "uuf175-01", "cadical sc2021", "UNSAT", "0.117209", "0.131901", "1.484375", ""},
        {"runexec-cadical", "uuf200-01", "cadical sc2021", "UNSAT", "0.583471", "0.606207", "2.617188", ""},
        {"runexec-cadical", "uuf250-03", "cadical sc2021", "UNSAT", "1.706678", "1.7295", "3.71875", ""},
        {"runexec-cryptominisat-memout", "php-10", "cryptominisat 5.11.4", "MEMOUT", "2.481271", "2.502374", "14.304688", "runexec: out of memory"},
        {"runsolver-cadical-pid-reuse", "php-9", "cadical sc2021", "TIMEOUT", "3.12131", "3.12158", "9.890625", "runsolver: out of time"},
        {"runsolver-cadical", "bad-literal", "cadical sc2021", "ERROR", "0.002361", "0.002441", "3.390625", "parse error"},
        {"runsolver-cadical", "empty", "cadical sc2021", "ERROR", "0.002259", "0.002119", "3.316406", "parse error"},
        {"runsolver-cadical", "php-10", "cadical sc2021", "TIMEOUT", "3.01165", "3.01182", "9.574219", "runsolver: out of time"},
        {"runsolver-cadical", "php-8", "cadical sc2021", "UNSAT", "0.293696", "0.293712", "4.847656", ""},
        {"runsolver-cadical", "php-9", "cadical sc2021", "TIMEOUT", "3.09267", "3.10871", "9.757812", "runsolver: out of time"},
        {"runsolver-cadical", "trivial-sat", "cadical sc2021", "SAT", "0.002734", "0.002842", "3.359375", ""},
        {"runsolver-cadical", "uf150-01", "cadical sc2021", "SAT", "0.005153", "0.005082", "3.863281", ""},
        {"runsolver-cadical", "uf200-02", "cadical sc2021", "SAT", "0.148565", "0.149058", "4.894531", ""},
        {"runsolver-cadical", "uf300-02", "cadical sc2021", "SAT", "0.354348", "0.354465", "5.820312", ""},
        {"runsolver-cadical", "uuf175-01", "cadical sc2021", "UNSAT", "0.123517", "0.124805", "4.492188", ""},
        {"runsolver-cadical", "uuf200-01", "cadical sc2021", "UNSAT", "0.602894", "0.60291", "5.707031", ""},
        {"runsolver-cadical", "uuf250-03", "cadical sc2021", "UNSAT", "1.72813", "1.73805", "6.984375", ""},
        {"runsolver-cryptominisat-memout", "php-10", "cryptominisat 5.11.4", "MEMOUT", "2.07407", "2.10974", "16.652344", "runsolver: out of memory"},
        {"runsolver-minisat", "bad-literal", "minisat", "ERROR", "0.001931", "0.002017", "2.980469", "parse error"},
        {"runsolver-minisat", "empty", "minisat", "SAT", "0.003518", "0.00349", "3.191406", ""},
        {"runsolver-minisat", "php-10", "minisat", "TIMEOUT", "3.01012", "3.01038", "4.136719", "runsolver: out of time"},
        {"runsolver-minisat", "php-8", "minisat", "UNSAT", "0.290187", "0.300001", "3.441406", ""},
        {"runsolver-minisat", "php-9", "minisat", "TIMEOUT", "3.01084", "3.01179", "3.828125", "runsolver: out of time"},
        {"runsolver-minisat", "trivial-sat", "minisat", "SAT", "0.002328", "0.002748", "3.140625", ""},
        {"runsolver-minisat", "uf150-01", "minisat", "SAT", "0.006068", "0.005922", "3.453125", ""},
        {"runsolver-minisat", "uf200-02", "minisat", "SAT", "0.208609", "0.208682", "3.570312", ""},
        {"runsolver-minisat", "uf300-02", "minisat", "SAT", "1.85206", "1.85242", "4.675781", ""},
        {"runsolver-minisat", "uuf175-01", "minisat", "UNSAT", "0.044585", "0.044493", "3.570312", ""},
        {"runsolver-minisat", "uuf200-01", "minisat", "UNSAT", "0.267097", "0.266958", "3.753906", ""},
        {"runsolver-minisat", "uuf250-03", "minisat", "UNSAT", "1.86251", "1.86282", "4.425781", ""},
    };
    TempDir dir;
    std::vector<std::string> arguments = {"-q", "-o", dir / "out"};
    for (const char* folder : {"runexec-cadical", "runexec-cadical-container", "runexec-cryptominisat-memout",
                               "runsolver-cadical", "runsolver-cadical-pid-reuse", "runsolver-cryptominisat-memout",
                               "runsolver-minisat"})
        arguments.push_back(wrapped + "/" + folder);
    const RunResult outcome = runReport(arguments);
    EXPECT_EQ(outcome.err,
              "quorvex-report: warning: campaign runexec-cryptominisat-memout has no log of 11 instances of the 12; they count as unsolved\n"
              "quorvex-report: warning: campaign runsolver-cadical-pid-reuse has no log of 11 instances of the 12; they count as unsolved\n"
              "quorvex-report: warning: campaign runsolver-cryptominisat-memout has no log of 11 instances of the 12; they count as unsolved\n");
    EXPECT_EQ(outcome.status, 0);
    std::map<std::pair<std::string, std::string>, std::map<std::string, std::string>> byRun;
    for (auto& row : runsRows(dir / "out/runs.csv")) byRun[{row["campaign"], row["instance"]}] = row;
    // No var, watcher or runexec file is a run of its own.
    EXPECT_EQ(byRun.size(), std::size(rows));
    for (const Row& expected : rows) {
        SCOPED_TRACE(std::string(expected.campaign) + " " + expected.instance);
        auto& row = byRun[{expected.campaign, expected.instance}];
        EXPECT_EQ(row["solver"], expected.solver);
        EXPECT_EQ(row["status"], expected.status);
        EXPECT_EQ(row["time_s"], expected.time);
        EXPECT_EQ(row["wall_s"], expected.wall);
        EXPECT_EQ(row["memory_mb"], expected.memory);
        EXPECT_EQ(row["reason"], expected.reason);
        EXPECT_EQ(row["log"], std::string("result_") + expected.instance + ".txt");
    }
    // runsolver's 3 s limit prices each unsolved run at 6 s; runexec's lines state no limit.
    const std::string summary = readSummaryCsv(dir / "out/summary.csv");
    EXPECT_NE(summary.find("\nrunsolver-cadical,12,8,4,4,0,2,0,2,0,27.259037,3.259037,"), std::string::npos) << summary;
    EXPECT_NE(summary.find("\nrunexec-cadical,12,8,4,4,0,2,0,2,0,,"), std::string::npos) << summary;
}

// The values above, from the var file and runexec's lines themselves.
TEST(ReportWrapped, ValuesAreTheSideFilesOwn) {
    EXPECT_NE(readFile(wrapped + "/runsolver-cadical/result_php-9.var.txt").find("CPUTIME=3.09267\n"), std::string::npos);
    EXPECT_NE(readFile(wrapped + "/runsolver-cadical/result_php-9.var.txt").find("MAXRSS=9992\n"), std::string::npos);
    EXPECT_NE(readFile(wrapped + "/runexec-cryptominisat-memout/result_php-10.runexec.txt").find("memory=14999552B\n"),
              std::string::npos);
    EXPECT_NE(readFile(wrapped + "/runexec-cadical/result_php-9.runexec.txt").find("cputime=3.36965534s\n"),
              std::string::npos);
}

// TIMEOUT=true and MEMOUT=true together: the limit the watcher report names
// (a sample of a reused pid raised the other), time when no report says.
TEST(ReportWrapped, BothLimitFlagsTakeTheOneTheReportNames) {
    const std::string var = "# TIMEOUT: did the solver exceed the time limit?\nTIMEOUT=true\nMEMOUT=true\nCPUTIME=2.5\n"
                            "WCTIME=2.6\nMAXRSS=2048\nMAXVM=265182268\nEXITSTATUS=15\n";
    const std::string log = "c CaDiCaL Radically Simplified CDCL SAT Solver\nc Version sc2021\n";
    struct Case {
        const char* name;
        std::string watcher;  // none when empty
        const char* status;
        const char* reason;
    } cases[] = {
        {"time", "Maximum CPU time exceeded: sending SIGTERM then SIGKILL\nChild ended because it received signal 15 (SIGTERM)\n",
         "TIMEOUT", "runsolver: out of time"},
        {"memory", "Maximum VSize exceeded: sending SIGTERM then SIGKILL\nChild ended because it received signal 15 (SIGTERM)\n",
         "MEMOUT", "runsolver: out of memory"},
        {"none", "", "TIMEOUT", "runsolver: out of time"},
    };
    TempDir dir;
    fs::create_directories(dir / "c");
    for (const Case& c : cases) {
        writeFile(dir / (std::string("c/result_") + c.name + ".txt"), log);
        writeFile(dir / (std::string("c/result_") + c.name + ".var.txt"), var);
        if (!c.watcher.empty()) writeFile(dir / (std::string("c/result_") + c.name + ".watcher.txt"), c.watcher);
    }
    const RunResult outcome = runReport({"-q", "-o", dir / "out", dir / "c"});
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.status, 0);
    const auto rows = runsRows(dir / "out/runs.csv");
    ASSERT_EQ(rows.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        // Sorted by name: memory, none, time.
        const Case& c = cases[i == 0 ? 1 : i == 1 ? 2 : 0];
        auto row = rows[i];
        EXPECT_EQ(row["instance"], c.name);
        EXPECT_EQ(row["status"], c.status) << c.name;
        EXPECT_EQ(row["reason"], c.reason) << c.name;
        EXPECT_EQ(row["time_s"], "2.5");
        EXPECT_EQ(row["memory_mb"], "2");  // MAXRSS, not the foreign MAXVM
    }
    // The pid-reuse run of the fixtures: both flags, the CPU limit named.
    ::Run run;
    run.instance = "php-9";
    LogReader reader;
    LogFile file;
    ASSERT_TRUE(file.open(wrapped + "/runsolver-cadical-pid-reuse/result_php-9.txt"));
    readRun(reader, file,
            {{SideFile::RunsolverVar, wrapped + "/runsolver-cadical-pid-reuse/result_php-9.var.txt"},
             {SideFile::RunsolverWatcher, wrapped + "/runsolver-cadical-pid-reuse/result_php-9.watcher.txt"}},
            run);
    judgeRun(run, std::nullopt);
    EXPECT_EQ(run.status, Status::Timeout);
    EXPECT_EQ(run.reason, "runsolver: out of time");
    EXPECT_EQ(run.memoryMb, 10128 / 1024.0);
}

// minisat killed by runsolver: its buffered output never reached the log,
// which holds runsolver's report only; the var file says TIMEOUT.
TEST(ReportWrapped, MinisatKilledWithItsOutputLost) {
    const std::string folder = wrapped + "/runsolver-minisat/";
    const std::string text = readFile(folder + "result_php-9.txt");
    EXPECT_EQ(text.find("Number of variables"), std::string::npos);
    ::Run alone = runOf(text);  // without the var file: runsolver's report in the log
    EXPECT_EQ(alone.status, Status::Timeout);
    EXPECT_EQ(alone.reason, "runsolver: out of time");
    EXPECT_EQ(alone.solver, "minisat");  // from runsolver's command line
    EXPECT_TRUE(alone.end.noOutput);
    EXPECT_EQ(alone.time, 3.01084);
    EXPECT_EQ(alone.printedLimit, 3.0);
    ::Run run;
    LogReader reader;
    LogFile file;
    ASSERT_TRUE(file.open(folder + "result_php-9.txt"));
    readRun(reader, file, {{SideFile::RunsolverVar, folder + "result_php-9.var.txt"}}, run);
    judgeRun(run, std::nullopt);
    EXPECT_EQ(run.status, Status::Timeout);
    EXPECT_TRUE(run.end.noOutput);
    EXPECT_EQ(run.end.wrapper, "runsolver");
    // The solved runs of the same folder: minisat's lines between runsolver's.
    ::Run solvedRun = runOf(readFile(folder + "result_uf150-01.txt"));
    EXPECT_EQ(solvedRun.status, Status::Sat);
    EXPECT_EQ(solvedRun.conflicts, 429);
    EXPECT_EQ(solvedRun.reason, "");
}

// Lines as the wrappers leave them in a log: runsolver's timestamps come
// off, runexec's header and result lines are runexec's, not the solver's.
TEST(ReportWrapped, WrapperLinesInALog) {
    const std::string rule(80, '-');
    struct Case {
        const char* name;
        std::string log;
        Status status;
        const char* solver;
        std::optional<double> time;
    } cases[] = {
        {"timestamps", "0.00/0.00\tc CaDiCaL Radically Simplified CDCL SAT Solver\n0.00/0.00\tc Version sc2021\n"
                       "0.01/0.02\ts SATISFIABLE\n0.01/0.02\tv 1 -2 0\n",
         Status::Sat, "cadical sc2021", std::nullopt},
        {"not a timestamp", "c CaDiCaL Radically Simplified CDCL SAT Solver\nc Version sc2021\n1.5/2 s SATISFIABLE\n", Status::Unknown, "cadical sc2021", std::nullopt},
        {"runexec header", "cadical instances/x.cnf\n\n\n" + rule + "\n\n\nc CaDiCaL Radically Simplified CDCL SAT Solver\nc Version sc2021\ns UNSATISFIABLE\n",
         Status::Unsat, "cadical sc2021", std::nullopt},
        {"runexec lines inside", "c CaDiCaL Radically Simplified CDCL SAT Solver\nc Version sc2021\nterminationreason=cputime\ncputime=3.5s\nwalltime=3.6s\n"
                                 "memory=1048576B\nexitsignal=9\n",
         Status::Timeout, "cadical sc2021", 3.5},
        {"runexec failed", "2026-12-22 06:32:03,569 - CRITICAL - Cannot change into working directory\n"
                           "terminationreason=failed\n",
         Status::Error, "", std::nullopt},
        {"one line", "s SATISFIABLE\n", Status::Sat, "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ::Run run = runOf(c.log);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.solver, c.solver);
        EXPECT_EQ(run.time, c.time);
    }
    EXPECT_EQ(runOf(cases[3].log).memoryMb, 1.0);
    EXPECT_EQ(runOf(cases[3].log).reason, "runexec: out of time");
    EXPECT_EQ(runOf(cases[4].log).reason, "runexec: failed");
}

// Which files are a run's side files, and the stems and instance names logs get.
TEST(ReportWrapped, SideFileAndInstanceNames) {
    struct Case {
        const char* file;
        std::optional<SideFile> kind;
        const char* stem;  // the log stem it joins (side files), or the log's own stem
    } cases[] = {
        {"result_x.var.txt", SideFile::RunsolverVar, "result_x"},
        {"result_x.watcher.txt", SideFile::RunsolverWatcher, "result_x"},
        {"result_x.runexec.txt", SideFile::Runexec, "result_x"},
        {"x.var", SideFile::RunsolverVar, "x"},
        {"x.watcher", SideFile::RunsolverWatcher, "x"},
        {"x.var.txt.gz", SideFile::RunsolverVar, "x"},
        {"result_x.txt", std::nullopt, "result_x"},
        {"x.log.xz", std::nullopt, "x"},
        {"x.out.zst", std::nullopt, "x"},
        {"x", std::nullopt, "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string stem;
        EXPECT_EQ(sideFileOf(c.file, stem), c.kind);
        if (c.kind)
            EXPECT_EQ(stem, c.stem);
        else
            EXPECT_EQ(logStem(c.file), c.stem);
    }
    for (const auto& [file, instance] : std::vector<std::pair<std::string, std::string>>{
             {"result_x.txt.gz", "x"}, {"result_x.log.bz2", "x"}, {"x.out.lzma", "x"}, {"x.gz", "x"}, {"x.txt", "x"}})
        EXPECT_EQ(instanceName(file), instance) << file;
}

namespace {

// A campaign of two families with side files: runsolver's cadical on the
// pigeonholes and the small cases, runexec's on the random instances.
void makeCampaign(const std::string& root) {
    fs::create_directories(root + "/rs");
    fs::create_directories(root + "/re");
    for (const auto& entry : fs::directory_iterator(wrapped + "/runsolver-cadical"))
        if (entry.path().filename().string().find("uf") == std::string::npos)
            fs::copy(entry.path(), root + "/rs/" + entry.path().filename().string());
    for (const auto& entry : fs::directory_iterator(wrapped + "/runexec-cadical"))
        if (entry.path().filename().string().find("uf") != std::string::npos)
            fs::copy(entry.path(), root + "/re/" + entry.path().filename().string());
    // One side file each way of naming: runsolver users' "x.var" beside "x.log".
    fs::rename(root + "/rs/result_php-8.txt", root + "/rs/php-8.log");
    fs::rename(root + "/rs/result_php-8.var.txt", root + "/rs/php-8.var");
    fs::rename(root + "/rs/result_php-8.watcher.txt", root + "/rs/php-8.watcher");
}

// quorvex-report on all cores, where a second thread reads an archive ahead,
// and again on one, where it does not: the same messages, status and files.
// The arguments' "-o" folder is the first run's; the second writes beside it.
RunResult reportBothWays(std::vector<std::string> arguments) {
    const RunResult outcome = runReport(arguments);
    const auto out = std::find(arguments.begin(), arguments.end(), "-o");
    if (out == arguments.end() || out + 1 == arguments.end()) throw std::runtime_error("no -o folder");
    const std::string folder = *(out + 1);
    *(out + 1) = folder + "-one-core";
    RunOptions onOneCore;
    onOneCore.oneCore = true;
    const RunResult oneCore = runReport(arguments, onOneCore);
    EXPECT_EQ(oneCore.err, outcome.err);
    EXPECT_EQ(oneCore.status, outcome.status);
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(readFile(folder + "-one-core/" + name), readFile(entry.path().string())) << name;
    }
    return outcome;
}

}  // namespace

// A folder, an archive of every kind a campaign may be, gzipped logs and a
// .tar of them give the same runs apart from the log column, and the same
// summary; an archive's label is its file name less its suffix.
TEST(ReportArchives, OneCampaignInEveryPacking) {
    TempDir dir;
    makeCampaign(dir / "camp");
    const std::string in = "cd " + quoted(dir.path()) + " && ";
    shell(in + "tar -cJf camp.tar.xz camp && cp camp.tar.xz camp.txz");  // one top folder: the campaign's own
    shell(in + "tar -cf camp.tar camp && tar -czf camp.tar.gz camp && cp camp.tar.gz camp.tgz && tar -cjf camp.tar.bz2 camp");
    shell(in + "tar -C camp -cf - . | zstd -q -o camp.tar.zst");  // members ./rs/...
    shell(in + "cd camp && python3 -c \"import zipfile,os\nz=zipfile.ZipFile('../camp.zip','w',zipfile.ZIP_DEFLATED)\n"
               "for d,_,fs in sorted(os.walk('.')):\n    for f in sorted(fs): z.write(os.path.join(d,f),os.path.join(d,f)[2:])\"");
    shell(in + "cp -r camp gz && gzip -r gz && tar -cf gz.tar gz");
    struct Packing {
        const char* argument;
        const char* firstLog;  // runs.csv's log of the first run
    } packings[] = {
        {"camp", "re/result_uf150-01.txt"},
        {"camp.tar", "camp.tar:camp/re/result_uf150-01.txt"},
        {"camp.tar.gz", "camp.tar.gz:camp/re/result_uf150-01.txt"},
        {"camp.tgz", "camp.tgz:camp/re/result_uf150-01.txt"},
        {"camp.tar.xz", "camp.tar.xz:camp/re/result_uf150-01.txt"},
        {"camp.txz", "camp.txz:camp/re/result_uf150-01.txt"},
        {"camp.tar.bz2", "camp.tar.bz2:camp/re/result_uf150-01.txt"},
        {"camp.tar.zst", "camp.tar.zst:re/result_uf150-01.txt"},
        {"camp.zip", "camp.zip:re/result_uf150-01.txt"},
        {"gz", "re/result_uf150-01.txt.gz"},
        {"gz.tar", "gz.tar:gz/re/result_uf150-01.txt.gz"},
    };
    std::string runs, summary;
    for (const Packing& packing : packings) {
        SCOPED_TRACE(packing.argument);
        const std::string out = dir / (std::string("out-") + packing.argument);
        std::string labelled = "C=";
        labelled += dir / packing.argument;
        const RunResult outcome = reportBothWays({"-q", "-o", out, labelled});
        EXPECT_EQ(outcome.err, "");
        EXPECT_EQ(outcome.status, 0);
        const auto rows = runsRows(out + "/runs.csv");
        ASSERT_EQ(rows.size(), 12u);
        EXPECT_EQ(rows.front().at("log"), packing.firstLog);
        const std::string text = withoutColumn(readRunsCsv(out + "/runs.csv"), "log");
        const std::string both = readSummaryCsv(out + "/summary.csv") + readFile(out + "/families.csv");
        if (runs.empty()) {
            runs = text;
            summary = both;
            EXPECT_NE(both.find("\nC,12,8,4,4,0,2,0,2,0,"), std::string::npos) << both;
            EXPECT_NE(both.find("\nre,C,6,6,3,3,0,0,0,0,0,"), std::string::npos) << both;
            EXPECT_NE(both.find("\nrs,C,6,2,1,1,0,2,0,2,0,"), std::string::npos) << both;
            EXPECT_NE(runs.find("C,php-8,cadical sc2021,UNSAT,0.293696,"), std::string::npos) << runs;
        } else {
            EXPECT_EQ(text, runs);
            EXPECT_EQ(both, summary);
        }
    }
    // The label defaults to the file name less the archive's suffix.
    const RunResult outcome = reportBothWays({"-q", "-o", dir / "out-label", dir / "camp.tar.zst"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(runsRows(dir / "out-label/runs.csv").front().at("campaign"), "camp");
    for (const Packing& packing : packings) {
        const std::string name = packing.argument;
        if (name == "camp" || name == "gz") continue;
        SCOPED_TRACE(name);
        const std::string out = dir / ("label-" + name);
        EXPECT_EQ(runReport({"-q", "-o", out, dir / name}).status, 0);
        EXPECT_EQ(runsRows(out + "/runs.csv").front().at("campaign"), name == "gz.tar" ? "gz" : "camp");
    }
}

// Two folders at the top of an archive are its families; side files may come
// before their log in the archive.
TEST(ReportArchives, TopFoldersAreFamiliesAndSideFilesJoinInAnyOrder) {
    TempDir dir;
    makeCampaign(dir / "camp");
    const std::string in = "cd " + quoted(dir.path()) + "/camp && ";
    shell(in + "tar -cf ../sides-first.tar rs/result_php-9.var.txt rs/result_php-9.watcher.txt re/result_uf150-01.txt "
               "rs/result_php-9.txt re/result_uf150-01.runexec.txt");
    const RunResult outcome = reportBothWays({"-q", "-o", dir / "out", dir / "sides-first.tar"});
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.status, 0);
    const auto rows = runsRows(dir / "out/runs.csv");
    ASSERT_EQ(rows.size(), 2u);
    // In path order: re/ before rs/.
    EXPECT_EQ(rows[0].at("instance"), "uf150-01");
    EXPECT_EQ(rows[0].at("status"), "SAT");
    EXPECT_EQ(rows[0].at("time_s"), "0.006014");  // runexec's cputime, after the log in the archive
    EXPECT_EQ(rows[1].at("instance"), "php-9");
    EXPECT_EQ(rows[1].at("reason"), "runsolver: out of time");
    EXPECT_EQ(rows[1].at("time_s"), "3.09267");  // the var file's, before the log in the archive
    EXPECT_EQ(rows[1].at("log"), "sides-first.tar:rs/result_php-9.txt");
    const std::string families = readFile(dir / "out/families.csv");
    EXPECT_NE(families.find("\nre,sides-first,1,"), std::string::npos) << families;
    EXPECT_NE(families.find("\nrs,sides-first,1,"), std::string::npos) << families;
}

// A member cut off in a truncated .tar.xz, and a corrupt .gz log: ERROR runs,
// named on standard error, exit status 1; the rest is reported.
TEST(ReportArchives, BrokenArchivesAndLogsAreErrorRuns) {
    TempDir dir;
    fs::create_directories(dir / "big");
    fs::copy(wrapped + "/runexec-cadical/result_php-8.txt", dir / "big/result_php-8.txt");
    fs::copy(wrapped + "/runexec-cadical/result_uf150-01.txt", dir / "big/result_uf150-01.txt");
    // A log that xz cannot shrink much, so that the cut falls inside it.
    std::string noise = readFile(wrapped + "/runexec-cadical/result_php-9.txt");
    std::mt19937 random(7);
    for (int line = 0; line < 40000; ++line) {
        noise += "c ";
        for (int i = 0; i < 60; ++i) noise += static_cast<char>('!' + random() % 90);
        noise += '\n';
    }
    writeFile(dir / "big/result_php-9.txt", noise);
    const std::string in = "cd " + quoted(dir.path()) + " && ";
    shell(in + "tar -cJf full.tar.xz big/result_php-8.txt big/result_php-9.txt big/result_uf150-01.txt && "
               "head -c $(( $(stat -c %s full.tar.xz) / 2 )) full.tar.xz > cut.tar.xz");
    fs::create_directories(dir / "gz");
    shell(in + "gzip -c big/result_php-8.txt > gz/result_php-8.txt.gz && "
               "gzip -c big/result_php-9.txt | head -c 20000 > gz/result_php-9.txt.gz");
    const RunResult outcome = reportBothWays({"-q", "-o", dir / "out", dir / "cut.tar.xz", dir / "gz"});
    std::string err = "quorvex-report: cannot read ";
    err += dir / "cut.tar.xz";
    err += ":big/result_php-9.txt: Lzma library error:  No progress is possible\nquorvex-report: cannot read ";
    err += dir / "gz/result_php-9.txt.gz";
    err += ": truncated gzip input\nquorvex-report: 2 logs could not be read\n";
    EXPECT_EQ(outcome.err, err);
    EXPECT_EQ(outcome.status, 1);
    const auto rows = runsRows(dir / "out/runs.csv");
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].at("instance"), "php-8");
    EXPECT_EQ(rows[0].at("status"), "UNSAT");
    EXPECT_EQ(rows[1].at("instance"), "php-9");
    EXPECT_EQ(rows[1].at("status"), "ERROR");
    EXPECT_EQ(rows[1].at("reason"), "read error: Lzma library error:  No progress is possible");
    EXPECT_EQ(rows[2].at("status"), "UNSAT");
    EXPECT_EQ(rows[3].at("status"), "ERROR");
    EXPECT_EQ(rows[3].at("reason"), "read error: truncated gzip input");
}

// Compressed logs and side files inside an archive are decompressed as they
// are read; one that is corrupt is its run's fault, and the members after it
// are still read.
TEST(ReportArchives, CompressedMembersOfAnArchive) {
    TempDir dir;
    fs::create_directories(dir / "g");
    const std::string source = wrapped + "/runexec-cadical/";
    const std::string in = "cd " + quoted(dir.path()) + " && ";
    const std::string from = quoted(source);
    shell(in + "gzip -c " + from + "result_php-9.txt | head -c 1000 > g/result_php-9.txt.gz && "
               "gzip -c " + from + "result_php-8.txt > g/result_php-8.txt.gz && "
               "gzip -c " + from + "result_php-8.runexec.txt | head -c 300 > g/result_php-8.runexec.txt.gz && "
               "xz -c " + from + "result_uf150-01.txt > g/result_uf150-01.txt.xz && "
               "zstd -q -c " + from + "result_uf150-01.runexec.txt > g/result_uf150-01.runexec.txt.zst && "
               "tar -cf g.tar g/result_php-9.txt.gz g/result_php-8.runexec.txt.gz g/result_php-8.txt.gz "
               "g/result_uf150-01.txt.xz g/result_uf150-01.runexec.txt.zst");
    const RunResult outcome = reportBothWays({"-q", "-o", dir / "out", dir / "g.tar"});
    const std::string archive = dir / "g.tar";
    EXPECT_EQ(outcome.err, "quorvex-report: cannot read " + archive + ":g/result_php-8.txt.gz: " + archive +
                               ":g/result_php-8.runexec.txt.gz: truncated gzip input\n"
                               "quorvex-report: cannot read " + archive +
                               ":g/result_php-9.txt.gz: truncated gzip input\n"
                               "quorvex-report: 2 logs could not be read\n");
    EXPECT_EQ(outcome.status, 1);
    const auto rows = runsRows(dir / "out/runs.csv");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].at("instance"), "php-8");
    EXPECT_EQ(rows[0].at("status"), "ERROR");
    EXPECT_EQ(rows[0].at("reason"), "read error: " + archive + ":g/result_php-8.runexec.txt.gz: truncated gzip input");
    EXPECT_EQ(rows[1].at("instance"), "php-9");
    EXPECT_EQ(rows[1].at("status"), "ERROR");
    EXPECT_EQ(rows[1].at("reason"), "read error: truncated gzip input");
    EXPECT_EQ(rows[2].at("instance"), "uf150-01");
    EXPECT_EQ(rows[2].at("status"), "SAT");
    EXPECT_EQ(rows[2].at("time_s"), "0.006014");  // runexec's, from the zstd side file
    EXPECT_EQ(rows[2].at("log"), "g.tar:g/result_uf150-01.txt.xz");
}

// A member header damaged in a tar: libarchive skips to the next header that
// reads, and the skip is named, with exit status 1; the other members are read.
TEST(ReportArchives, ADamagedMemberHeaderIsNamed) {
    TempDir dir;
    fs::create_directories(dir / "camp");
    for (const char* name : {"a", "b", "c"})
        writeFile(dir / "camp/result_" + name + ".txt", "[runlim] time:\t\t\t0.25 seconds\ns UNSATISFIABLE\n");
    const std::string in = "cd " + quoted(dir.path()) + " && ";
    shell(in + "tar -cf camp.tar camp/result_a.txt camp/result_b.txt camp/result_c.txt");
    std::string bytes = readFile(dir / "camp.tar");
    ASSERT_GT(bytes.size(), 1124u);
    bytes[1024 + 100] = '9';  // the second member's mode: its checksum no longer holds
    writeFile(dir / "bad.tar", bytes);
    const RunResult outcome = reportBothWays({"-q", "-o", dir / "out", dir / "bad.tar"});
    std::string err = "quorvex-report: cannot read ";
    err += dir / "bad.tar";
    err += ": Damaged tar archive\nquorvex-report: 1 log could not be read\n";
    EXPECT_EQ(outcome.err, err);
    EXPECT_EQ(outcome.status, 1);
    const auto rows = runsRows(dir / "out/runs.csv");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].at("log"), "bad.tar:camp/result_a.txt");
    EXPECT_EQ(rows[1].at("log"), "bad.tar:camp/result_c.txt");
}

namespace {

// Every "@" of the text as the folder's path.
std::string inFolder(std::string text, const std::string& folder) {
    for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + folder.size()))
        text.replace(at, 1, folder);
    return text;
}

const std::string runsHeader =
    "campaign,instance,solver,status,time_s,wall_s,memory_mb,conflicts,decisions,propagations,log,reason,model,check,family\n";

}  // namespace

// A member that cannot be read at all (encrypted, packed by a zip method
// libarchive lacks, a hard link to a member the archive does not hold) is its
// run's read error, or its side file's, and the members after it are read; a
// member's own fault never hides a later break in the archive. encrypted.zip
// is made by Debian's zip (-P) in
// tests/fixtures/report/archives/make_archive_fixtures.sh.
TEST(ReportArchives, AnUnreadableMemberIsAnErrorRunAndTheRestIsRead) {
    TempDir dir;
    fs::copy(std::string(REPORT_FIXTURES_DIR) + "/archives/encrypted.zip", dir / "encrypted.zip");
    const std::string log = "[runlim] time:\t\t\t0.25 seconds\ns UNSATISFIABLE\n";
    fs::create_directories(dir / "camp");
    for (const char* name : {"a", "c", "d"}) writeFile(dir / "camp/result_" + name + ".txt", log);
    writeFile(dir / "camp/result_b.txt", log);
    const std::string in = "cd " + quoted(dir.path()) + " && ";
    // Stored members with their sizes in their headers: the second one's method
    // then made 19 (IBM's LZ77), which libarchive cannot unpack.
    shell(in + "python3 -c \"import zipfile\nz=zipfile.ZipFile('method.zip','w')\n"
               "for n in 'abc': z.write('camp/result_'+n+'.txt')\"");
    std::string zip = readFile(dir / "method.zip");
    const std::size_t second = zip.find("PK\x03\x04", 1);
    ASSERT_NE(second, std::string::npos);
    zip[second + 8] = 19;
    writeFile(dir / "method.zip", zip);
    // A gzipped log cut short, then a member whose header is damaged.
    shell(in + "gzip -c < camp/result_b.txt | head -c 20 > camp/result_b.txt.gz && "
               "tar -cf cut.tar camp/result_a.txt camp/result_b.txt.gz camp/result_c.txt camp/result_d.txt");
    std::string tar = readFile(dir / "cut.tar");
    ASSERT_EQ(tar.substr(2048, 17), "camp/result_c.txt");
    tar[2048 + 100] = '9';  // its mode: the checksum no longer holds
    writeFile(dir / "cut.tar", tar);
    // A log and a side file that are hard links to members taken out of the tar.
    fs::create_directories(dir / "m");
    writeFile(dir / "m/result_a.txt", log);
    writeFile(dir / "m/result_a.var.txt", "CPUTIME=1.5\nWCTIME=1.6\n");
    writeFile(dir / "m/result_c.txt", "[runlim] time:\t\t\t0.5 seconds\ns SATISFIABLE\n");
    shell(in + "ln m/result_a.txt m/result_b.txt && ln m/result_a.var.txt m/result_c.var.txt && "
               "tar --sort=name -cf missing.tar m && tar --delete -f missing.tar m/result_a.txt m/result_a.var.txt");
    struct Case {
        const char* archive;
        const char* runs;  // runs.csv less its header, "@" for the folder
        const char* err;
    } cases[] = {
        {"encrypted.zip",
         "encrypted,a,,UNSAT,0.25,,,,,,encrypted.zip:camp/result_a.txt,,,,\n"
         "encrypted,b,,ERROR,,,,,,,encrypted.zip:camp/result_b.txt,read error: encrypted,,,\n"
         "encrypted,c,,ERROR,0.25,,,,,,encrypted.zip:camp/result_c.txt,"
         "read error: @/encrypted.zip:camp/result_c.var.txt: encrypted,,,\n"
         "encrypted,d,,UNSAT,0.25,,,,,,encrypted.zip:camp/result_d.txt,,,,\n",
         "quorvex-report: cannot read @/encrypted.zip:camp/result_b.txt: encrypted\n"
         "quorvex-report: cannot read @/encrypted.zip:camp/result_c.txt: "
         "@/encrypted.zip:camp/result_c.var.txt: encrypted\n"
         "quorvex-report: cannot read @/encrypted.zip:camp/result_e.var.txt: encrypted\n"
         "quorvex-report: 3 logs could not be read\n"},
        {"method.zip",
         "method,a,,UNSAT,0.25,,,,,,method.zip:camp/result_a.txt,,,,\n"
         "method,b,,ERROR,,,,,,,method.zip:camp/result_b.txt,"
         "read error: Unsupported ZIP compression method (19: ibm-lz777),,,\n"
         "method,c,,UNSAT,0.25,,,,,,method.zip:camp/result_c.txt,,,,\n",
         "quorvex-report: cannot read @/method.zip:camp/result_b.txt: "
         "Unsupported ZIP compression method (19: ibm-lz777)\n"
         "quorvex-report: 1 log could not be read\n"},
        {"cut.tar",
         "cut,a,,UNSAT,0.25,,,,,,cut.tar:camp/result_a.txt,,,,\n"
         "cut,b,,ERROR,,,,,,,cut.tar:camp/result_b.txt.gz,read error: truncated gzip input,,,\n"
         "cut,d,,UNSAT,0.25,,,,,,cut.tar:camp/result_d.txt,,,,\n",
         "quorvex-report: cannot read @/cut.tar: Damaged tar archive\n"
         "quorvex-report: cannot read @/cut.tar:camp/result_b.txt.gz: truncated gzip input\n"
         "quorvex-report: 2 logs could not be read\n"},
        {"missing.tar",
         "missing,b,,ERROR,,,,,,,missing.tar:m/result_b.txt,"
         "read error: hard link to a missing member m/result_a.txt,,,\n"
         "missing,c,,ERROR,0.5,,,,,,missing.tar:m/result_c.txt,"
         "read error: @/missing.tar:m/result_c.var.txt: hard link to a missing member m/result_a.var.txt,,,\n",
         "quorvex-report: cannot read @/missing.tar:m/result_b.txt: hard link to a missing member m/result_a.txt\n"
         "quorvex-report: cannot read @/missing.tar:m/result_c.txt: "
         "@/missing.tar:m/result_c.var.txt: hard link to a missing member m/result_a.var.txt\n"
         "quorvex-report: 2 logs could not be read\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive);
        const std::string out = dir / (std::string("out-") + c.archive);
        const RunResult outcome = reportBothWays({"-q", "-o", out, dir / c.archive});
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, inFolder(c.err, dir.path()));
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(readRunsCsv(out + "/runs.csv"), runsHeader + inFolder(c.runs, dir.path()));
    }
}

// Where no thread can be made, an archive is read on the reading thread, as on
// one core: the same report, never an abort. -j 1, since a folder's workers
// would need threads of their own.
TEST(ReportArchives, ReadOnTheReadingThreadWhereNoThreadCanBeMade) {
    TempDir dir;
    makeCampaign(dir / "camp");
    shell("cd " + quoted(dir.path()) + " && tar -cJf camp.tar.xz camp");
    fs::copy(std::string(REPORT_FIXTURES_DIR) + "/archives/encrypted.zip", dir / "encrypted.zip");
    for (const char* archive : {"camp.tar.xz", "encrypted.zip"}) {
        SCOPED_TRACE(archive);
        const std::string out = dir / (std::string("out-") + archive);
        const RunResult outcome = runReport({"-q", "-j", "1", "-o", out, dir / archive});
        RunOptions noThreads;
        noThreads.noThreads = true;
        const RunResult without = runReport({"-q", "-j", "1", "-o", out + "-without", dir / archive}, noThreads);
        EXPECT_EQ(without.out, outcome.out);
        EXPECT_EQ(without.err, outcome.err);
        EXPECT_EQ(without.status, outcome.status);
        EXPECT_EQ(listDirectory(out + "-without"), listDirectory(out));
        for (const std::string& name : listDirectory(out))
            EXPECT_EQ(readFile(out + "-without/" + name), readFile(out + "/" + name)) << name;
    }
}

// A tar's hard link, a second name of a file written with no data of its own,
// is read as the member it names: the archive gives the runs of its folder,
// packed in any order and compressed or not. The folder's hard links: a log
// and its runexec file; a side file alone; a log named for a hidden file; a
// side file named for a log's bytes. In name order (--sort=name) the hidden
// file and that log come first and hold the data.
TEST(ReportArchives, AHardLinkIsReadAsTheMemberItNames) {
    TempDir dir;
    makeCampaign(dir / "camp");
    const std::string in = "cd " + quoted(dir.path()) + " && ";
    shell(in + "cd camp && ln re/result_uf150-01.txt re/result_uf150-01-copy.txt && "
               "ln re/result_uf150-01.runexec.txt re/result_uf150-01-copy.runexec.txt && "
               "cp rs/result_php-10.txt rs/result_php-10b.txt && "
               "ln rs/result_php-10.var.txt rs/result_php-10b.var.txt && "
               "cp re/result_uf200-02.txt re/.result_uf200-02.kept && "
               "ln re/.result_uf200-02.kept re/result_uf200-02-kept.txt && "
               "cp re/result_uf300-02.runexec.txt re/result_r.txt && cp re/result_uf300-02.txt re/result_s.txt && "
               "ln re/result_r.txt re/result_s.runexec.txt");
    shell(in + "tar -cf listed.tar camp && tar --sort=name -cf camp.tar camp && "
               "tar --sort=name -czf camp.tar.gz camp && cp camp.tar.gz camp.tgz && "
               "tar --sort=name -cJf camp.tar.xz camp && tar --sort=name -cjf camp.tar.bz2 camp && "
               "tar --sort=name -cf - camp | zstd -q -o camp.tar.zst");
    // GNU tar wrote each second name as a hard link.
    shell(in + "test $(tar -tvf camp.tar | grep -c ' link to ') -eq 5");
    const RunResult folder = runReport({"-q", "-o", dir / "out-camp", "C=" + dir / "camp"});
    EXPECT_EQ(folder.err, "");
    EXPECT_EQ(folder.status, 0);
    const std::string runs = readRunsCsv(dir / "out-camp/runs.csv");
    EXPECT_EQ(runsRows(dir / "out-camp/runs.csv").size(), 17u);
    for (const char* archive : {"listed.tar", "camp.tar", "camp.tar.gz", "camp.tgz", "camp.tar.xz", "camp.tar.bz2",
                                "camp.tar.zst"}) {
        SCOPED_TRACE(archive);
        const std::string out = dir / (std::string("out-") + archive);
        const RunResult outcome = reportBothWays({"-q", "-o", out, "C=" + dir / archive});
        EXPECT_EQ(outcome.err, "");
        EXPECT_EQ(outcome.status, 0);
        // The log column names the member: the archive's file and the campaign's folder, then the folder's path.
        const std::string text = readRunsCsv(out + "/runs.csv");
        const std::string prefix = std::string(",") + archive + ":camp/";
        std::string logs;
        std::size_t from = 0;
        for (std::size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, from)) {
            logs += text.substr(from, at - from + 1);
            from = at + prefix.size();
        }
        logs += text.substr(from);
        EXPECT_EQ(logs, runs);
        for (const char* table : {"summary.csv", "families.csv", "disagreements.csv"})
            EXPECT_EQ(readFile(out + "/" + table), readFile(dir / "out-camp/" + table)) << table;
    }
}
