// The workers' way of reading a log (whole in one read when it is small,
// streamed on when not) against the streaming reader, and the cheap checks
// that let most lines skip the searches for messages.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "campaign.hpp"
#include "folder.hpp"
#include "folder_source.hpp"
#include "logreader.hpp"
#include "output.hpp"
#include "real_logs.hpp"
#include "run_report.hpp"
#include "rules.hpp"

namespace {

// What a run's row and its judgement are made from, its read error too.
std::string cells(const ::Run& run) {
    std::string row = runCells(run);
    row += ',';
    row += run.end.readError;
    return row;
}

Run streamed(const std::string& path) { return judgedRun(path); }

Run opened(LogOpener& opener, const std::string& path, bool regular = false) {
    Run run;
    opener.read(path, {}, run, regular);
    judgeRun(run, std::nullopt);
    return run;
}

std::string repeated(const std::string& line, std::size_t bytes) {
    std::string text;
    while (text.size() < bytes) text += line;
    return text;
}

}  // namespace

TEST(ReportLogOpener, RealLogsGiveTheValuesTheirLinesState) {
    LogOpener opener;  // one for all, as a worker keeps it
    for (const RealLog& log : realLogs) {
        const std::string path = realLogPath(log);
        EXPECT_EQ(cells(opened(opener, path)), cells(streamed(path))) << log.path;
    }
}

// Sizes around the read ahead (128 KiB), lines cut at it, the ends a log may
// have: every one read as the streaming reader reads it.
TEST(ReportLogOpener, ReadsEveryShapeOfLogAsTheStreamingReader) {
    const std::string banner = "c CaDiCaL Version 1.9.5\n";
    const std::string filler = "c [reduce-12] removed 3 learned, kept 9, glue limit 2\n";
    const std::string end = "c total process time since initialization: 1.25 seconds\ns SATISFIABLE\n";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"empty", ""},
        {"one line", "s SATISFIABLE"},
        {"one line and its newline", "s UNSATISFIABLE\n"},
        {"no newline at the end", banner + "c conflicts: 12\ns SATISFIABLE"},
        {"carriage returns", "c CaDiCaL Version 1.9.5\r\nc conflicts: 7\r\ns UNSATISFIABLE\r\n"},
        {"blank lines", "\n\n" + banner + "\n\ns SATISFIABLE\n\n"},
        {"just under the read ahead", banner + repeated(filler, (128 << 10) - 300) + end},
        {"exactly the read ahead", [&] {
             std::string text = banner + repeated(filler, (128 << 10) - 200);
             text.resize((128 << 10) - end.size(), 'x');
             return text + "\n" + end.substr(1);
         }()},
        {"a line across the read ahead's end", banner + repeated(filler, (128 << 10) - 20) + "c caught signal 11\n"},
        {"many times the read ahead", banner + repeated(filler, 3 << 20) + end},
        {"one line longer than the read ahead", "c " + std::string(300 << 10, 'y') + "\n" + end},
    };
    TempDir dir;
    LogOpener opener;
    for (const auto& [name, text] : cases) {
        writeFile(dir / "log", text);
        EXPECT_EQ(cells(opened(opener, dir / "log")), cells(streamed(dir / "log"))) << name;
        // Known regular, a short first read ends the log, a full one does not.
        EXPECT_EQ(cells(opened(opener, dir / "log", true)), cells(streamed(dir / "log"))) << name << ", regular";
    }
}

TEST(ReportLogOpener, WhatCannotBeOpenedOrHoldsNoTextIsJudged) {
    TempDir dir;
    std::filesystem::create_directories(dir / "folder");
    std::filesystem::create_symlink(dir / "gone", dir / "dangling");
    writeFile(dir / "empty", "");
    LogOpener opener;
    EXPECT_EQ(cells(opened(opener, dir / "dangling")), ",ERROR,,,,,,,,cannot open: No such file or directory,"
                                                       "cannot open: No such file or directory");
    // A folder named like a log reads as an empty one.
    EXPECT_EQ(cells(opened(opener, dir / "folder")), cells(opened(opener, dir / "empty")));
    EXPECT_EQ(cells(opened(opener, dir / "empty")), ",UNKNOWN,,,,,,,,empty log,");
}

// Each message a solver, the loader or the shell prints about how a run
// ended is found at every place in a line: the cheap checks that let other
// lines skip the searches look at sixteen places at a time.
TEST(ReportLogOpener, MessagesAreFoundWhereverTheyStandInALine) {
    struct Case {
        std::string message;
        bool anywhere;  // else only at the line's start
    };
    const std::vector<Case> cases = {
        {"error while loading shared libraries: libz.so.1", true},
        {"sh: 1: ./solver: command not found", false},
        {"terminate called after throwing an instance of 'std::bad_alloc'", true},
        {"fatal: out of memory", true},
        {"Out of memory (allocating 8 bytes)", true},
        {"Segmentation fault (core dumped)", true},
        {"./run.sh: segmentation fault", true},
        {"Bus error", true},
        {"line 3: 42 bus error ./solver", true},
        {" Aborted (core dumped)", true},
        {"Aborted", false},
        {"PARSE ERROR! Unexpected char: x", false},
        {"ERROR! Could not open file", false},
        {"cadical: error: invalid literal", false},
        {"php7.cnf:12: expected literal", false},
        {"TIMEOUT", false},
        {"MEMOUT", false},
    };
    TempDir dir;
    LogOpener opener;
    const auto reasonOf = [&](const std::string& line) {
        writeFile(dir / "log", "c PicoSAT SAT Solver Version 965\n" + line + "\n");
        return opened(opener, dir / "log").reason;
    };
    EXPECT_EQ(reasonOf("xxxxxxxxxxxx xxxxxxxxxxxxxxxxxx"), "ended without an answer");
    for (const Case& c : cases) {
        const std::string alone = reasonOf(c.message);
        EXPECT_NE(alone, "ended without an answer") << c.message;
        for (std::size_t before = 0; before <= (c.anywhere ? 40u : 0u); ++before)
            for (const std::size_t after : {0u, 1u, 7u, 15u, 16u, 17u, 40u})
                EXPECT_EQ(reasonOf(std::string(before, 'x') + c.message + std::string(after, 'x')), alone)
                    << c.message << " after " << before << ", before " << after;
    }
    // A comment naming the signal that ended the solver, at each place.
    for (std::size_t before = 0; before <= 40; ++before)
        EXPECT_EQ(reasonOf("c " + std::string(before, 'g') + " caught signal 11 (SIGSEGV)"), "signal 11") << before;
    // runexec's values opening with a small letter, and a line like them that is none.
    writeFile(dir / "log", "c CaDiCaL Version 1.9.5\ncputime=4.5s\nwalltime=5s\nterminationreason=cputime\n");
    EXPECT_EQ(opened(opener, dir / "log").reason, "runexec: out of time");
    writeFile(dir / "log", "c CaDiCaL Version 1.9.5\nc total process time since initialization: 4.5 seconds\n"
                         "cputime 9 =s\n");
    EXPECT_EQ(cells(opened(opener, dir / "log")), "cadical,UNKNOWN,4.5,,,,,,,ended without an answer at 4.5 s,");
}

// The listing's own entry types give what a stat of every entry gives.
TEST(ReportLogOpener, ListingByEntryTypesFindsWhatStatsFind) {
    TempDir dir;
    for (const char* folder : {"c/sub", "c/real"}) std::filesystem::create_directories(dir / folder);
    for (const char* name : {"c/result_b.txt", "c/result_a.txt", "c/result_a.var", "c/.hidden", "c/f.cnf", "c/t.csv",
                             "c/sub/result_x.log", "c/sub/result_x.watcher", "c/real/result_y.txt"})
        writeFile(dir / name, "s SATISFIABLE\n");
    std::filesystem::create_symlink(dir / "c/real", dir / "c/linked");
    std::filesystem::create_symlink(dir / "c/real/result_y.txt", dir / "c/result_link.txt");
    std::filesystem::create_symlink(dir / "c/gone", dir / "c/result_dangling.txt");
    ASSERT_EQ(mkfifo((dir / "c/result_pipe.txt").c_str(), 0600), 0);
    const NotLogs notLogs("");
    std::vector<LogEntry> typed, statted;
    std::vector<std::string> unlisted;
    ASSERT_EQ(listLogs(dir / "c", notLogs, typed, unlisted), 0);
    ASSERT_EQ(listLogs(dir / "c", notLogs, statted, unlisted, walkEntries), 0);
    EXPECT_TRUE(unlisted.empty());
    const auto shown = [](const std::vector<LogEntry>& entries) {
        std::string text;
        for (const LogEntry& entry : entries) {
            text += entry.relative + " " + entry.name + " " + entry.path;
            for (const SidePath& side : entry.sides) text += " +" + side.path;
            text += "\n";
        }
        return text;
    };
    EXPECT_EQ(shown(typed), shown(statted));
    EXPECT_EQ(typed.size(), 6u) << shown(typed);  // a, b, the dangling link, the linked log, linked/y, sub/x
}

// Only what the listing or a stat saw is a regular file, on a local disk, is
// read without the second read that sees its end: never a dangling link, never
// what a lister of the tests' own gave.
TEST(ReportLogOpener, OnlyRegularFilesOnALocalDiskAreReadInOneRead) {
    TempDir dir;
    std::filesystem::create_directories(dir / "c/real");
    writeFile(dir / "c/result_a.txt", "s SATISFIABLE\n");
    writeFile(dir / "c/real/result_y.txt", "s SATISFIABLE\n");
    std::filesystem::create_symlink(dir / "c/real/result_y.txt", dir / "c/result_link.txt");
    std::filesystem::create_symlink(dir / "c/gone", dir / "c/result_dangling.txt");
    DirectoryListing here;
    ASSERT_TRUE(here.open(dir / "c"));
    const bool local = here.localFilesystem();
    const NotLogs notLogs("");
    std::vector<std::string> unlisted;
    const auto regular = [&](const Lister& list) {
        Listing logs;
        EXPECT_EQ(walkCampaign(dir / "c", notLogs, logs, unlisted, list), 0);
        std::string text;
        for (std::size_t i = 0; i < logs.size(); ++i)
            text += std::string(logs.relative(i)) + (logs.regular(i) ? " regular\n" : "\n");
        return text;
    };
    EXPECT_EQ(regular(nullptr), local ? "real/result_y.txt regular\nresult_a.txt regular\nresult_dangling.txt\n"
                                        "result_link.txt regular\n"
                                      : "real/result_y.txt\nresult_a.txt\nresult_dangling.txt\nresult_link.txt\n");
    EXPECT_EQ(regular(walkEntries), "real/result_y.txt\nresult_a.txt\nresult_dangling.txt\nresult_link.txt\n");
}

// Logs opened by name in their directory, kept open from one log to the next:
// each is the log its whole path names, and what cannot be opened says the
// reason the whole path's open gives.
TEST(ReportLogOpener, LogsAreOpenedInTheirOwnDirectories) {
    TempDir dir;
    std::filesystem::create_directories(dir / "a");
    std::filesystem::create_directories(dir / "b");
    std::filesystem::create_symlink(dir / "b", dir / "linked");
    writeFile(dir / "a/log", "s SATISFIABLE\n");
    writeFile(dir / "b/log", "s UNSATISFIABLE\n");
    writeFile(dir / "file", "");
    const std::string sat = cells(streamed(dir / "a/log")), unsat = cells(streamed(dir / "b/log"));
    const std::string missing = ",ERROR,,,,,,,,cannot open: No such file or directory,cannot open: No such file or directory";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a/log", sat},           {"b/log", unsat},          {"a/log", sat},
        {"linked/log", unsat},    {"a/../b/log", unsat},     {"a/gone", missing},
        {"gone/log", missing},    {"b/log", unsat},
        {"file/log", ",ERROR,,,,,,,,cannot open: Not a directory,cannot open: Not a directory"},
    };
    LogOpener opener;
    for (const auto& [path, expected] : cases) EXPECT_EQ(cells(opened(opener, dir / path)), expected) << path;
}
