// Instances left out of every score, end to end: a report that leaves an
// instance out is, file for file, the report of the same campaigns without
// its logs, but for runs.csv, which keeps them (its check column says why),
// the page's header, which names what was left out, and one line on
// standard error.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "run_report.hpp"

namespace {

namespace fs = std::filesystem;

const std::string fixtures = REPORT_FIXTURES_DIR;
const std::string formulas = fixtures + "/exclusions/formulas";

// Every file of a report folder, by name.
std::map<std::string, std::string> folderFiles(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const std::string& name : listDirectory(folder)) files[name] = readFile(folder + "/" + name);
    return files;
}

// The two field campaigns, copied whole: painless answers SAT on the malformed formula, minisat fails to parse it.
std::vector<std::string> copyCampaigns(const TempDir& dir) {
    std::vector<std::string> campaigns;
    for (const char* name : {"painless-t4", "debian-minisat-gnutime"}) {
        const std::string from = fixtures + "/field/" + name, to = dir / name;
        copyFiles(from, listDirectory(from), to);
        campaigns.push_back(to);
    }
    return campaigns;
}

// runs.csv's rows of the instances, and the rest of the table.
std::pair<std::string, std::string> rowsOf(const std::string& runs, const std::vector<std::string>& instances) {
    std::string of, rest;
    std::size_t at = 0;
    for (std::size_t end; (end = runs.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string line = runs.substr(at, end + 1 - at);
        bool named = false;
        for (const std::string& instance : instances) named = named || line.find("," + instance + ",") != std::string::npos;
        (named ? of : rest) += line;
    }
    return {of, rest};
}

}  // namespace

// Each case: the report leaving instances out, against the report of the
// campaigns with their logs removed, in the same folder.
TEST(Exclusions, ALeftOutInstanceIsAsIfItsLogsWereNotThere) {
    const struct Case {
        const char* name;
        std::vector<std::string> options;
        std::vector<std::string> instances;  // left out
        std::vector<std::string> checks;     // their runs' check cells, instance by instance
        std::string warning;                 // the line on standard error
        std::string header;                  // what the page's header adds
    } cases[] = {
        {"--cnf, not CNF", {"--cnf", formulas}, {"malformed"}, {"excluded: not CNF"},
         "quorvex-report: warning: 1 instance left out of every score: its formula is not CNF or cannot be read "
         "(runs.csv keeps the runs, its check column says why; --keep-unchecked counts them)\n",
         " &middot; left out: 1 instance (formula not CNF or unreadable: 1)"},
        {"--exclude by name", {"--exclude", "php-?", "--exclude", "trivial-*", "--exclude", "nothing"},
         {"php-8", "php-9", "trivial-sat"},
         {"excluded: --exclude php-?", "excluded: --exclude php-?", "excluded: --exclude trivial-*"},
         "quorvex-report: warning: --exclude left out 3 instances of every score and table (2 by php-?, 1 by "
         "trivial-*, 0 by nothing); runs.csv keeps their runs\n",
         " &middot; left out: 3 instances (--exclude php-?: 2; --exclude trivial-*: 1; --exclude nothing: 0)"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::vector<std::string> campaigns = copyCampaigns(dir);
        std::vector<std::string> arguments = {"-q", "-o", dir / "out", "-t", "3"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.insert(arguments.end(), campaigns.begin(), campaigns.end());
        const RunResult leftOut = runReport(arguments);
        ASSERT_EQ(leftOut.status, 0) << c.name << ": " << leftOut.err;
        std::map<std::string, std::string> files = folderFiles(dir / "out");
        // The same without the instances' logs, and without what the options name.
        for (const std::string& campaign : campaigns)
            for (const std::string& instance : c.instances) fs::remove(campaign + "/result_" + instance + ".txt");
        std::vector<std::string> without = {"-q", "-o", dir / "out", "-t", "3"};
        if (c.options.front() == "--cnf") without.insert(without.end(), c.options.begin(), c.options.end());
        without.insert(without.end(), campaigns.begin(), campaigns.end());
        const RunResult absent = runReport(without);
        ASSERT_EQ(absent.status, 0) << c.name << ": " << absent.err;
        const std::map<std::string, std::string> expected = folderFiles(dir / "out");

        EXPECT_EQ(leftOut.err, c.warning + absent.err) << c.name;
        EXPECT_EQ(leftOut.out, absent.out) << c.name;
        ASSERT_EQ(files.size(), expected.size()) << c.name;
        // The page names what it leaves out in its header, and is otherwise the same.
        std::string& page = files["index.html"];
        const std::size_t header = page.find(c.header + "</p>");
        ASSERT_NE(header, std::string::npos) << c.name;
        page.erase(header, c.header.size());
        // runs.csv: the same rows, and those of the instances left out with their check cell saying why.
        writeFile(dir / "runs-left-out.csv", files["runs.csv"]);
        writeFile(dir / "runs-absent.csv", expected.at("runs.csv"));
        const auto [leftRows, keptRows] = rowsOf(readRunsCsv(dir / "runs-left-out.csv"), c.instances);
        EXPECT_EQ(keptRows, readRunsCsv(dir / "runs-absent.csv")) << c.name;
        const auto rows = runsRows(dir / "runs-left-out.csv");
        std::size_t named = 0;
        for (const auto& row : rows) {
            const auto out = std::find(c.instances.begin(), c.instances.end(), row.at("instance"));
            if (out == c.instances.end()) continue;
            ++named;
            EXPECT_EQ(row.at("check"), c.checks.at(static_cast<std::size_t>(out - c.instances.begin())))
                << c.name << ": " << row.at("log");
        }
        EXPECT_GE(named, c.instances.size()) << c.name;
        files.erase("runs.csv");
        for (const auto& [name, text] : expected) {
            if (name == "runs.csv") continue;
            EXPECT_EQ(files[name], text) << c.name << ": " << name;
        }
    }
}

// --keep-unchecked scores the instance whose formula is not CNF as every
// other: no warning, no check cell, the malformed formula one of six
// instances (painless's SAT on it counts as solved).
TEST(Exclusions, KeepUncheckedScoresTheMalformedFormula) {
    TempDir dir;
    const RunResult kept = runReport({"-q", "-o", dir / "out", "-t", "3", "--cnf", formulas, "--keep-unchecked",
                                      fixtures + "/field/painless-t4", fixtures + "/field/debian-minisat-gnutime"});
    ASSERT_EQ(kept.status, 0) << kept.err;
    EXPECT_EQ(kept.err.find("left out"), std::string::npos) << kept.err;
    EXPECT_EQ(readSummaryCsv(dir / "out/summary.csv"),
              "campaign,instances,solved,sat,unsat,unknown,timeout,memout,error,missing,par2_s,solved_time_s,unique,"
              "disagreements,wrong\n"
              "painless-t4,6,3,2,1,2,0,0,0,1,18.996367,0.996367,2,0,0\n"
              "debian-minisat-gnutime,6,2,1,1,0,1,0,1,2,24.207713,0.207713,1,0,0\n"
              "VBS,6,4,3,1,1,1,0,0,0,12.508041,0.508041,3,0,0\n");
    for (const auto& row : runsRows(dir / "out/runs.csv"))
        if (row.at("instance") == "malformed") {
            EXPECT_EQ(row.at("check"), "") << row.at("log");
        }
    EXPECT_EQ(readFile(dir / "out/index.html").find("left out:"), std::string::npos);
}

// family:GLOB leaves out the instances of the families it names: the
// report is the one naming those instances, but for the line on standard
// error and the page's header that name the pattern.
TEST(Exclusions, AFamilyPatternLeavesOutItsFamilysInstances) {
    TempDir dir;
    const std::vector<std::string> common = {"-q", "-o", dir / "out", "--meta", fixtures + "/checked/meta.csv"};
    const std::vector<std::string> campaigns = {fixtures + "/checked/cadical", fixtures + "/checked/picosat"};
    const auto report = [&](const std::vector<std::string>& excludes) {
        std::vector<std::string> arguments = common;
        for (const std::string& pattern : excludes) arguments.insert(arguments.end(), {"--exclude", pattern});
        arguments.insert(arguments.end(), campaigns.begin(), campaigns.end());
        const RunResult outcome = runReport(arguments);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        return std::make_pair(outcome, folderFiles(dir / "out"));
    };
    auto [byFamily, familyFiles] = report({"family:random*"});
    const auto [byName, nameFiles] = report({"sat20", "sat25"});
    const std::string familyLine = "--exclude left out 2 instances of every score and table (2 by family:random*)";
    const std::string nameLine = "--exclude left out 2 instances of every score and table (1 by sat20, 1 by sat25)";
    ASSERT_NE(byFamily.err.find(familyLine), std::string::npos) << byFamily.err;
    std::string err = byFamily.err;
    err.replace(err.find(familyLine), familyLine.size(), nameLine);
    EXPECT_EQ(err, byName.err);
    std::string& page = familyFiles["index.html"];
    const std::string familyHeader = "left out: 2 instances (--exclude family:random*: 2)";
    ASSERT_NE(page.find(familyHeader), std::string::npos);
    page.replace(page.find(familyHeader), familyHeader.size(), "left out: 2 instances (--exclude sat20: 1; --exclude sat25: 1)");
    for (const auto& [name, text] : nameFiles) {
        if (name == "runs.csv") continue;
        EXPECT_EQ(familyFiles[name], text) << name;
    }
    for (const auto& row : runsRows(dir / "out/runs.csv"))
        if (row.at("instance") == "sat20" || row.at("instance") == "sat25") {
            EXPECT_EQ(row.at("check"), "excluded: --exclude " + row.at("instance")) << row.at("log");
        }
    ASSERT_EQ(familyFiles.count("runs.csv"), 1u);
    EXPECT_EQ(nameFiles.at("summary.csv").find("\nsat20"), std::string::npos);
}

// What a report leaves out stays out where its runs come back: against a
// baseline that scored the instances, none of them is a regression, and the
// report's own runs.csv read back gives the same scores, with one warning.
TEST(Exclusions, BaselinesAndReadBackRunsLeaveOutTheSame) {
    TempDir dir;
    const std::string campaign = fixtures + "/field/painless-t4";
    ASSERT_EQ(runReport({"-q", "-o", dir / "base", "-t", "3", campaign}).status, 0);
    const RunResult against =
        runReport({"-q", "-o", dir / "out", "-t", "3", "--exclude", "php-*", "--baseline", dir / "base", campaign});
    ASSERT_EQ(against.status, 0) << against.err;
    EXPECT_EQ(readFile(dir / "out/regressions.csv"), "campaign,instance,before,after,before_s,after_s,change\n");
    EXPECT_NE(against.err.find("0 newly solved, 0 no longer solved, 0 answers changed, 0 wrong now, 0 no longer wrong; "
                               "of 2 both solve"),
              std::string::npos)
        << against.err;
    const RunResult back = runReport({"-q", "-o", dir / "back", "-t", "3", dir / "out/runs.csv"});
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(back.err,
              "quorvex-report: warning: 3 instances left out of every score as the earlier report that wrote their runs "
              "left them out (3 by --exclude php-*)\n");
    for (const char* file : {"summary.csv", "ranking.csv", "pairs.csv", "runs.csv"})
        EXPECT_EQ(readFile(dir / "back/" + std::string(file)), readFile(dir / "out/" + std::string(file))) << file;
}
