// Tables as campaigns, end to end: the published SAT Competition 2024 tables,
// a results table joined to a log campaign by formula hash, an earlier
// report's runs.csv read back (the same limit, a smaller one, in shards), and
// tables with faults.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "run_report.hpp"

namespace {

const std::string fixtures = REPORT_FIXTURES_DIR;
const std::string competition = COMPETITION_DIR;

// The rows of a CSV without quoted cells, by the first cell, the header's names for the others.
std::map<std::string, std::map<std::string, std::string>> rowsByFirst(const std::string& text) {
    std::map<std::string, std::map<std::string, std::string>> rows;
    std::istringstream in(text);
    std::string line;
    std::vector<std::string> header;
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::stringstream split(line);
        for (std::string cell; std::getline(split, cell, ',');) cells.push_back(cell);
        if (header.empty()) {
            header = cells;
            continue;
        }
        for (std::size_t c = 0; c < cells.size() && c < header.size(); ++c) rows[cells[0]][header[c]] = cells[c];
    }
    return rows;
}

// Whether two texts are the same, told without printing them whole: a
// failing comparison of two large texts makes the test framework diff them
// line by line, which costs memory as the square of their lines. On a
// difference, the sizes and the first differing bytes are named.
::testing::AssertionResult sameText(const std::string& actual, const std::string& expected) {
    if (actual.size() == expected.size() && std::hash<std::string>{}(actual) == std::hash<std::string>{}(expected) &&
        actual == expected)
        return ::testing::AssertionSuccess();
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
    const std::size_t from = at < 60 ? 0 : at - 60;
    return ::testing::AssertionFailure() << actual.size() << " bytes, expected " << expected.size()
                                         << "; first difference at byte " << at << ": '"
                                         << actual.substr(from, 120) << "' where '" << expected.substr(from, 120)
                                         << "' was expected";
}

// The lines of a file, first line apart.
std::vector<std::string> bodyLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

struct Published {
    std::string solver;
    int solved, sat, unsat;
    std::string par2Sum;  // mean PAR-2 times the 400 instances
    double par2Mean;
};

}  // namespace

// The Main track's table with -t 5000 and the competition's metadata (fields
// apart by blanks): per solver the solved count and PAR-2 the competition
// published, checked by hand with pandas (values under 5000 solved; the mean
// of the column), the families of meta.csv, and the file names as instances.
TEST(ReportTables, TheMainTrackGivesThePublishedScores) {
    TempDir dir;
    const RunResult outcome = runReport({"-q", "-o", dir / "out", "-t", "5000", "--meta", competition + "/meta.csv",
                                         competition + "/detailed_main.csv"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    const auto summary = rowsByFirst(readSummaryCsv(dir / "out/summary.csv"));
    ASSERT_EQ(summary.size(), 15u);  // 14 solvers and VBS
    const std::vector<Published> published = {
        {"kissat-sc2024", 306, 153, 153, "1115251.758207", 2788.129396},
        {"IsaSAT", 165, 85, 80, "2530314.674066", 6325.786685},
        {"AMSAT", 278, 139, 139, "1456478.579112", 3641.196448},
    };
    for (const Published& p : published) {
        const auto& row = summary.at(p.solver);
        EXPECT_EQ(row.at("instances"), "400") << p.solver;
        EXPECT_EQ(row.at("solved"), std::to_string(p.solved)) << p.solver;
        EXPECT_EQ(row.at("sat"), std::to_string(p.sat)) << p.solver;
        EXPECT_EQ(row.at("unsat"), std::to_string(p.unsat)) << p.solver;
        EXPECT_EQ(row.at("timeout"), std::to_string(400 - p.solved)) << p.solver;
        EXPECT_EQ(row.at("par2_s"), p.par2Sum) << p.solver;
        EXPECT_NEAR(std::stod(row.at("par2_s")) / 400, p.par2Mean, 5e-7) << p.solver;
    }
    // meta.csv's families: 9 cryptography instances, by pandas 8 solved by kissat-sc2024, 5 by IsaSAT.
    const std::string families = readFile(dir / "out/families.csv");
    EXPECT_NE(families.find("\ncryptography,IsaSAT,9,5,5,0,0,4,0,0,0,47431.112,7431.112\n"), std::string::npos);
    EXPECT_NE(families.find("\ncryptography,kissat-sc2024,9,8,8,0,0,1,0,0,0,14733.53079,4733.53079\n"),
              std::string::npos);
    // Named by meta.csv's file names, their hashes in instances.csv.
    EXPECT_NE(readInstancesCsv(dir / "out/instances.csv").find("\n002,26254890fa7107f85242ec9190da2a7a,,,cryptography,,,\n"),
              std::string::npos);
    EXPECT_NE(readRunsCsv(dir / "out/runs.csv").find("\nAMSAT,002,AMSAT,SAT,2524.9,,,,,,,,,,cryptography\n"), std::string::npos);
}

// The Cloud track (-t 1000, result column "result"), and the No-Limits
// track, which has no result column: its solved runs are SOLVED, counted
// solved but neither SAT nor UNSAT.
TEST(ReportTables, CloudAndNoLimitsTracks) {
    TempDir dir;
    // A scatter pair names a table's columns, known once it is read.
    RunResult outcome = runReport({"-q", "-o", dir / "cloud", "-t", "1000", "--scatter", "schreiber-mallobsat,VBS",
                                   competition + "/detailed_cloud.csv"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_TRUE(fileExists(dir / "cloud/scatter-schreiber-mallobsat-VBS.svg"));
    const RunResult unknown = runReport({"-q", "-o", dir / "none", "-t", "1000", "--scatter", "nope,VBS",
                                         competition + "/detailed_cloud.csv"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.err, "quorvex-report: invalid scatter pair 'nope,VBS': 'nope' is not the label of a campaign, nor VBS\n");
    EXPECT_EQ(readSummaryCsv(dir / "cloud/summary.csv"),
              "campaign,instances,solved,sat,unsat,unknown,timeout,memout,error,missing,par2_s,solved_time_s,unique,"
              "disagreements,wrong\n"
              "qian-prs-distributed,400,330,151,179,0,70,0,0,0,160145.921,20145.921,0,0,0\n"
              "saoudi-painless,400,334,163,171,0,66,0,0,0,180786.3,48786.3,0,0,0\n"
              "schreiber-mallobsat,400,356,166,190,0,44,0,0,0,111549.137,23549.137,25,0,0\n"
              "VBS,400,367,170,197,0,33,0,0,0,84299.672,18299.672,25,0,0\n");

    outcome = runReport({"-q", "-o", dir / "nolimits", "-t", "5000", competition + "/detailed_nolimits.csv"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const auto summary = rowsByFirst(readSummaryCsv(dir / "nolimits/summary.csv"));
    ASSERT_EQ(summary.size(), 22u);
    // By pandas: 309 values under 5000 in BreakID-Kissat's column.
    EXPECT_EQ(summary.at("BreakID-Kissat").at("solved"), "309");
    for (const auto& [campaign, row] : summary) {
        EXPECT_EQ(row.at("sat"), "0") << campaign;
        EXPECT_EQ(row.at("unsat"), "0") << campaign;
    }
    const std::string runs = readRunsCsv(dir / "nolimits/runs.csv");
    EXPECT_NE(runs.find("\nAMSAT,02066c116dbacc40ec5cca2067db26c0,AMSAT,SOLVED,34.6687,,,,,,,,,,\n"), std::string::npos);
    EXPECT_NE(runs.find("\nAMSAT,00d1fe07ab948b348bb3fb423b1ef40d,AMSAT,TIMEOUT,,,,,,,,detailed_nolimits.csv: out of "
                        "time,,,\n"),
              std::string::npos);
}

// Real minisat logs of four committed formulas (--cnf hashes them) and a
// table keyed by those hashes, one in capitals, one of no formula: one
// report of both. Metadata by hash (fields apart by blanks) names the
// unknown hash and gives families; a table's run without an answer takes
// the log campaign's (sat25), and is SOLVED without one (extra).
TEST(ReportTables, ATableJoinsALogCampaignByFormulaHash) {
    TempDir dir;
    const RunResult outcome =
        runReport({"-q", "-o", dir / "out", "-t", "5", "--cnf", fixtures + "/checked/formulas", "--meta",
                   fixtures + "/tables/meta.txt", fixtures + "/tables/minisat", fixtures + "/tables/by-hash.csv"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err,
              "quorvex-report: warning: campaign minisat has no log of 1 instance of the 5; they count as unsolved\n"
              "quorvex-report: warning: campaign published-slow has no log of 1 instance of the 5; they count as "
              "unsolved\n");
    EXPECT_EQ(readSummaryCsv(dir / "out/summary.csv"),
              "campaign,instances,solved,sat,unsat,unknown,timeout,memout,error,missing,par2_s,solved_time_s,unique,"
              "disagreements,wrong\n"
              "minisat,5,4,3,1,0,0,0,0,1,10.004344,0.004344,0,0,0\n"
              "published-fast,5,4,2,1,0,1,0,0,0,13.25,3.25,0,0,0\n"
              "published-slow,5,3,2,0,0,1,0,0,1,29.99,9.99,0,0,0\n"
              "VBS,5,5,3,1,0,0,0,0,0,1.004344,1.004344,0,0,0\n");
    const std::string runs = readRunsCsv(dir / "out/runs.csv");
    EXPECT_NE(runs.find("published-fast,extra,published-fast,SOLVED,1,,,,,,,,,,extra\n"
                        "published-fast,php5,published-fast,UNSAT,0.5,,,,,,,,,,pigeonhole\n"
                        "published-fast,sat20,published-fast,SAT,0.25,,,,,,,,,,\n"
                        "published-fast,sat25,published-fast,SAT,1.5,,,,,,,,,,\n"
                        "published-fast,sat30,published-fast,TIMEOUT,,,,,,,,by-hash.csv: out of time,,,random-3sat\n"
                        "published-slow,extra,published-slow,SOLVED,4.99,,,,,,,,,,extra\n"
                        "published-slow,php5,published-slow,TIMEOUT,,,,,,,,by-hash.csv: out of time,,,pigeonhole\n"
                        "published-slow,sat20,published-slow,SAT,3,,,,,,,,,,\n"
                        "published-slow,sat30,published-slow,SAT,2,,,,,,,,,,random-3sat\n"),
              std::string::npos)
        << runs;
    const std::string families = readFile(dir / "out/families.csv");
    EXPECT_NE(families.find("\nextra,published-slow,1,1,0,0,0,0,0,0,0,4.99,4.99\n"), std::string::npos) << families;
    EXPECT_NE(families.find("\nrandom-3sat,published-slow,1,1,1,0,0,0,0,0,0,2,2\n"), std::string::npos) << families;
}

namespace {

// Log campaigns of every kind of end, in a report folder of their own with -t 5.
const std::vector<std::string> endCampaigns = {fixtures + "/ends", fixtures + "/stops", fixtures + "/wrapped",
                                               fixtures + "/minisat", fixtures + "/cadical",
                                               fixtures + "/runlim-cadical", fixtures + "/picosat",
                                               fixtures + "/field/debian-minisat-gnutime-v",
                                               fixtures + "/field/debian-minisat-gnutime-kill",
                                               fixtures + "/field/debian-cadical-bashtime"};

std::vector<std::string> withCampaigns(std::vector<std::string> arguments, const std::vector<std::string>& campaigns) {
    arguments.insert(arguments.end(), campaigns.begin(), campaigns.end());
    return arguments;
}

}  // namespace

// An earlier report's runs.csv, read back: under the same limit the same
// report; under a smaller or a larger one than it was made with, the report
// the logs themselves give under that limit (the runs over it TIMEOUT).
TEST(ReportTables, RunsCsvReadBackIsJudgedAgainByThisLimit) {
    TempDir dir;
    const struct Case {
        const char* made;
        const char* again;
    } cases[] = {{"5", "5"}, {"5", "2"}, {"20", "0.5"}, {"1", "1"}};
    for (const Case& c : cases) {
        const std::string made = dir / (std::string("made-") + c.made), logs = dir / "logs", again = dir / "again";
        ASSERT_EQ(runReport(withCampaigns({"-q", "-o", made, "-t", c.made}, endCampaigns)).status, 0);
        const RunResult fromLogs = runReport(withCampaigns({"-q", "-o", logs, "-t", c.again}, endCampaigns));
        const RunResult fromRuns = runReport({"-q", "-o", again, "-t", c.again, made + "/runs.csv"});
        EXPECT_EQ(fromRuns.status, fromLogs.status) << c.made << " then " << c.again;
        EXPECT_EQ(fromRuns.err, fromLogs.err) << c.made << " then " << c.again;
        for (const char* file : {"summary.csv", "runs.csv", "disagreements.csv", "families.csv", "ranking.csv", "pairs.csv"})
            EXPECT_EQ(readFile(again + "/" + file), readFile(logs + "/" + file))
                << file << ", made with -t " << c.made << ", read back with -t " << c.again;
    }
}

namespace {

// A table's records, each cut into its cells as written (quotes kept), for
// tables whose quoted cells hold no line break.
std::vector<std::vector<std::string>> rawCells(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string>& cells = rows.emplace_back(1);
        bool quoted = false;
        for (const char c : line) {
            if (c == '"') quoted = !quoted;
            if (c == ',' && !quoted)
                cells.emplace_back();
            else
                cells.back() += c;
        }
    }
    return rows;
}

std::string joined(const std::vector<std::vector<std::string>>& rows) {
    std::string text;
    for (const auto& cells : rows) {
        for (std::size_t c = 0; c < cells.size(); ++c) {
            if (c > 0) text += ',';
            text += cells[c];
        }
        text += '\n';
    }
    return text;
}

// The runs.csv text with the reason of each row whose rule is one of rules made "x"; how many were.
std::pair<std::string, int> reworded(const std::string& runs, const std::set<std::string>& rules) {
    auto rows = rawCells(runs);
    const auto& header = rows.front();
    const auto column = [&](const char* name) {
        return static_cast<std::size_t>(std::find(header.begin(), header.end(), name) - header.begin());
    };
    const std::size_t reason = column("reason"), rule = column("rule");
    int count = 0;
    for (std::size_t r = 1; r < rows.size(); ++r)
        if (rules.count(rows[r].at(rule))) {
            rows[r].at(reason).assign(1, 'x');  // not = "x": GCC 12 warns falsely (-Wrestrict)
            ++count;
        }
    return {joined(rows), count};
}

}  // namespace

// With its rule column, a runs.csv read back takes a run's facts from the
// rule where the rule tells them: every such reason reworded gives the same
// report. An error's message is its fact: reworded, it stands as the new
// text, with the same status and rule. Without the column the reworded rows
// are reasons this program does not write, and stand as written.
TEST(ReportTables, ARuleColumnTellsTheFactsWithoutTheReason) {
    TempDir dir;
    ASSERT_EQ(runReport(withCampaigns({"-q", "-o", dir / "made", "-t", "5"}, endCampaigns)).status, 0);
    const std::string made = readFile(dir / "made/runs.csv");
    const auto [byRule, told] =
        reworded(made, {"Answer", "EmptyLog", "Unfinished", "NoOutput", "NotStarted", "TwoAnswers"});
    const auto [byMessage, messages] = reworded(made, {"ReadError", "SolverError", "Crash", "WrapperFailure"});
    ASSERT_GT(told, 100);
    ASSERT_GT(messages, 10);
    writeFile(dir / "by-rule.csv", byRule);
    writeFile(dir / "by-message.csv", byMessage);
    const RunResult asWritten = runReport({"-q", "-o", dir / "again", "-t", "5", dir / "made/runs.csv"});
    const struct Case {
        const char* table;
        std::string runs;  // runs.csv read back
    } cases[] = {{"by-rule.csv", made}, {"by-message.csv", byMessage}};
    for (const Case& c : cases) {
        const RunResult outcome = runReport({"-q", "-o", dir / "out", "-t", "5", dir / c.table});
        EXPECT_EQ(outcome.status, asWritten.status) << c.table;
        EXPECT_EQ(outcome.err, asWritten.err) << c.table;
        EXPECT_EQ(readFile(dir / "out/runs.csv"), c.runs) << c.table;
        for (const char* file : {"summary.csv", "disagreements.csv", "families.csv", "ranking.csv", "pairs.csv"})
            EXPECT_EQ(readFile(dir / "out/" + file), readFile(dir / "made/" + file)) << c.table << ": " << file;
    }
    // The same rewording without the rule column: the rows keep "x" as a reason not of this program's.
    writeFile(dir / "no-rule.csv", withoutRuleColumn(byRule));
    const RunResult noRule = runReport({"-q", "-o", dir / "out", "-t", "5", dir / "no-rule.csv"});
    EXPECT_NE(noRule.err.find("this program does not write"), std::string::npos) << noRule.err;
    EXPECT_NE(readRunsCsv(dir / "out/runs.csv"), withoutRuleColumn(made));
}

// Every reason of a runs.csv reworded, the report read back is the same
// under any limit: its facts are in its cells. Only the reasons that stand
// as written (an error's or a memory message, the checks' reasons) keep the
// new words. The same runs.csv without the fact columns, as the previous
// version wrote it, reads as that version read it: by its rule and reasons.
TEST(ReportTables, EveryReasonRewordedReadsBackTheSameReport) {
    TempDir dir;
    std::vector<std::string> made = {"-q", "-o", dir / "made", "-t", "5", "--cnf", fixtures + "/checked/formulas",
                                     "--meta", fixtures + "/checked/meta.csv"};
    for (const char* checked : {"cadical", "cryptominisat", "picosat"})
        made.push_back(std::string("checked-") + checked + "=" + fixtures + "/checked/" + checked);
    ASSERT_EQ(runReport(withCampaigns(made, endCampaigns)).status, 0);
    const std::string written = readFile(dir / "made/runs.csv");
    auto rows = rawCells(written);
    const auto& header = rows.front();
    const std::size_t reason = std::find(header.begin(), header.end(), "reason") - header.begin();
    for (std::size_t r = 1; r < rows.size(); ++r) rows[r].at(reason) = "\"reworded: " + std::to_string(r) + "\"";
    writeFile(dir / "reworded.csv", joined(rows));
    const std::set<std::string> facts = {"signal", "exit_status", "wrapper_verdict", "limit_s", "ended"};
    writeFile(dir / "rule-only.csv", withoutColumns(written, facts));
    const std::set<std::string> standing = {"ReadError", "SolverError", "Crash", "WrapperFailure", "MemoryMessage"};
    int kept = 0;
    for (const char* limit : {"5", "2", "0.5", "20"}) {
        const auto back = [&](const std::string& table, const std::string& out) {
            return runReport({"-q", "-o", dir / out, "-t", limit, dir / table});
        };
        const RunResult asWritten = back("made/runs.csv", "again"), reworded = back("reworded.csv", "reworded");
        EXPECT_EQ(reworded.status, asWritten.status) << limit;
        // A wrong answer's line on standard error gives its reason: the checks' words, as written.
        const auto named = [](const std::string& err) {
            std::string lines;
            std::istringstream in(err);
            for (std::string line; std::getline(in, line);)
                lines += (line.starts_with("quorvex-report: wrong answer: ") ? line.substr(0, line.find(", ")) : line) + '\n';
            return lines;
        };
        EXPECT_EQ(named(reworded.err), named(asWritten.err)) << limit;
        for (const char* file : {"summary.csv", "disagreements.csv", "families.csv", "ranking.csv", "pairs.csv"})
            EXPECT_EQ(readFile(dir / ("reworded/" + std::string(file))), readFile(dir / ("again/" + std::string(file)))) << limit << ": " << file;
        EXPECT_EQ(withoutColumns(readFile(dir / "reworded/runs.csv"), {"reason"}),
                  withoutColumns(readFile(dir / "again/runs.csv"), {"reason"}))
            << limit;
        const auto again = runsRows(dir / "again/runs.csv"), rewordedRows = runsRows(dir / "reworded/runs.csv");
        ASSERT_EQ(again.size(), rewordedRows.size());
        for (std::size_t r = 0; r < again.size(); ++r) {
            const std::string& now = rewordedRows[r].at("reason");
            if (now == again[r].at("reason")) continue;
            ++kept;
            EXPECT_TRUE(now.starts_with("reworded: ")) << now;
            const bool checked = !again[r].at("model").empty() || again[r].at("check") == "wrong";
            EXPECT_TRUE(standing.count(again[r].at("rule")) || checked) << limit << ": " << again[r].at("log");
        }
        // Under the limit it was made with, the previous version's reading gives the same report.
        if (std::string(limit) == "5") {
            const RunResult ruleOnly = back("rule-only.csv", "rule-only");
            EXPECT_EQ(ruleOnly.err, asWritten.err);
            for (const char* file : {"summary.csv", "disagreements.csv", "families.csv", "ranking.csv", "pairs.csv"})
                EXPECT_EQ(readFile(dir / ("rule-only/" + std::string(file))), readFile(dir / ("again/" + std::string(file)))) << file;
            EXPECT_EQ(readRunsCsv(dir / "rule-only/runs.csv"), readRunsCsv(dir / "again/runs.csv"));
        }
    }
    EXPECT_GT(kept, 40);  // the messages and checks are there to be kept
}

// A fact cell that is none the report writes is left empty, a warning naming
// it: the row is judged without it, from its rule and the cells it has.
TEST(ReportTables, AFactCellNotWrittenByThisProgramIsNamed) {
    TempDir dir;
    writeFile(dir / "facts.csv",
              "campaign,instance,solver,status,time_s,wall_s,memory_mb,conflicts,decisions,propagations,log,reason,"
              "model,check,family,rule,signal,exit_status,wrapper_verdict,limit_s,ended\n"
              "c,a,s,SAT,1,,,,,,a.log,,,,,Answer,x,300,runlim:LATE,-1,odd line-cut\n"
              "c,b,s,TIMEOUT,2,,,,,,b.log,reworded,,,,Stopped,9,,,2,\n");
    const RunResult outcome = runReport({"-q", "-o", dir / "out", dir / "facts.csv"});
    EXPECT_EQ(outcome.status, 0);
    const std::string at = "quorvex-report: warning: " + dir / "facts.csv:2: '";
    EXPECT_EQ(outcome.err, at + "x' is not a signal; left empty\n" + at + "300' is not an exit status; left empty\n" + at +
                               "runlim:LATE' is not a wrapper's verdict; left empty\n" + at +
                               "-1' is not a limit; left empty\n" + at + "odd' is not how a log ends; left empty\n");
    EXPECT_EQ(withoutColumns(readFile(dir / "out/runs.csv"), {"proof"}),
              "campaign,instance,solver,status,time_s,wall_s,memory_mb,conflicts,decisions,propagations,log,reason,"
              "model,check,family,rule,signal,exit_status,wrapper_verdict,limit_s,ended,replicate\n"
              "c,a,s,SAT,1,,,,,,a.log,a line was cut at 64 MiB,,,,Answer,,,,,line-cut,\n"
              "c,b,s,TIMEOUT,2,,,,,,b.log,stopped by signal 9 at the 2 s limit,,,,Stopped,9,,,2,,\n");
}

// A runs.csv as reports wrote it before the rule column reads as it did then:
// the runs its logs give, the same rows (its rule column told from the
// reasons: an error's message is a crash's), and the same summary.
TEST(ReportTables, ARunsCsvWithoutTheRuleColumnReadsAsBefore) {
    TempDir dir;
    const std::string before = fixtures + "/tables/before-rule/runs.csv";
    ASSERT_EQ(readFile(before).find(",rule"), std::string::npos);
    ASSERT_EQ(runReport(withCampaigns({"-q", "-o", dir / "logs", "-t", "5"}, endCampaigns)).status, 0);
    const RunResult outcome = runReport({"-q", "-o", dir / "out", "-t", "5", before});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(readRunsCsv(dir / "out/runs.csv"), readFile(before));
    for (const char* file : {"summary.csv", "disagreements.csv", "families.csv", "ranking.csv", "pairs.csv"})
        EXPECT_EQ(readFile(dir / "out/" + file), readFile(dir / "logs/" + file)) << file;
    const auto rows = runsRows(dir / "out/runs.csv");
    ASSERT_FALSE(rows.empty());
    for (const auto& row : rows)
        if (row.at("reason") == "parse error") {
            EXPECT_EQ(row.at("rule"), "Crash") << row.at("log");
        }
}

// The checked campaigns' runs.csv read back, with and without the formulas
// and the metadata again: the earlier checks stand (no model is kept).
TEST(ReportTables, RunsCsvKeepsTheEarlierChecks) {
    TempDir dir;
    const std::vector<std::string> checks = {"--cnf", fixtures + "/checked/formulas", "--meta",
                                             fixtures + "/checked/meta.csv"};
    std::vector<std::string> arguments = {"-q", "-o", dir / "made", "-t", "5"};
    arguments.insert(arguments.end(), checks.begin(), checks.end());
    const RunResult made = runReport(withCampaigns(arguments, {fixtures + "/checked/cadical",
                                                               fixtures + "/checked/cryptominisat",
                                                               fixtures + "/checked/picosat"}));
    ASSERT_EQ(made.status, 0) << made.err;
    for (const bool again : {false, true}) {
        std::vector<std::string> back = {"-q", "-o", dir / "back", "-t", "5"};
        if (again) back.insert(back.end(), checks.begin(), checks.end());
        back.push_back(dir / "made/runs.csv");
        const RunResult outcome = runReport(back);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        for (const char* file : {"summary.csv", "runs.csv", "disagreements.csv"})
            EXPECT_EQ(readFile(dir / "back/" + file), readFile(dir / "made/" + file)) << file << " " << again;
        if (again) {
            EXPECT_EQ(readFile(dir / "back/instances.csv"), readFile(dir / "made/instances.csv"));
        }
    }
}

// A campaign split by instance into shards (with one instance in both, one
// shard without the family column, and a campaign only one shard has) merges
// back into the same summary; LABEL=runs.csv takes one campaign of it.
TEST(ReportTables, ShardsMergeIntoOneCampaignEach) {
    TempDir dir;
    ASSERT_EQ(runReport({"-q", "-o", dir / "made", "-t", "5", fixtures + "/minisat", fixtures + "/cadical"}).status, 0);
    // The first shard as a report before the family column wrote it, the second as one now.
    const std::string made = readRunsCsv(dir / "made/runs.csv");
    const std::string header = made.substr(0, made.find('\n') + 1);
    ASSERT_TRUE(header.ends_with(",check,family\n")) << header;
    const std::vector<std::string> lines = bodyLines(made);
    std::string first = header.substr(0, header.size() - 8) + "\n", second = header;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const bool minisat = lines[i].starts_with("minisat,");
        // minisat's runs split in two halves, its third run in both; cadical's in the second only.
        if (!minisat || i >= 2) second += lines[i] + "\n";
        if (minisat && i <= 2) first += lines[i].substr(0, lines[i].rfind(',')) + "\n";
    }
    writeFile(dir / "a.csv", first);
    writeFile(dir / "b.csv", second);
    const RunResult merged = runReport({"-q", "-o", dir / "merged", "-t", "5", dir / "a.csv", dir / "b.csv"});
    EXPECT_EQ(merged.status, 0);
    EXPECT_EQ(readSummaryCsv(dir / "merged/summary.csv"), readSummaryCsv(dir / "made/summary.csv"));
    const std::vector<std::string> runs = bodyLines(readRunsCsv(dir / "merged/runs.csv"));
    EXPECT_EQ(runs.size(), lines.size() + 1);  // the run in both shards is listed twice
    const std::string log = lines[2].substr(lines[2].find(',') + 1);
    const std::string instance = log.substr(0, log.find(','));
    EXPECT_NE(merged.err.find("quorvex-report: warning: campaign minisat has two logs of instance " + instance), std::string::npos)
        << merged.err;

    const RunResult one = runReport({"-q", "-o", dir / "one", "-t", "5", "cadical=" + dir / "made/runs.csv"});
    EXPECT_EQ(one.status, 0) << one.err;
    const auto summary = rowsByFirst(readSummaryCsv(dir / "one/summary.csv"));
    EXPECT_EQ(summary.size(), 2u);
    EXPECT_EQ(summary.count("cadical"), 1u);
    const RunResult none = runReport({"-q", "-o", dir / "none", "-t", "5", "kissat=" + dir / "made/runs.csv"});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.err, "quorvex-report: " + dir / "made/runs.csv" + ": no run of campaign kissat\n");
}

// Tables with faults: each is named, and no value lands in another column.
TEST(ReportTables, FaultyTablesAreNamed) {
    TempDir dir;
    const struct Case {
        const char* name;
        const char* table;
        int status;
        const char* err;      // % for the table's path
        const char* summary;  // the campaigns' rows, VBS left out; none when refused
    } cases[] = {
        {"cells", "hash,a,b\n01,1,x\n02,,-3\n03,2\n", 0,
         "quorvex-report: warning: %:2: b: 'x' is not a number of seconds; the cell is left out\n"
         "quorvex-report: warning: %:3: b: '-3' is not a number of seconds; the cell is left out\n"
         "quorvex-report: warning: %:4: 2 cells, the header has 3; the row is left out\n"
         "quorvex-report: warning: campaign b has no log of 1 instance of the 1; they count as unsolved\n",
         "a,1,1,0,0,0,0,0,0,0,1,1,1,0,0\nb,1,0,0,0,0,0,0,0,1,10,0,0,0,0\n"},
        {"twice", "hash,a\n01,1\n01,2\n", 0,
         "quorvex-report: warning: %:3: 01 again (first at line 2); the first row is kept\n",
         "a,1,1,0,0,0,0,0,0,0,1,1,1,0,0\n"},
        {"header", "hash,a,b,a\n01,1,2,3\n", 1,
         "quorvex-report: %: column a twice in the header row (columns 2 and 4)\n", nullptr},
        {"blank", "hash,a,,result\n01,1,2,sat\n", 1, "quorvex-report: %: column 3 has no name in the header row\n",
         nullptr},
        // A file cut inside a quoted cell: its last row is not taken whole.
        {"cut", "hash,a\n01,1\n\"02,2\n", 0,
         "quorvex-report: warning: %:3: a quoted cell is not closed before the end of the file; the row is left out\n",
         "a,1,1,0,0,0,0,0,0,0,1,1,1,0,0\n"},
        {"result", "instance,a,result\nx,1,maybe\n", 0,
         "quorvex-report: warning: %:2: result 'maybe' is none of sat, unsat, unknown; taken as unknown\n",
         "a,1,1,0,0,0,0,0,0,0,1,1,1,0,0\n"},
        // A column of names beside the key is no solver: only a column holding numbers is.
        {"text", "hash,instance,a,author\n01,x,1,me\n02,y,7,\n", 0, "", "a,2,1,0,0,0,1,0,0,0,11,1,1,0,0\n"},
        {"words", "hash,instance,note\n01,x,fast\n", 1,
         "quorvex-report: %: no solver column: no column besides its hash holds numbers of seconds\n", nullptr},
        // A value at the limit is a timeout, as one over it is.
        {"limit", "hash,a\n01,5\n02,4.99\n03,6\n", 0, "", "a,3,1,0,0,0,2,0,0,0,24.99,4.99,1,0,0\n"},
        // A spreadsheet's byte order mark is no part of the first column's name.
        {"bom", "\xEF\xBB\xBF" "a,hash\n1,01\n", 0, "", "a,1,1,0,0,0,0,0,0,0,1,1,1,0,0\n"},
    };
    for (const Case& c : cases) {
        const std::string table = dir / (std::string(c.name) + ".csv");
        writeFile(table, c.table);
        const RunResult outcome = runReport({"-q", "-o", dir / "out", "-t", "5", "--table", table});
        EXPECT_EQ(outcome.status, c.status) << c.name;
        std::string expected = c.err;
        for (std::size_t at = expected.find('%'); at != std::string::npos; at = expected.find('%', at))
            expected.replace(at, 1, table);
        EXPECT_EQ(outcome.err, expected) << c.name;
        if (!c.summary) continue;
        const std::string summary = readSummaryCsv(dir / "out/summary.csv");
        const std::size_t body = summary.find('\n') + 1;
        EXPECT_EQ(summary.substr(body, summary.find("VBS") - body), c.summary) << c.name;
    }
    // A file of neither header is no table; --table takes it as one, keyed by its first column.
    writeFile(dir / "plain.csv", "name,a\nx,1\n");
    RunResult outcome = runReport({"-q", "-o", dir / "out", "-t", "5", dir / "plain.csv"});
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.err, "quorvex-report: campaign '" + dir / "plain.csv" +
                               "' is not a directory, an archive, nor a table of runs: its header row has no hash or "
                               "instance column\nTry 'quorvex-report --help' for more information.\n");
    outcome = runReport({"-q", "-o", dir / "out", "-t", "5", "--table", dir / "plain.csv"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(readRunsCsv(dir / "out/runs.csv").find("\na,x,a,SOLVED,1,"), std::string::npos);
}

namespace {

// The text with each of the edits (a line's beginning, the whole line) made.
std::string edited(std::string text, const std::vector<std::pair<std::string, std::string>>& edits) {
    for (const auto& [opening, line] : edits) {
        const std::size_t at = text.find("\n" + opening);
        if (at == std::string::npos) return "<no line " + opening + ">";
        text.replace(at + 1, text.find('\n', at + 1) - at - 1, line);
    }
    return text;
}

}  // namespace

// A campaign against a changed copy of its own runs: one instance lost, one
// newly solved, one answered otherwise, one faster; the other campaign is
// unchanged. --fail-on-regression exits 3 only when something regressed.
TEST(ReportTables, ABaselineNamesWhatChanged) {
    TempDir dir;
    const std::vector<std::string> campaigns = {fixtures + "/cadical", fixtures + "/minisat"};
    ASSERT_EQ(runReport(withCampaigns({"-q", "-o", dir / "now", "-t", "5"}, campaigns)).status, 0);
    const std::string runs = readRunsCsv(dir / "now/runs.csv");
    writeFile(dir / "before.csv",
              edited(runs, {{"cadical,php12,", "cadical,php12,cadical sc2021,UNSAT,1.5,1.5,8,1,1,1,result_php12.txt,,,"},
                            {"cadical,php7,", "cadical,php7,cadical sc2021,TIMEOUT,6,6,4,1,1,1,result_php7.txt,over the 5 s limit,,"},
                            {"cadical,sat50,", "cadical,sat50,cadical sc2021,UNSAT,0,0,3.6,16,23,275,result_sat50.txt,,,"},
                            {"cadical,unsat60,", "cadical,unsat60,cadical sc2021,UNSAT,2,2,3.77,46,47,688,result_unsat60.txt,,,"}}));
    const std::string expected =
        "campaign,instance,before,after,before_s,after_s,change\n"
        "cadical,php12,UNSAT,UNKNOWN,1.5,2,no longer solved\n"
        "cadical,php7,TIMEOUT,UNSAT,6,0.06,newly solved\n"
        "cadical,sat50,UNSAT,SAT,0,0,answer changed\n"
        "cadical,unsat60,UNSAT,UNSAT,2,0,faster\n";
    const std::string counts =
        "quorvex-report: campaign cadical against the baseline's cadical: 1 newly solved, 1 no longer solved, 1 answers "
        "changed, 0 wrong now, 0 no longer wrong; of 2 both solve, 0 slower, 1 faster, median time ratio 0\n"
        "quorvex-report: campaign minisat against the baseline's minisat: 0 newly solved, 0 no longer solved, 0 answers "
        "changed, 0 wrong now, 0 no longer wrong; of 3 both solve, 0 slower, 0 faster, median time ratio 1\n"
        "quorvex-report: baseline: cadical on php12: no longer solved (UNSAT 1.5 s before, UNKNOWN 2 s now)\n"
        "quorvex-report: baseline: cadical on sat50: answer changed (UNSAT 0 s before, SAT 0 s now)\n";
    const struct Case {
        std::vector<std::string> options;
        int status;
    } cases[] = {
        {{"--baseline", dir / "before.csv"}, 0},
        {{"--baseline", dir / "before.csv", "--fail-on-regression"}, 3},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"-q", "-o", dir / "out", "-t", "5"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const RunResult outcome = runReport(withCampaigns(arguments, campaigns));
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_NE(outcome.err.find(counts), std::string::npos) << outcome.err;
        EXPECT_EQ(readFile(dir / "out/regressions.csv"), expected);
        // The page's section: each campaign's counts, then the regressions alone.
        const std::string page = readFile(dir / "out/index.html");
        EXPECT_NE(page.find("<a href=\"#regressions\">Baseline</a>"), std::string::npos);
        EXPECT_NE(page.find("<tr><td class=\"text\">cadical</td><td class=\"text\">cadical</td><td>1</td><td class=\"alert\">1"
                            "</td><td>1</td><td>0</td><td>0</td><td>2</td><td>0</td><td>1</td>"),
                  std::string::npos);
        EXPECT_NE(page.find("1 instance is no longer solved or answered wrong now"), std::string::npos);
        EXPECT_NE(page.find("<tr><td class=\"text\">cadical</td><td class=\"text\">php12</td><td class=\"text\">UNSAT</td>"
                            "<td class=\"text\">UNKNOWN</td><td>1.50</td><td>2.00</td><td class=\"text\">no longer solved"),
                  std::string::npos);
        EXPECT_EQ(page.find("php7</td><td class=\"text\">TIMEOUT"), std::string::npos) << "newly solved is no regression";
    }
    // Against a report folder, and one campaign against another's: nothing lost, exit 0.
    RunResult outcome = runReport(
        withCampaigns({"-q", "-o", dir / "out", "-t", "5", "--baseline", dir / "now", "--fail-on-regression"}, campaigns));
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(readFile(dir / "out/regressions.csv"), "campaign,instance,before,after,before_s,after_s,change\n");
    outcome = runReport({"-q", "-o", dir / "out", "-t", "5", "--baseline", "minisat=" + dir / "now:cadical",
                         "--fail-on-regression", fixtures + "/minisat"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(readFile(dir / "out/regressions.csv"), "campaign,instance,before,after,before_s,after_s,change\n");
    outcome = runReport({"-q", "-o", dir / "out", "-t", "5", "--baseline", "minisat=" + dir / "now:kissat",
                         fixtures + "/minisat"});
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.err, "quorvex-report: --baseline minisat=" + dir / "now/runs.csv:kissat: no campaign kissat in " +
                               dir / "now/runs.csv\n");
    outcome = runReport({"-q", "-o", dir / "out", "--baseline", fixtures, fixtures + "/minisat"});
    EXPECT_EQ(outcome.status, 2);
}

// A model now disproved that the baseline's check did not: wrong now, a regression.
TEST(ReportTables, AnAnswerWrongNowIsARegression) {
    TempDir dir;
    const std::vector<std::string> arguments = {"-q", "-o", dir / "now", "-t", "5", "--cnf", fixtures + "/checked/formulas",
                                                fixtures + "/checked/cadical"};
    ASSERT_EQ(runReport(arguments).status, 0);
    const std::string runs = readRunsCsv(dir / "now/runs.csv");
    const std::size_t wrong = runs.find(",model: clause 60 unsatisfied,WRONG,wrong,\n");
    ASSERT_NE(wrong, std::string::npos) << runs;
    std::string before = runs;
    before.replace(wrong, std::string(",model: clause 60 unsatisfied,WRONG,wrong,\n").size(), ",,VERIFIED,ok,\n");
    writeFile(dir / "before.csv", before);
    std::vector<std::string> again = arguments;
    again[2] = dir / "out";
    again.insert(again.end() - 1, {"--baseline", dir / "before.csv", "--fail-on-regression"});
    const RunResult outcome = runReport(again);
    EXPECT_EQ(outcome.status, 3) << outcome.err;
    EXPECT_EQ(readFile(dir / "out/regressions.csv"),
              "campaign,instance,before,after,before_s,after_s,change\ncadical,sat20,SAT,SAT,0,0,wrong now\n");
}

// Quoted cells (a comma, a quote, a line break) in a runs.csv large enough to
// be read in pieces on many threads: the pieces never split a record, and the
// table read back is written back as it was, on one thread or eight.
TEST(ReportTables, QuotedCellsSurviveReadingInPieces) {
    TempDir dir;
    std::string table = "campaign,instance,solver,status,time_s,wall_s,memory_mb,conflicts,decisions,propagations,log,"
                        "reason,model,check,family\n";
    std::string plain, lines;
    // Most of a record inside its quotes: a piece cut at any line break would split one.
    for (int line = 2; line < 12; ++line) lines += "at line " + std::to_string(line) + ",\n";
    for (int i = 10000; i < 16000; ++i) {
        const std::string n = std::to_string(i);
        table += "\"a,\"\"b\"\"\",\"x," + n + "\",solver 1,ERROR,0.5,,,,,,\"dir,1/log" + n +
                 ".txt\",\"parse error at line 1\n" + lines + "and ,\"\"more\"\"\",,,fam\n";
        plain += "plain,\"x," + n + "\",s,SAT,1.25,1.5,3,1,2,3,log" + n + ".txt,,,,fam\n";
    }
    table += plain;
    writeFile(dir / "runs.csv", table);
    for (const char* threads : {"1", "8"}) {
        RunOptions options;
        options.environment.push_back(std::string("QUORVEX_THREADS=") + threads);
        const RunResult outcome = runReport({"-q", "-o", dir / "out", "-t", "5", dir / "runs.csv"}, options);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(outcome.err, "") << threads;
        EXPECT_TRUE(sameText(readRunsCsv(dir / "out/runs.csv"), table)) << threads << " threads";
    }
}

// A runs.csv cut short inside a quoted cell (a copy that stopped): the row
// it cut is named and left out, on one thread and on eight.
TEST(ReportTables, ARunsCsvCutInsideAQuotedCellIsNamed) {
    TempDir dir;
    const std::string header = "campaign,instance,solver,status,time_s,wall_s,memory_mb,conflicts,decisions,propagations,"
                               "log,reason,model,check,family\n";
    const std::string whole = "c,i1,s,SAT,1,,,,,,l1,,,,\n";
    writeFile(dir / "runs.csv", header + whole + "c,i2,s,SAT,1,,,,,,l2,\"parse error at\nline 3");
    for (const char* threads : {"1", "8"}) {
        RunOptions options;
        options.environment.push_back(std::string("QUORVEX_THREADS=") + threads);
        const RunResult outcome = runReport({"-q", "-o", dir / "out", "-t", "5", dir / "runs.csv"}, options);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(outcome.err, "quorvex-report: warning: " + dir / "runs.csv" +
                                   ":3: a quoted cell is not closed before the end of the file; the row is left out\n")
            << threads;
        EXPECT_EQ(readRunsCsv(dir / "out/runs.csv"), header + whole) << threads << " threads";
    }
}

namespace {

bool haveTool(const std::string& tool) {
    const std::string command = "command -v " + tool + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

const std::string usage = "\nTry 'quorvex-report --help' for more information.\n";

}  // namespace

// An earlier report's runs.csv is known by the names of its columns, not by
// their places: with its columns in another order, or behind a
// spreadsheet's byte order mark, it gives the report it gives as written.
TEST(ReportTables, ARunsCsvIsKnownByItsColumnNames) {
    TempDir dir;
    ASSERT_EQ(runReport({"-q", "-o", dir / "made", "-t", "5", fixtures + "/minisat", fixtures + "/cadical"}).status, 0);
    const std::string made = readFile(dir / "made/runs.csv");
    ASSERT_EQ(made.find('"'), std::string::npos) << "no quoted cell, so that its columns split at commas";
    // Its columns from the last to the first.
    std::string reversed;
    std::istringstream lines(made);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> cells;
        std::size_t from = 0;
        for (std::size_t comma; (comma = line.find(',', from)) != std::string::npos; from = comma + 1)
            cells.push_back(line.substr(from, comma - from));
        cells.push_back(line.substr(from));
        for (std::size_t c = cells.size(); c-- > 0;) reversed += cells[c] + (c == 0 ? "\n" : ",");
    }
    ASSERT_TRUE(reversed.starts_with("replicate,proof,ended,limit_s,wrapper_verdict,exit_status,signal,rule,family,check,model,reason,log,")) << reversed.substr(0, 80);
    writeFile(dir / "reversed.csv", reversed);
    writeFile(dir / "marked.csv", "\xEF\xBB\xBF" + made);
    const RunResult asWritten = runReport({"-q", "-o", dir / "again", "-t", "5", dir / "made/runs.csv"});
    ASSERT_EQ(asWritten.status, 0) << asWritten.err;
    for (const char* table : {"reversed.csv", "marked.csv"}) {
        const RunResult outcome = runReport({"-q", "-o", dir / "out", "-t", "5", dir / table});
        EXPECT_EQ(outcome.status, 0) << table;
        EXPECT_EQ(outcome.err, asWritten.err) << table;
        for (const char* file : {"summary.csv", "runs.csv", "pairs.csv"})
            EXPECT_EQ(readFile(dir / "out/" + file), readFile(dir / "again/" + file)) << table << ": " << file;
    }
}

// Files that are no table, each told what it lacks; a directory and a
// device that never ends a line are named as such, whichever option gives
// them, and the device costs no more memory than one line's bound.
TEST(ReportTables, WhatIsNoTableIsToldWhy) {
    TempDir dir;
    writeFile(dir / "names.csv", "name,x\na,b\n");
    writeFile(dir / "lost.csv", "campaign,instance,solver,time_s\nc,i,s,1\n");
    writeFile(dir / "keyonly.csv", "hash\n01\n");
    writeFile(dir / "words.csv", "hash,instance,a\n01,x,1\n");
    writeFile(dir / "wide.csv", "hash,a\n01,1\n");
    ASSERT_EQ(std::system(("mkdir " + dir / "folder").c_str()), 0);
    const std::string neither = "' is not a directory, an archive, nor a table of runs: ";
    const std::string endless = "/dev/zero: line 1 is longer than 64 MiB; not read as a table";
    const struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string err;
    } cases[] = {
        {{dir / "names.csv"}, 2,
         "quorvex-report: campaign '" + dir / "names.csv" + neither + "its header row has no hash or instance column" + usage},
        {{dir / "lost.csv"}, 2,
         "quorvex-report: campaign '" + dir / "lost.csv" + neither +
             "its header row has no status column, which a runs.csv has" + usage},
        {{dir / "keyonly.csv"}, 2,
         "quorvex-report: campaign '" + dir / "keyonly.csv" + neither +
             "its header row has no column beside its hash for a solver" + usage},
        {{"instance=" + dir / "words.csv"}, 1,
         "quorvex-report: " + dir / "words.csv" + ": column instance holds no number of seconds\n"},
        {{"--table", dir / "folder"}, 1, "quorvex-report: " + dir / "folder" + ": is a directory, not a table\n"},
        {{"--meta", dir / "folder", dir / "wide.csv"}, 1,
         "quorvex-report: " + dir / "folder" + ": is a directory, not a table\n"},
        {{"--table", "/dev/zero"}, 1, "quorvex-report: " + endless + "\n"},
        {{"--meta", "/dev/zero", dir / "wide.csv"}, 1, "quorvex-report: " + endless + "\n"},
        {{"--baseline", "/dev/zero", dir / "wide.csv"}, 2,
         "quorvex-report: baseline '/dev/zero' is neither a report folder nor a runs.csv of quorvex-report: " + endless +
             usage},
        {{"--baseline", dir / "folder", dir / "wide.csv"}, 2,
         "quorvex-report: baseline '" + dir / "folder" +
             "' is neither a report folder nor a runs.csv of quorvex-report: cannot read " + dir / "folder/runs.csv" +
             ": No such file or directory" + usage},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"-q", "-o", dir / "out", "-t", "5"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const RunResult outcome = runReport(arguments);
        EXPECT_EQ(outcome.status, c.status) << c.arguments.front();
        EXPECT_EQ(outcome.err, c.err) << c.arguments.front();
#ifndef QUORVEX_SANITIZED
        EXPECT_LT(outcome.peakMb, 400) << c.arguments.front();
#endif
    }
}

// Tables compressed as logs may be (gzip, xz, bzip2, zstd, lzma) are read as
// the same tables plain: a wide table as a campaign or by --table, a
// runs.csv, and --meta.
TEST(ReportTables, CompressedTablesAreRead) {
    TempDir dir;
    writeFile(dir / "wide.csv", "instance,a,b\nx,1,7\ny,2,3\n");
    writeFile(dir / "meta.csv", "instance,family\nx,fx\ny,fy\n");
    ASSERT_EQ(runReport({"-q", "-o", dir / "made", "-t", "5", "--meta", dir / "meta.csv", dir / "wide.csv"}).status, 0);
    const std::string runs = readRunsCsv(dir / "made/runs.csv");
    ASSERT_NE(runs.find("\na,x,a,SOLVED,1,,,,,,,,,,fx\n"), std::string::npos) << runs;
    const struct Tool {
        const char *command, *suffix;
    } tools[] = {{"gzip", ".gz"}, {"xz", ".xz"}, {"bzip2", ".bz2"}, {"zstd -q", ".zst"}, {"lzma", ".lzma"}};
    for (const Tool& tool : tools) {
        const std::string program = std::string(tool.command).substr(0, std::string(tool.command).find(' '));
        if (!haveTool(program)) continue;
        for (const char* table : {"wide.csv", "meta.csv", "made/runs.csv"}) {
            const std::string packed = dir / (std::string(table) + tool.suffix);
            ASSERT_EQ(std::system((std::string(tool.command) + " -c " + dir / table + " > " + packed).c_str()), 0);
        }
        const std::string wide = dir / "wide.csv" + tool.suffix, meta = dir / "meta.csv" + tool.suffix;
        for (const std::vector<std::string>& sources : {std::vector<std::string>{wide}, {"--table", wide},
                                                        {dir / "made/runs.csv" + tool.suffix}}) {
            std::vector<std::string> arguments = {"-q", "-o", dir / "out", "-t", "5", "--meta", meta};
            arguments.insert(arguments.end(), sources.begin(), sources.end());
            const RunResult outcome = runReport(arguments);
            EXPECT_EQ(outcome.status, 0) << sources.back();
            EXPECT_EQ(outcome.err, "") << sources.back();
            // A wide table's verdicts name its file.
            std::string expected = runs;
            if (sources.back() == wide) expected.replace(expected.find("wide.csv:"), 8, "wide.csv" + std::string(tool.suffix));
            EXPECT_EQ(readRunsCsv(dir / "out/runs.csv"), expected) << sources.back();
        }
    }
}

// A runs.csv row's status stands where its reason is none this program
// writes, or where the facts its reason names are not in the row: TIMEOUT
// stays TIMEOUT, ERROR stays ERROR, with the reason as written (a neutral
// one where it is empty), never one made up. Only its time judges it again
// (over a smaller limit). One warning counts the rows whose reason was not read.
TEST(ReportTables, RunsCsvStatusesStand) {
    TempDir dir;
    const std::string header = "campaign,instance,solver,status,time_s,wall_s,memory_mb,conflicts,decisions,propagations,"
                               "log,reason,model,check,family\n";
    writeFile(dir / "runs.csv", header +
                                    "c,a,s,TIMEOUT,,,,,,,,,,,\n"
                                    "c,b,s,ERROR,,,,,,,,,,,\n"
                                    "c,c,s,TIMEOUT,,,,,,,,over the 10 s limit,,,\n"
                                    "c,d,s,TIMEOUT,3,,,,,,,killed by the grid,,,\n"
                                    "c,e,s,UNKNOWN,0.5,,,,,,,node lost,,,\n"
                                    "c,f,s,MEMOUT,,,,,,,,,,,\n"
                                    "c,g,s,TIMEOUT,,,,,,,,runlim: out of time,,,\n"
                                    "c,h,s,ERROR,,,,,,,,segmentation fault,,,\n"
                                    "c,i,s,TIMEOUT,6,,,,,,,over the 5 s limit,,,\n");
    const std::string warning = "quorvex-report: warning: " + dir / "runs.csv" +
                                ": 5 rows with a reason this program does not write: their status is kept as written\n";
    const struct Case {
        const char* limit;
        std::string runs;  // the rows of d and i, which a smaller limit judges again
    } cases[] = {
        {"5", "c,d,s,TIMEOUT,3,,,,,,,killed by the grid,,,\n"
              "c,e,s,UNKNOWN,0.5,,,,,,,node lost,,,\n"
              "c,f,s,MEMOUT,,,,,,,,as runs.csv gives it,,,\n"
              "c,g,s,TIMEOUT,,,,,,,,runlim: out of time,,,\n"
              "c,h,s,ERROR,,,,,,,,segmentation fault,,,\n"
              "c,i,s,TIMEOUT,6,,,,,,,over the 5 s limit,,,\n"},
        {"2", "c,d,s,TIMEOUT,3,,,,,,,over the 2 s limit,,,\n"
              "c,e,s,UNKNOWN,0.5,,,,,,,node lost,,,\n"
              "c,f,s,MEMOUT,,,,,,,,as runs.csv gives it,,,\n"
              "c,g,s,TIMEOUT,,,,,,,,runlim: out of time,,,\n"
              "c,h,s,ERROR,,,,,,,,segmentation fault,,,\n"
              "c,i,s,TIMEOUT,6,,,,,,,over the 2 s limit,,,\n"},
    };
    for (const Case& c : cases) {
        const RunResult outcome = runReport({"-q", "-o", dir / "out", "-t", c.limit, dir / "runs.csv"});
        EXPECT_EQ(outcome.status, 0) << c.limit;
        EXPECT_EQ(outcome.err, warning) << c.limit;
        EXPECT_EQ(readRunsCsv(dir / "out/runs.csv"), header +
                                                     "c,a,s,TIMEOUT,,,,,,,,as runs.csv gives it,,,\n"
                                                     "c,b,s,ERROR,,,,,,,,as runs.csv gives it,,,\n"
                                                     "c,c,s,TIMEOUT,,,,,,,,over the 10 s limit,,,\n" +
                                                     c.runs)
            << "-t " << c.limit;
    }
}

// A run read from a runs.csv links its log where the log column's path
// names a file from the folder that holds runs.csv (as a runs.csv kept in
// its campaign's folder does); a log no longer there, or a runs.csv kept
// elsewhere, gives no link, never one into runs.csv as if it were a folder.
TEST(ReportTables, RunsOfARunsCsvLinkOnlyLogsStillThere) {
    TempDir dir;
    copyFiles(fixtures + "/minisat", {"result_php12.txt", "result_php7.txt", "result_sat50.txt"}, dir / "camp");
    ASSERT_EQ(runReport({"-q", "-o", dir / "made", "-t", "5", dir / "camp"}).status, 0);
    writeFile(dir / "camp/runs.csv", readRunsCsv(dir / "made/runs.csv"));
    ASSERT_EQ(std::remove((dir / "camp/result_php7.txt").c_str()), 0);
    const struct Case {
        std::string runs, campaign;  // the page data's campaign
    } cases[] = {
        {dir / "camp/runs.csv",
         "{\"label\":\"camp\",\"limit\":5,\"base\":\"../camp/\",\"listed\":1,\"hrefs\":{\"0\":\"result_php12.txt\",\"2\":"
         "\"result_sat50.txt\"}}"},
        {dir / "made/runs.csv", "{\"label\":\"camp\",\"limit\":5,\"base\":\"../made/\",\"listed\":1}"},
    };
    for (const Case& c : cases) {
        const RunResult outcome = runReport({"-q", "-o", dir / "out", "-t", "5", c.runs});
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        const std::string page = readFile(dir / "out/index.html");
        EXPECT_NE(page.find("\"campaigns\":[" + c.campaign + "]"), std::string::npos) << c.runs;
        EXPECT_EQ(page.find("runs.csv/"), std::string::npos) << c.runs;
    }
}

// A table's run that solved without an answer takes the answer of the first
// log campaign, in command-line order, that solved the instance; the
// instance's family is the log instance's, not the one the table's row has.
TEST(ReportTables, ATableRunTakesTheFirstLogCampaignsAnswerAndTheLogsFamily) {
    TempDir dir;
    ASSERT_EQ(std::system(("mkdir " + dir / "a" + " " + dir / "b").c_str()), 0);
    writeFile(dir / "a/result_x.txt", "s SATISFIABLE\n");
    writeFile(dir / "b/result_x.txt", "s UNSATISFIABLE\n");
    writeFile(dir / "t.csv", "instance,t\nx,1\n");
    for (const auto& [first, second, answer] : {std::tuple{"a", "b", "SAT"}, {"b", "a", "UNSAT"}}) {
        const RunResult outcome = runReport({"-q", "-o", dir / "out", "-t", "5", dir / first, dir / second, dir / "t.csv"});
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_NE(readRunsCsv(dir / "out/runs.csv").find(std::string("\nt,x,t,") + answer + ",1,"), std::string::npos)
            << first << " first: " << readRunsCsv(dir / "out/runs.csv");
    }
    // The log instance sat30 of family logs by its name, the table's row by
    // its hash of family table: one instance, the log's family.
    writeFile(dir / "by-name.csv", "instance,family\nsat30,logs\n");
    writeFile(dir / "by-hash.csv", "hash,family\n8dc4d7ec9d1eeb536243c37e66dd4d14,table\n");
    writeFile(dir / "h.csv", "hash,t\n8dc4d7ec9d1eeb536243c37e66dd4d14,1\n");
    const RunResult outcome =
        runReport({"-q", "-o", dir / "out", "-t", "5", "--cnf", fixtures + "/checked/formulas", "--meta",
                   dir / "by-name.csv", "--meta", dir / "by-hash.csv", fixtures + "/tables/minisat", dir / "h.csv"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    const std::string runs = readRunsCsv(dir / "out/runs.csv");
    EXPECT_NE(runs.find("\nt,sat30,t,SAT,1,,,,,,,,,,logs\n"), std::string::npos) << runs;
    EXPECT_EQ(runs.find(",table\n"), std::string::npos) << runs;
}
