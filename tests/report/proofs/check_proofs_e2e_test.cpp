// --check-proofs end to end: the real binary runs a stand-in checker
// (proof-runs/checker.sh) on real cadical runs and their DRAT proofs: the
// command's words and placeholders, the limit and the kill of a process
// group, the same output on one job as on eight, nothing written beside the
// logs, the errors before anything runs, and checks reused or run again;
// then drat-trim itself, when it is on PATH.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "run_report.hpp"

namespace {

namespace fs = std::filesystem;

const std::string fixtures = std::string(REPORT_FIXTURES_DIR) + "/proof-runs";
const std::string checker = fixtures + "/checker.sh";
const std::string tryHelp = "Try 'quorvex-report --help' for more information.\n";
const std::vector<std::string> unsatLogs = {"result_php-5.txt", "result_triv-empty-clause.txt", "result_uf60-u00.txt"};

// A copy of the fixture's campaign and formulas in dir: cadical-drat/ and formulas/.
void copyCampaign(const TempDir& dir, const std::string& campaign = "cadical-drat") {
    fs::copy(fixtures + "/cadical-drat", dir / campaign, fs::copy_options::recursive);
    if (!fs::exists(dir / "formulas")) fs::copy(fixtures + "/formulas", dir / "formulas", fs::copy_options::recursive);
}

// Every file under root with its size, modification time and text: what "nothing changed" compares.
std::string treeOf(const std::string& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        struct stat info;
        lstat(entry.path().c_str(), &info);
        std::string& line = files[fs::relative(entry.path(), root).string()];
        line = std::to_string(info.st_mode) + " " + std::to_string(info.st_size) + " " +
               std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec);
        if (entry.is_regular_file()) line += "\n" + readFile(entry.path());
    }
    std::string tree;
    for (const auto& [path, line] : files) tree += path + " " + line + "\n";
    return tree;
}

// The last line of a kept check's record: how it ended.
std::string endOf(const std::string& record) {
    const std::string text = readFile(record);
    const std::size_t at = text.rfind("\nend ");
    return at == std::string::npos ? "<no end in " + record + ">" : text.substr(at + 1);
}

std::vector<std::string> with(std::vector<std::string> arguments, const std::vector<std::string>& more) {
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

RunOptions withSetting(const std::string& setting) {
    RunOptions options;
    options.environment = {setting};
    return options;
}

std::size_t linesIn(const std::string& path) {
    const std::string text = readFile(path);
    return text.starts_with("<missing") ? 0 : static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Every process the file names (one pid a word) is gone or a zombie within about two seconds.
void expectAllEnded(const std::string& pidsFile) {
    std::istringstream pids(readFile(pidsFile));
    for (int pid; pids >> pid;) {
        std::string state;
        for (int wait = 0; wait < 200; ++wait) {
            std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
            std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
            state = all.empty() ? "gone" : all.substr(all.rfind(')') + 2, 1);
            if (state == "gone" || state == "Z") break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(state == "gone" || state == "Z") << pid << " " << state;
    }
}

}  // namespace

// The checker gets its words as written and the paths as words of their own,
// whatever they hold: no shell ever sees them.
TEST(CheckProofsEndToEnd, ThePathsAreArgvWordsWhateverTheyHold) {
    TempDir dir;
    const std::string odd = "it's $HOME; *|`touch x` & \"q\"";
    const std::string campaign = dir / ("camp " + odd);
    fs::create_directories(campaign);
    fs::create_directories(dir / "f (1)");
    fs::copy_file(fixtures + "/cadical-drat/result_php-5.txt", campaign + "/result_" + odd + ".txt");
    fs::copy_file(fixtures + "/cadical-drat/php-5.drat", campaign + "/" + odd + ".drat");
    fs::copy_file(fixtures + "/formulas/php-5.cnf", dir / ("f (1)/" + odd + ".cnf"));
    // The checker itself in a folder whose name needs quoting.
    fs::create_directories(dir / "my checker");
    fs::copy_file(checker, dir / "my checker/checker.sh");
    const std::string command =
        "'" + dir / "my checker/checker.sh" + "' args \"two words\" 'a'\"b\"\\ c {formula} --proof={proof} '$HOME'";
    const RunResult outcome = runReport({"-q", "-o", dir / "out", "L=" + campaign, "--cnf", dir / "f (1)", "--check-proofs", command},
                                        inDirectory(dir.path()));
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.status, 0);
    const std::string kept = dir / ("out/proofs/L/result_" + odd + ".txt.check");
    EXPECT_EQ(readFile(kept), "[two words]\n[ab c]\n[" + dir / ("f (1)/" + odd + ".cnf") + "]\n[--proof=" + campaign +
                                  "/" + odd + ".drat]\n[$HOME]\ns VERIFIED\n");
    EXPECT_EQ(endOf(kept + ".end"), "end exit 0\n");
    EXPECT_FALSE(fileExists(dir / "x"));  // no backquote ran
}

// Each ending as the record keeps it, the checker's output whole, and what
// standard error says of the checks that passed the limit.
TEST(CheckProofsEndToEnd, EachEndingIsKeptWithTheOutput) {
    TempDir dir;
    copyCampaign(dir);
    // Each check's output is read as a checker's: the proof column and the
    // reason of each UNSAT run say what it said, or that the limit killed it.
    struct Case {
        const char* mode;
        std::string output, end, proof, reason;
    };
    const std::vector<Case> cases = {
        {"reject", "s NOT VERIFIED\n", "end exit 1\n", "REJECTED", "drat-trim: s NOT VERIFIED"},
        {"crash", "c checking\n", "end signal 11\n", "NO VERDICT", "checker: no verdict line"},
        // The checker and its child ignore SIGTERM: SIGKILL ends them once the grace is over.
        {"stubborn", "c started\n", "end timeout 9\n", "TIMEOUT", "--check-proofs: killed past --proof-limit"},
        // The checker ends on SIGTERM; the child it leaves, which ignores it, goes with the group.
        {"leaves", "c started\n", "end timeout 15\n", "TIMEOUT", "--check-proofs: killed past --proof-limit"},
    };
    for (const Case& one : cases) {
        const std::string out = dir / ("out-" + std::string(one.mode));
        const auto start = std::chrono::steady_clock::now();
        const RunResult outcome =
            runReport({"-q", "-o", out, dir / "cadical-drat", "--cnf", dir / "formulas", "--proof-limit", "0.5",
                       "--check-proofs", checker + " " + one.mode + " {formula} {proof}"},
                      withSetting("CHECKER_PIDS=" + dir / "pids"));
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(took, 30) << one.mode;  // the checkers sleep 60 s
        std::string err;
        if (std::string_view(one.end).starts_with("end timeout"))
            for (const std::string& log : unsatLogs)
                err += "quorvex-report: warning: the proof check of cadical-drat: " + log +
                       " passed --proof-limit 0.5 s and was killed\n";
        EXPECT_EQ(outcome.err, err) << one.mode;
        EXPECT_EQ(outcome.status, 0) << one.mode;
        for (const std::string& log : unsatLogs) {
            EXPECT_EQ(readFile(out + "/proofs/cadical-drat/" + log + ".check"), one.output) << one.mode << " " << log;
            EXPECT_EQ(endOf(out + "/proofs/cadical-drat/" + log + ".check.end"), one.end) << one.mode << " " << log;
        }
        // The SAT run has no check.
        EXPECT_FALSE(fileExists(out + "/proofs/cadical-drat/result_uf50-s00.txt.check")) << one.mode;
        for (const auto& row : runsRows(out + "/runs.csv")) {
            const bool unsat = row.at("status") == "UNSAT";
            EXPECT_EQ(row.at("proof"), unsat ? one.proof : "") << one.mode << " " << row.at("log");
            EXPECT_EQ(row.at("reason"), unsat ? one.reason : "") << one.mode << " " << row.at("log");
        }
    }
    // No child of a killed group outlived it.
    expectAllEnded(dir / "pids");
}

// Nine checks on one job or on eight: the same report, the same kept checks, the same standard error.
TEST(CheckProofsEndToEnd, EightJobsGiveWhatOneGives) {
    TempDir dir;
    for (const char* campaign : {"a", "b", "c"}) copyCampaign(dir, campaign);
    fs::remove(dir / "b/php-5.drat");  // a run without a proof, named on standard error
    std::map<std::string, RunResult> outcomes;
    for (const char* jobs : {"1", "8"}) {
        outcomes[jobs] = runReport({"-q", "-j", jobs, "-o", dir / ("out" + std::string(jobs)), dir / "a", dir / "b",
                                    dir / "c", "--cnf", dir / "formulas", "--check-proofs",
                                    checker + " slow 0.2 {formula} {proof}"});
        EXPECT_EQ(outcomes[jobs].status, 0) << jobs;
    }
    EXPECT_EQ(outcomes["1"].err,
              "quorvex-report: warning: b: result_php-5.txt: no proof beside the log ({name}.drat, .lrat, .frat, .pbp, "
              ".rup or .proof, compressed or not)\n");
    EXPECT_EQ(outcomes["8"].err, outcomes["1"].err);
    // The same files with the same texts; only the times they were made differ.
    std::vector<std::string> one, eight;
    for (const auto& entry : fs::recursive_directory_iterator(dir / "out1/proofs")) one.push_back(fs::relative(entry.path(), dir / "out1").string());
    for (const auto& entry : fs::recursive_directory_iterator(dir / "out8/proofs")) eight.push_back(fs::relative(entry.path(), dir / "out8").string());
    std::sort(one.begin(), one.end());
    std::sort(eight.begin(), eight.end());
    EXPECT_EQ(one, eight);
    EXPECT_EQ(one.size(), 3u + 8u * 2u);  // three folders, eight checks of two files each
    for (const std::string& path : one) EXPECT_EQ(readFile(dir / "out1/" + path), readFile(dir / "out8/" + path)) << path;
    EXPECT_EQ(readFile(dir / "out1/runs.csv"), readFile(dir / "out8/runs.csv"));
}

// The campaign and the formulas are only read: a compressed proof is
// unpacked into the report's temporary folder, and that is gone once the
// report is written.
TEST(CheckProofsEndToEnd, NothingIsWrittenBesideTheLogs) {
    TempDir dir;
    copyCampaign(dir);
    const std::string proof = readFile(dir / "cadical-drat/php-5.drat");
    ASSERT_EQ(runChild("/bin/gzip", {dir / "cadical-drat/php-5.drat"}).status, 0);
    ASSERT_TRUE(fileExists(dir / "cadical-drat/php-5.drat.gz"));
    const std::string campaignBefore = treeOf(dir / "cadical-drat"), formulasBefore = treeOf(dir / "formulas");
    const RunResult outcome = runReport({"-q", "-o", dir / "out", dir / "cadical-drat", "--cnf", dir / "formulas",
                                         "--check-proofs", checker + " cat {formula} {proof}"},
                                        inDirectory(dir / "cadical-drat"));
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(treeOf(dir / "cadical-drat"), campaignBefore);
    EXPECT_EQ(treeOf(dir / "formulas"), formulasBefore);
    // The checker read the proof unpacked, and the record names the proof as found.
    EXPECT_EQ(readFile(dir / "out/proofs/cadical-drat/result_php-5.txt.check"), proof);
    EXPECT_NE(readFile(dir / "out/proofs/cadical-drat/result_php-5.txt.check.end")
                  .find("\nproof " + dir / "cadical-drat/php-5.drat.gz\n"),
              std::string::npos);
    EXPECT_EQ(listDirectory(dir.path()), (std::vector<std::string>{"cadical-drat", "formulas", "out"}));
    EXPECT_FALSE(fileExists(dir / "out/.unpacked"));
    // A compressed formula is given unpacked too.
    const std::string formula = readFile(dir / "formulas/php-5.cnf");
    ASSERT_EQ(runChild("/bin/gzip", {dir / "formulas/php-5.cnf"}).status, 0);
    const std::string formulasNow = treeOf(dir / "formulas");
    const RunResult again = runReport({"-q", "-o", dir / "again", dir / "cadical-drat", "--cnf", dir / "formulas",
                                       "--check-proofs", checker + " cat {proof} {formula}"});
    EXPECT_EQ(again.err, "");
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(readFile(dir / "again/proofs/cadical-drat/result_php-5.txt.check"), formula);
    EXPECT_EQ(treeOf(dir / "cadical-drat"), campaignBefore);
    EXPECT_EQ(treeOf(dir / "formulas"), formulasNow);
    EXPECT_FALSE(fileExists(dir / "again/.unpacked"));
}

// --proof-name names the proof from the log's folder; without it, such a
// proof is not found, and standard error names the runs left unchecked.
TEST(CheckProofsEndToEnd, ProofNamePattern) {
    TempDir dir;
    copyCampaign(dir);
    fs::create_directories(dir / "cadical-drat/proofs");
    for (const char* name : {"php-5", "uf60-u00", "triv-empty-clause"})
        fs::rename(dir / ("cadical-drat/" + std::string(name) + ".drat"),
                   dir / ("cadical-drat/proofs/" + std::string(name) + "-cadical.txt"));
    const std::vector<std::string> base = {"-q", dir / "cadical-drat", "--cnf", dir / "formulas", "--check-proofs",
                                           checker + " args {proof}"};
    const RunResult named = runReport(with(base, {"-o", dir / "named", "--proof-name", "proofs/{name}-cadical.txt"}));
    EXPECT_EQ(named.err, "");
    EXPECT_EQ(named.status, 0);
    EXPECT_EQ(readFile(dir / "named/proofs/cadical-drat/result_php-5.txt.check"),
              "[" + dir / "cadical-drat/proofs/php-5-cadical.txt" + "]\ns VERIFIED\n");
    const RunResult unnamed = runReport(with(base, {"-o", dir / "unnamed"}));
    std::string err;
    for (const std::string& log : unsatLogs)
        err += "quorvex-report: warning: cadical-drat: " + log +
               ": no proof beside the log ({name}.drat, .lrat, .frat, .pbp, .rup or .proof, compressed or not)\n";
    EXPECT_EQ(unnamed.err, err);
    EXPECT_EQ(unnamed.status, 0);
    EXPECT_FALSE(fileExists(dir / "unnamed/proofs/cadical-drat"));
}

// A campaign archive's proofs stay inside it: its UNSAT runs are named unchecked.
TEST(CheckProofsEndToEnd, AnArchiveCampaignIsNotChecked) {
    TempDir dir;
    copyCampaign(dir);
    ASSERT_EQ(runChild("/bin/tar", {"-cf", dir / "cadical-drat.tar", "-C", dir.path(), "cadical-drat"}).status, 0);
    const RunResult outcome = runReport({"-q", "-o", dir / "out", dir / "cadical-drat.tar", "--cnf", dir / "formulas",
                                         "--check-proofs", checker + " args {proof}"});
    EXPECT_EQ(outcome.err,
              "quorvex-report: warning: campaign cadical-drat is an archive: the proofs of its 3 UNSAT runs are not "
              "checked (proofs inside archives are not read; extract it to check them)\n");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_FALSE(fileExists(dir / "out/proofs/cadical-drat"));
}

// A check that cannot run is an error before anything is read, with nothing written.
TEST(CheckProofsEndToEnd, ErrorsBeforeAnythingRuns) {
    TempDir dir;
    copyCampaign(dir);
    const std::string campaign = dir / "cadical-drat", formulas = dir / "formulas";
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"--cnf", formulas, "--check-proofs", "no-such-checker-here {formula} {proof}"},
         "--check-proofs: checker 'no-such-checker-here' not found on PATH"},
        {{"--cnf", formulas, "--check-proofs", fixtures + "/README.md {proof}"},
         "--check-proofs: checker '" + fixtures + "/README.md' is not an executable file"},
        {{"--check-proofs", checker + " args {formula} {proof}"},
         "--check-proofs needs --cnf DIR: the checker is given each instance's formula"},
        {{"--cnf", formulas, "--check-proofs", "'" + checker + " {proof}"},
         "--check-proofs ''" + checker + " {proof}': the command's ' quote is not closed"},
        {{"--cnf", formulas, "--check-proofs", " "}, "--check-proofs ' ': the command is empty"},
        {{"--cnf", formulas, "--check-proofs", "{proof} {formula}"},
         "--check-proofs '{proof} {formula}': the checker's own name cannot be a placeholder"},
        {{"--cnf", formulas, "--proof-limit", "10"}, "--proof-limit needs --check-proofs"},
        {{"--cnf", formulas, "--recheck-proofs"}, "--recheck-proofs needs --check-proofs"},
        {{"--proof-name", "{name}.drat"}, "--proof-name needs --check-proofs"},
        {{"--proof-name", "/p/{name}.drat"}, "--proof-name '/p/{name}.drat': the pattern is a path relative to the log's folder"},
        {{"--proof-limit", "0"}, "invalid proof limit '0': a positive number of seconds up to 10000000 is needed"},
        {{"--proof-limit", "1e8"}, "invalid proof limit '1e8': a positive number of seconds up to 10000000 is needed"},
        {{"--proof-limit=5s"}, "invalid proof limit '5s': a positive number of seconds up to 10000000 is needed"},
        {{campaign, "--check-proofs"}, "option '--check-proofs' needs an argument"},
    };
    for (const Case& one : cases) {
        const RunResult outcome = runReport(with({"-o", dir / "out", campaign}, one.arguments),
                                            withSetting("CHECKER_RUNS=" + dir / "runs"));
        EXPECT_EQ(outcome.err, "quorvex-report: " + one.message + "\n" + tryHelp) << one.message;
        EXPECT_EQ(outcome.status, 2) << one.message;
        EXPECT_EQ(outcome.out, "") << one.message;
        EXPECT_FALSE(fileExists(dir / "out")) << one.message;
    }
    EXPECT_FALSE(fileExists(dir / "runs"));
}

// The checks kept in the report being replaced are taken over, not run again,
// unless --recheck-proofs asks, or what they were asked differs: the
// command, the proof, or a limit longer than the one they timed out under.
TEST(CheckProofsEndToEnd, KeptChecksAreReusedUnlessAsked) {
    TempDir dir;
    copyCampaign(dir);
    const std::string runs = dir / "runs";
    const RunOptions counted = withSetting("CHECKER_RUNS=" + runs);
    const auto report = [&](const std::vector<std::string>& more, const std::string& mode = "args") {
        return runReport(with({"-q", "-o", dir / "out", dir / "cadical-drat", "--cnf", dir / "formulas",
                               "--check-proofs", checker + " " + mode + " {proof}"},
                              more),
                         counted);
    };
    const std::string php5 = dir / "out/proofs/cadical-drat/result_php-5.txt.check";
    ASSERT_EQ(report({}).status, 0);
    EXPECT_EQ(linesIn(runs), 3u);
    const std::string first = readFile(php5), firstRecord = readFile(php5 + ".end");
    struct Step {
        const char* what;
        std::vector<std::string> more;
        std::string mode;
        std::size_t runsAfter;
    };
    const std::vector<Step> steps = {
        {"the same again", {}, "args", 3},
        {"asked again", {"--recheck-proofs"}, "args", 6},
        {"another limit, not timed out", {"--proof-limit", "100"}, "args", 6},
        {"another command", {}, "reject", 9},
        {"back to the first", {}, "args", 12},
    };
    for (const Step& step : steps) {
        const RunResult outcome = report(step.more, step.mode);
        EXPECT_EQ(outcome.err, "") << step.what;
        EXPECT_EQ(outcome.status, 0) << step.what;
        EXPECT_EQ(linesIn(runs), step.runsAfter) << step.what;
    }
    EXPECT_EQ(readFile(php5), first);
    EXPECT_EQ(readFile(php5 + ".end"), firstRecord);
    // A proof made anew is checked anew.
    std::filesystem::last_write_time(dir / "cadical-drat/php-5.drat", std::filesystem::file_time_type::clock::now());
    ASSERT_EQ(report({}).status, 0);
    EXPECT_EQ(linesIn(runs), 13u);
    // A timeout stands for as long a limit, not for a longer one.
    ASSERT_EQ(report({"--proof-limit", "0.3"}, "leaves").status, 0);
    EXPECT_EQ(linesIn(runs), 16u);
    ASSERT_EQ(report({"--proof-limit", "0.2"}, "leaves").status, 0);
    EXPECT_EQ(linesIn(runs), 16u);
    EXPECT_EQ(endOf(php5 + ".end"), "end timeout 15\n");
    ASSERT_EQ(report({"--proof-limit", "0.6"}, "leaves").status, 0);
    EXPECT_EQ(linesIn(runs), 19u);
    // Another output folder keeps none.
    ASSERT_EQ(runReport({"-q", "-o", dir / "other", dir / "cadical-drat", "--cnf", dir / "formulas", "--check-proofs",
                         checker + " args {proof}"},
                        counted)
                  .status,
              0);
    EXPECT_EQ(linesIn(runs), 22u);
}

// drat-trim itself on cadical's text DRAT proofs: each one verified.
TEST(CheckProofsEndToEnd, DratTrimVerifiesCadicalsProofs) {
    bool found = false;
    if (const char* path = std::getenv("PATH")) {
        std::istringstream folders(path);
        for (std::string folder; std::getline(folders, folder, ':');)
            found = found || access((folder + "/drat-trim").c_str(), X_OK) == 0;
    }
    if (!found) GTEST_SKIP() << "drat-trim is not on PATH";
    TempDir dir;
    copyCampaign(dir);
    const RunResult outcome = runReport({"-q", "-o", dir / "out", dir / "cadical-drat", "--cnf", dir / "formulas",
                                         "--check-proofs", "drat-trim {formula} {proof}"});
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.status, 0);
    for (const std::string& log : unsatLogs) {
        EXPECT_NE(readFile(dir / "out/proofs/cadical-drat/" + log + ".check").find("s VERIFIED"), std::string::npos) << log;
        EXPECT_EQ(endOf(dir / "out/proofs/cadical-drat/" + log + ".check.end"), "end exit 0\n") << log;
    }
}

// A stop signal while checks run ends their process groups too, and leaves no report.
TEST(CheckProofsEndToEnd, AStopEndsTheChecksGroups) {
    TempDir dir;
    copyCampaign(dir);
    RunOptions options = withSetting("CHECKER_PIDS=" + dir / "pids");
    ChildProcess report(REPORT_BIN,
                        {"-q", "-j", "3", "-o", dir / "out", dir / "cadical-drat", "--cnf", dir / "formulas",
                         "--check-proofs", checker + " stubborn {proof}"},
                        options);
    for (int wait = 0; wait < 10000 && linesIn(dir / "pids") < 3; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(linesIn(dir / "pids"), 3u);
    kill(report.pid(), SIGTERM);
    const RunResult outcome = report.wait();
    EXPECT_EQ(outcome.status, 143);
    EXPECT_FALSE(fileExists(dir / "out"));
    expectAllEnded(dir / "pids");
}

// A report's proofs/ is replaced with it only while it holds the checks' files alone.
TEST(CheckProofsEndToEnd, AProofsFolderWithAFileOfTheUsersIsKept) {
    TempDir dir;
    copyCampaign(dir);
    const std::vector<std::string> arguments = {"-q", "-o", dir / "out", dir / "cadical-drat", "--cnf", dir / "formulas",
                                                "--check-proofs", checker + " args {proof}"};
    ASSERT_EQ(runReport(arguments).status, 0);
    ASSERT_EQ(runReport(arguments).status, 0);
    writeFile(dir / "out/proofs/cadical-drat/notes.txt", "mine\n");
    const RunResult outcome = runReport(arguments);
    EXPECT_EQ(outcome.err, "quorvex-report: " + dir / "out" +
                               ": holds the folder proofs, which replacing the report would delete; move it out or give "
                               "another folder with -o\n");
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(readFile(dir / "out/proofs/cadical-drat/notes.txt"), "mine\n");
}

// A compressed proof that does not decompress (xz's magic bytes, then junk) is
// a check that could not start, named on standard error.
TEST(CheckProofsEndToEnd, AProofThatDoesNotUnpackIsNotStarted) {
    TempDir dir;
    copyCampaign(dir);
    fs::remove(dir / "cadical-drat/php-5.drat");
    writeFile(dir / "cadical-drat/php-5.drat.xz", std::string("\xFD" "7zXZ\0", 6) + "junk, not xz at all\n");
    const RunResult outcome = runReport({"-q", "-o", dir / "out", dir / "cadical-drat", "--cnf", dir / "formulas",
                                         "--check-proofs", checker + " args {proof}"},
                                        withSetting("CHECKER_RUNS=" + dir / "runs"));
    const std::string said = "quorvex-report: warning: the proof check of cadical-drat: result_php-5.txt could not start: "
                             "cannot decompress " + dir / "cadical-drat/php-5.drat.xz" + ": ";
    EXPECT_TRUE(outcome.err.starts_with(said)) << outcome.err;
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(linesIn(dir / "runs"), 2u);  // the other two were checked
    const std::string end = endOf(dir / "out/proofs/cadical-drat/result_php-5.txt.check.end");
    EXPECT_TRUE(end.starts_with("end not-started cannot decompress ")) << end;
    // Never reused: it is tried again.
    ASSERT_EQ(runReport({"-q", "-o", dir / "out", dir / "cadical-drat", "--cnf", dir / "formulas", "--check-proofs",
                         checker + " args {proof}"},
                        withSetting("CHECKER_RUNS=" + dir / "runs"))
                  .status,
              0);
    EXPECT_EQ(linesIn(dir / "runs"), 2u);
    EXPECT_TRUE(endOf(dir / "out/proofs/cadical-drat/result_php-5.txt.check.end").starts_with("end not-started"));
}
