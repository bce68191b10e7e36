// Logs read as their campaign is listed: which ones the walk hands on before
// its listing is finished, and end to end, that what a report says never
// depends on it: on eight threads (logs read while listed, those that gained
// side files read again) as on one (every log read after the listing), on
// campaigns made here of real logs copied under many names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "folder_source.hpp"
#include "not_logs.hpp"
#include "run_report.hpp"

namespace fs = std::filesystem;

namespace {

const std::string fixtures = REPORT_FIXTURES_DIR;

// "-c007": the mark of a log's seventh copy, in its instance's name.
std::string copyMark(int copy) {
    char mark[16];
    std::snprintf(mark, sizeof mark, "-c%03d", copy);
    return mark;
}

// Every file of a report folder, by name, and what the run printed.
struct Written {
    std::vector<std::pair<std::string, std::string>> files;
    std::string out, err;
    int status = -1;
};

Written reportOn(const std::string& out, const std::vector<std::string>& arguments, const char* threads) {
    RunOptions options;
    options.environment.push_back(std::string("QUORVEX_THREADS=") + threads);
    std::vector<std::string> all = {"-q", "-t", "5", "-o", out};
    all.insert(all.end(), arguments.begin(), arguments.end());
    const RunResult outcome = runReport(all, options);
    Written written{{}, outcome.out, outcome.err, outcome.status};
    for (const auto& entry : fs::recursive_directory_iterator(out))
        if (entry.is_regular_file())
            written.files.emplace_back(fs::relative(entry.path(), out).string(), readFile(entry.path().string()));
    std::sort(written.files.begin(), written.files.end());
    return written;
}

// The report on eight threads against the one on a single thread, whole.
void expectTheSameOnOneThreadAndEight(const std::string& dir, const std::vector<std::string>& arguments,
                                      const std::string& what) {
    const Written one = reportOn(dir + "/one", arguments, "1");
    fs::rename(dir + "/one", dir + "/kept");
    const Written eight = reportOn(dir + "/one", arguments, "8");
    EXPECT_EQ(eight.status, one.status) << what;
    EXPECT_EQ(eight.out, one.out) << what;
    EXPECT_EQ(eight.err, one.err) << what;
    ASSERT_EQ(eight.files.size(), one.files.size()) << what;
    for (std::size_t i = 0; i < one.files.size(); ++i) {
        EXPECT_EQ(eight.files[i].first, one.files[i].first) << what;
        EXPECT_TRUE(eight.files[i].second == one.files[i].second) << what << ": " << one.files[i].first << " differs";
    }
    fs::remove_all(dir + "/kept");
    fs::remove_all(dir + "/one");
}

// The logs of a flat fixture campaign, "result_<instance>.txt", side files aside.
std::vector<std::string> instancesOf(const std::string& folder, const std::vector<std::string>& sideSuffixes) {
    std::vector<std::string> instances;
    for (const std::string& name : listDirectory(folder)) {
        bool side = false;
        for (const std::string& suffix : sideSuffixes) side = side || name.ends_with(suffix);
        if (name.starts_with("result_") && name.ends_with(".txt") && !side)
            instances.push_back(name.substr(7, name.size() - 11));
    }
    return instances;
}

}  // namespace

// A lister of the test's own gives one folder's entries in the order asked
// for: a log is handed on as listed until a side file of its folder is
// listed, and the logs after that wait for the listing; a subfolder starts
// afresh. Every log is still listed, and the side files join their logs
// whichever came first.
TEST(ReportListedReading, LogsListedAfterASideFileOfTheirFolderAreNotHandedOn) {
    struct Case {
        std::vector<std::string> order;  // of the top folder's entries
        std::string handed;              // the relative paths handed on, each with its place listed
    };
    const std::vector<Case> cases = {
        {{"result_a.txt", "result_b.txt", "result_c.txt"}, "0 result_a.txt\n1 result_b.txt\n2 result_c.txt\n"},
        {{"result_a.txt", "result_a.var.txt", "result_b.txt", "result_c.txt"}, "0 result_a.txt\n"},
        {{"result_b.var.txt", "result_a.txt", "result_b.txt", "result_c.txt"}, ""},
        {{"result_a.txt", "result_b.txt", "result_c.watcher.txt", "result_c.txt"}, "0 result_a.txt\n1 result_b.txt\n"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        fs::create_directories(dir / "c/sub");
        for (const std::string& name : c.order) writeFile(dir / ("c/" + name), "s SATISFIABLE\n");
        writeFile(dir / "c/sub/result_d.txt", "s SATISFIABLE\n");
        writeFile(dir / "c/sub/result_e.txt", "s SATISFIABLE\n");
        const Lister inOrder = [&](const std::string& directory, const auto& visit) {
            if (directory != dir / "c") return walkEntries(directory, visit);
            for (const std::string& name : c.order) visit(directory + "/" + name, name);
            visit(directory + "/sub", "sub");
            return true;
        };
        std::string handed;
        std::string subfolder;
        const ListedLog listed = [&](std::size_t at, const std::string& path, std::string_view relative, bool) {
            EXPECT_EQ(path, dir / ("c/" + std::string(relative)));
            (relative.starts_with("sub/") ? subfolder : handed) += std::to_string(at) + " " + std::string(relative) + "\n";
        };
        const NotLogs notLogs("");
        Listing logs;
        std::vector<std::string> unlisted;
        ASSERT_EQ(walkCampaign(dir / "c", notLogs, logs, unlisted, inOrder, listed), 0);
        EXPECT_EQ(handed, c.handed) << c.order[1];
        // The subfolder's entries come in its own listing's order.
        EXPECT_TRUE(subfolder == "3 sub/result_d.txt\n4 sub/result_e.txt\n" ||
                    subfolder == "3 sub/result_e.txt\n4 sub/result_d.txt\n")
            << subfolder;
        std::string listedLogs;
        for (std::size_t i = 0; i < logs.size(); ++i) {
            listedLogs += std::string(logs.relative(i));
            for (const SidePath& side : logs.sides(i)) {
                listedLogs += ' ';
                listedLogs += fs::path(side.path).filename().string();
            }
            listedLogs += "\n";
        }
        std::string expected;
        for (const std::string name : {"a", "b", "c"}) {
            expected += "result_" + name + ".txt";
            for (const std::string& entry : c.order)
                if (entry.starts_with("result_" + name + ".") && entry != "result_" + name + ".txt") expected += " " + entry;
            expected += "\n";
        }
        EXPECT_EQ(listedLogs, expected + "sub/result_d.txt\nsub/result_e.txt\n");
        // A handed log's place listed is where the finished listing has it.
        std::string both = "\n";
        both += handed;
        both += subfolder;
        for (std::size_t i = 0; i < logs.size(); ++i) {
            std::string relative(" ");
            relative += logs.relative(i);
            relative += '\n';
            std::string placed("\n");
            placed += std::to_string(logs.listedAt(i));
            placed += relative;
            if (both.find(relative) != std::string::npos) {
                EXPECT_NE(both.find(placed), std::string::npos) << relative;
            }
        }
    }
}

// runsolver's and runexec's real runs, each copied under forty names into one
// folder, its side files beside it: in the folder's listing order many logs
// come before their side files and many after. Each copy's row is its
// original's, wrapper's facts and all, on one thread as on eight.
TEST(ReportListedReading, SideFilesJoinEveryCopyOfALogWhateverTheListingOrder) {
    struct Case {
        std::string fixture;
        std::vector<std::string> sides;  // the suffixes of a log's side files
    };
    const std::vector<Case> cases = {
        {"wrapped/runsolver-cadical", {".var.txt", ".watcher.txt"}},
        {"wrapped/runexec-cadical", {".runexec.txt"}},
    };
    constexpr int copies = 40;
    for (const Case& c : cases) {
        TempDir dir;
        const std::string flat = fixtures + "/" + c.fixture;
        const std::vector<std::string> instances = instancesOf(flat, c.sides);
        ASSERT_GE(instances.size(), 10u) << c.fixture;
        for (const std::string& instance : instances)
            for (int copy = 0; copy < copies; ++copy) {
                const std::string named = "result_" + instance + copyMark(copy);
                copyTo(flat + "/result_" + instance + ".txt", dir / ("camp/" + named + ".txt"));
                for (const std::string& suffix : c.sides)
                    copyTo(flat + "/result_" + instance + suffix, dir / ("camp/" + named + suffix));
            }
        const RunResult original = runReport({"-q", "-t", "5", "-o", dir / "flat", flat});
        ASSERT_EQ(original.status, 0) << original.err;
        std::set<std::string> rows;
        const std::string flatRuns = readRunsCsv(dir / "flat/runs.csv");
        for (std::size_t at = 0, end; at < flatRuns.size(); at = end + 1) {
            end = flatRuns.find('\n', at);
            rows.insert(replacedAll(flatRuns.substr(at, end - at), fs::path(flat).filename().string() + ",", "camp,"));
        }
        for (const char* threads : {"1", "8"}) {
            RunOptions options;
            options.environment.push_back(std::string("QUORVEX_THREADS=") + threads);
            const RunResult outcome = runReport({"-q", "-t", "5", "-o", dir / "out", dir / "camp"}, options);
            EXPECT_EQ(outcome.status, 0) << outcome.err;
            const std::string runs = readRunsCsv(dir / "out/runs.csv");
            std::size_t count = 0;
            for (std::size_t at = runs.find('\n') + 1, end; at < runs.size(); at = end + 1, ++count) {
                end = runs.find('\n', at);
                std::string row = runs.substr(at, end - at);
                for (int copy = 0; copy < copies; ++copy) row = replacedAll(row, copyMark(copy), "");
                EXPECT_EQ(rows.count(row), 1u) << c.fixture << ", " << threads << " threads: " << runs.substr(at, end - at);
            }
            EXPECT_EQ(count, instances.size() * copies) << c.fixture << ", " << threads << " threads";
            fs::remove_all(dir / "out");
        }
    }
}

// Whole reports alike on one thread and on eight: logs named alike in
// instance folders (the runs placed by folder once the campaign is listed),
// unreadable logs named in order, two
// folder campaigns on one command line, and --field (no log read early).
TEST(ReportListedReading, ReportsAreTheSameOnOneThreadAsOnEight) {
    TempDir dir;
    const std::string minisat = fixtures + "/minisat";
    const std::vector<std::string> instances = instancesOf(minisat, {});
    ASSERT_EQ(instances.size(), 5u);
    for (const std::string& instance : instances)
        for (int copy = 0; copy < 60; ++copy) {
            copyTo(minisat + "/result_" + instance + ".txt", dir / ("folders/" + instance + copyMark(copy) + "/stdout.txt"));
            copyTo(minisat + "/result_" + instance + ".txt",
                   dir / ("flat/" + std::string(copy % 3 == 0 ? "fam/" : "") + "result_" + instance + copyMark(copy) + ".txt"));
        }
    // Unreadable: dangling links in a log's place.
    for (int gone = 0; gone < 5; ++gone)
        fs::create_symlink(dir / "nowhere", dir / ("flat/result_gone" + std::to_string(gone) + ".txt"));
    const std::vector<std::vector<std::string>> runs = {
        {dir / "folders"},
        {dir / "flat"},
        {"A=" + dir / "flat", "B=" + dir / "folders"},
        {"--field", "conf=conflicts +: (\\d+)", dir / "flat"},
    };
    for (const std::vector<std::string>& arguments : runs) {
        std::string what;
        for (const std::string& argument : arguments) what += argument + " ";
        expectTheSameOnOneThreadAndEight(dir.path(), arguments, what);
    }
    // The unreadable logs are named, in order, once each.
    const RunResult outcome = runReport({"-q", "-t", "5", "-o", dir / "out", dir / "flat"});
    std::string named;
    for (int gone = 0; gone < 5; ++gone)
        named += "quorvex-report: cannot read " + dir / ("flat/result_gone" + std::to_string(gone) + ".txt") +
                 ": No such file or directory\n";
    EXPECT_EQ(outcome.err.substr(0, named.size()), named) << outcome.err;
}
