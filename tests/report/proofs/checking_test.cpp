// The pieces of --check-proofs: the command's words, the placeholders, the
// kept outputs' names, the checker's search, and one checker's process group.
#include "checking.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "naming.hpp"
#include "support.hpp"

namespace {

// Checks the steps of running a proof checker one by one: splitting its command into words,
// filling in the paths, finding the program, naming proofs and kept outputs, and running it under
// a time limit. The parsing and naming tests compare tables of input with exact results, while the
// RunChecker tests start a real script through runMode and read its output back from out.check.
// For the group tests the script gets a pid file's path in CHECKER_PIDS; pidsIn reads that file
// and ended polls the process it names. PATH and CHECKER_PIDS are changed for the whole test
// process, so a test's setenv and its undoing belong together.
const std::string kChecker = std::string(REPORT_FIXTURES_DIR) + "/proof-runs/checker.sh";

TEST(CheckCommand, SplitsIntoWordsAsAShellQuotesButExpandsNothing) {
    struct Case {
        std::string text;
        std::vector<std::string> words;
    };
    // Touching pieces join into one word: 'it'\''s' is a quoted it, an escaped quote and a quoted
    // s, giving it's. Inside double quotes a backslash escapes the quote and itself, but \n stays
    // two characters; inside single quotes it is an ordinary character. A pair of quotes makes a
    // word even with nothing in it.
    const std::vector<Case> cases = {
        {"drat-trim {formula} {proof}", {"drat-trim", "{formula}", "{proof}"}},
        {"  a\t b \n c  ", {"a", "b", "c"}},
        {"'two words' \"and two\"", {"two words", "and two"}},
        {"'it'\\''s'", {"it's"}},
        {"a'b'\"c\"d", {"abcd"}},
        {"\"a \\\" \\\\ \\n $HOME\"", {"a \" \\ \\n $HOME"}},
        {"'\\'", {"\\"}},
        {"a\\ b c\\'d", {"a b", "c'd"}},
        {"'' x \"\"", {"", "x", ""}},
        {"$HOME ~ * ; | > `x` $(y) &&", {"$HOME", "~", "*", ";", "|", ">", "`x`", "$(y)", "&&"}},
        {"--proof={proof}", {"--proof={proof}"}},
    };
    for (const Case& one : cases) {
        std::vector<std::string> words;
        std::string error;
        EXPECT_TRUE(splitCommand(one.text, words, error)) << one.text << ": " << error;
        EXPECT_EQ(words, one.words) << one.text;
    }
    // Blanks alone count as empty. In the fourth row the backslash escapes the last quote, so the
    // quote opened before b is still open at the end.
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"", "the command is empty"},
        {" \t\n", "the command is empty"},
        {"a 'b", "the command's ' quote is not closed"},
        {"a \"b\\\"", "the command's \" quote is not closed"},
        {"a b\\", "the command ends in a backslash"},
    };
    for (const auto& [text, message] : refused) {
        std::vector<std::string> words;
        std::string error;
        EXPECT_FALSE(splitCommand(text, words, error)) << text;
        EXPECT_EQ(error, message) << text;
    }
}

TEST(CheckCommand, PlaceholdersAreReplacedInsideWordsOnce) {
    // An unknown {name} and an unclosed {proof must come through untouched. Paths go in after the
    // splitting, so a space, quote or semicolon in one neither breaks a word nor needs quoting.
    const std::vector<std::string> words = {"check", "{formula}", "--proof={proof}", "{proof}{formula}", "{name}", "{proof"};
    EXPECT_EQ(substituted(words, "/f/x y.cnf", "/p/it's;$x.drat"),
              (std::vector<std::string>{"check", "/f/x y.cnf", "--proof=/p/it's;$x.drat", "/p/it's;$x.drat/f/x y.cnf",
                                        "{name}", "{proof"}));
    // A path holding a placeholder's text is no placeholder.
    EXPECT_EQ(substituted({"{formula}", "{proof}"}, "/a/{proof}.cnf", "/b/{formula}"),
              (std::vector<std::string>{"/a/{proof}.cnf", "/b/{formula}"}));
}

TEST(CheckCommand, TheCheckerIsFoundOnPathOrByItsPath) {
    TempDir dir;
    writeFile(dir / "mine", "#!/bin/sh\n");
    chmod((dir / "mine").c_str(), 0755);
    writeFile(dir / "plain", "");
    // Copied into a string before setenv, which may invalidate the pointer getenv returned.
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The search has to get past a folder that does not exist and an empty entry before it reaches
    // the one holding the program.
    setenv("PATH", ("/nonexistent::" + dir.path()).c_str(), 1);
    std::string error;
    EXPECT_EQ(findProgram("mine", error), dir / "mine");
    EXPECT_EQ(findProgram("plain", error), "");
    EXPECT_EQ(error, "checker 'plain' not found on PATH");
    // From here a name with a slash is tested as a path, without the temporary folder on PATH to
    // help.
    setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(findProgram(dir / "mine", error), dir / "mine");
    EXPECT_EQ(findProgram(dir / "plain", error), "");
    EXPECT_EQ(error, "checker '" + dir / "plain" + "' is not an executable file");
    // Folders normally carry execute permission too, so a permission check alone would accept this
    // one.
    EXPECT_EQ(findProgram(dir.path(), error), "");
    EXPECT_EQ(error, "checker '" + dir.path() + "' is not an executable file");
    EXPECT_EQ(findProgram("no-such-checker-anywhere", error), "");
    EXPECT_EQ(error, "checker 'no-such-checker-anywhere' not found on PATH");
}

TEST(CheckCommand, ProofNamePatterns) {
    std::string error;
    EXPECT_TRUE(proofNameValid("{name}.drat.xz", error));
    EXPECT_TRUE(proofNameValid("../proofs/{name}/proof.lrat", error));
    // Both {name}s are filled in, and the space in the instance's name is kept.
    EXPECT_EQ(proofNamed("../proofs/{name}/{name}.lrat", "php 5"), "../proofs/php 5/php 5.lrat");
    // A pattern without {name} is valid and gives the same file name whatever the instance.
    EXPECT_TRUE(proofNameValid("proof.drat", error));
    EXPECT_EQ(proofNamed("proof.drat", "x"), "proof.drat");
    EXPECT_FALSE(proofNameValid("", error));
    EXPECT_EQ(error, "--proof-name '': the pattern is empty");
    EXPECT_FALSE(proofNameValid("/p/{name}.drat", error));
    EXPECT_EQ(error, "--proof-name '/p/{name}.drat': the pattern is a path relative to the log's folder");
}

TEST(CheckCommand, ProofsBesideTheLogsAreNoLogs) {
    for (const char* name : {"x.drat", "x.lrat.xz", "x.frat", "x.pbp.gz", "x.rup", "x.proof.zst"}) {
        EXPECT_TRUE(proofFileName(name)) << name;
        EXPECT_FALSE(logName(name)) << name;
    }
    // The proof ending must come last, but for a compression suffix, and needs both a dot and a
    // name before it.
    for (const char* name : {"result_x.txt", "x.drat.txt", "drat", ".drat"}) EXPECT_FALSE(proofFileName(name)) << name;
}

TEST(KeptOutputs, NoTwoRunsShareANameAndNoneClimbsOut) {
    struct Case {
        const char* label;
        const char* log;
        const char* kept;
    };
    // A slash in the label becomes %2F, which keeps a/b with c.txt apart from a with b/c.txt. A
    // percent sign becomes %25, so the labels 100% and 100%25 stay distinct, and an empty part
    // becomes a lone %, which no escaped text can equal. Dot parts are escaped so that none is
    // read as a folder step.
    const std::vector<Case> cases = {
        {"cadical", "result_x.txt", "cadical/result_x.txt"},
        {"cadical", "fam/result_x.txt", "cadical/fam/result_x.txt"},
        {"a/b", "c.txt", "a%2Fb/c.txt"},
        {"a", "b/c.txt", "a/b/c.txt"},
        {"100%", "x", "100%25/x"},
        {"100%25", "x", "100%2525/x"},
        {"..", "../x", "%2E%2E/%2E%2E/x"},
        {".", "./x", "%2E/%2E/x"},
        {"", "a//b", "%/a/%/b"},
        {"%", "a", "%25/a"},
    };
    std::set<std::string> seen;
    for (const Case& one : cases) {
        const std::string kept = keptName(one.label, one.log);
        EXPECT_EQ(kept, one.kept) << one.label << " " << one.log;
        // Catches two rows expecting the same name, which the comparison above would let pass.
        EXPECT_TRUE(seen.insert(kept).second) << kept;
    }
}

// The checker script's own mode, run as the report runs it.
CheckOutcome runMode(const TempDir& dir, const std::vector<std::string>& arguments, double limit, double grace = 0.5) {
    // The first element is the program's own name, argv[0]; the file to run is passed separately.
    std::vector<std::string> argv = {"checker.sh"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return runChecker(kChecker, argv, dir / "out.check", limit, grace);
}

// Gone, or a zombie no one has reaped yet: no longer running.
bool ended(pid_t pid) {
    // Signal 0 delivers nothing and only asks whether the process exists.
    if (kill(pid, 0) != 0) return true;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The command name stands in parentheses and may itself hold spaces or parentheses, so the
    // last one is sought. In "12 (sh) Z 1" it is at index 6 and the state letter at 8.
    const std::size_t close = all.rfind(')');
    return close != std::string::npos && close + 2 < all.size() && all[close + 2] == 'Z';
}

std::vector<pid_t> pidsIn(const std::string& path) {
    std::istringstream in(readFile(path));
    std::vector<pid_t> pids;
    for (pid_t pid; in >> pid;) pids.push_back(pid);
    return pids;
}

TEST(RunChecker, EachEndingAsItHappened) {
    TempDir dir;
    struct Case {
        std::vector<std::string> arguments;
        CheckEnd end;
        int exitStatus, signal;
        std::string output;
    };
    // The bracketed lines show that an empty argument and shell characters reach the script
    // unchanged.
    const std::vector<Case> cases = {
        {{"args", "a b", "", "$HOME;*"}, CheckEnd::Exited, 0, 0, "[a b]\n[]\n[$HOME;*]\ns VERIFIED\n"},
        {{"reject"}, CheckEnd::Exited, 1, 0, "s NOT VERIFIED\n"},
        {{"crash"}, CheckEnd::Signalled, 0, SIGSEGV, "c checking\n"},
    };
    for (const Case& one : cases) {
        const CheckOutcome outcome = runMode(dir, one.arguments, 30);
        EXPECT_EQ(outcome.end, one.end) << one.arguments[0];
        EXPECT_EQ(outcome.exitStatus, one.exitStatus) << one.arguments[0];
        EXPECT_EQ(outcome.signal, one.signal) << one.arguments[0];
        EXPECT_EQ(readFile(dir / "out.check"), one.output) << one.arguments[0];
    }
    // A program that cannot be started is reported as its own ending, with the system's error
    // text, not as an exit status.
    const CheckOutcome missing = runChecker(dir / "none", {"none"}, dir / "out.check", 30, 1);
    EXPECT_EQ(missing.end, CheckEnd::NotStarted);
    EXPECT_EQ(missing.detail, dir / "none" + ": No such file or directory");
}

TEST(RunChecker, PastTheLimitTheWholeGroupIsKilled) {
    TempDir dir;
    setenv("CHECKER_PIDS", (dir / "pids").c_str(), 1);
    struct Case {
        const char* mode;
        int signal;  // the one that ended the checker
    };
    // stubborn ignores SIGTERM, it and its child, so SIGKILL ends them after the grace;
    // leaves ends on SIGTERM and its child, which ignores it, is killed with the group.
    for (const Case one : {Case{"stubborn", SIGKILL}, Case{"leaves", SIGTERM}}) {
        // Drops the previous mode's pid, so the one counted below belongs to this run.
        std::remove((dir / "pids").c_str());
        const auto start = std::chrono::steady_clock::now();
        const CheckOutcome outcome = runMode(dir, {one.mode}, 0.3, 0.5);
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(outcome.end, CheckEnd::TimedOut) << one.mode;
        EXPECT_EQ(outcome.signal, one.signal) << one.mode;
        // Only the limit is a sure lower bound: leaves can end on SIGTERM without using up the
        // grace.
        EXPECT_GE(took, 0.3) << one.mode;
        EXPECT_LT(took, 20) << one.mode;  // nowhere near the 60 s they sleep
        EXPECT_EQ(readFile(dir / "out.check"), "c started\n") << one.mode;
        const std::vector<pid_t> children = pidsIn(dir / "pids");
        ASSERT_EQ(children.size(), 1u) << one.mode;
        // Waits up to 200 x 10 ms = 2 s, since a killed process may take a moment to go. It is the
        // checker's child, not this test's, so waitpid cannot be used on it.
        for (int wait = 0; wait < 200 && !ended(children[0]); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_TRUE(ended(children[0])) << one.mode;
    }
    // A checker that ends in time has whatever it left in its group killed too.
    std::remove((dir / "pids").c_str());
    // The checker itself finishes well within 30 s, so the ending must be Exited although its
    // group is killed afterwards.
    const CheckOutcome outcome = runMode(dir, {"orphan"}, 30);
    EXPECT_EQ(outcome.end, CheckEnd::Exited);
    const std::vector<pid_t> children = pidsIn(dir / "pids");
    ASSERT_EQ(children.size(), 1u);
    for (int wait = 0; wait < 200 && !ended(children[0]); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(ended(children[0]));
    unsetenv("CHECKER_PIDS");
}

}  // namespace
