// ranking.csv and pairs.csv from the real program on a small campaign set: a
// fast campaign, its copy, a slower one missing an instance, and one whose
// solved runs state no time; the values by hand (p-values by SciPy), the
// bootstrap's intervals the same on any run and any number of threads.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "run_report.hpp"

namespace {

void putLog(const std::string& path, const std::string& answer, const std::string& time = "") {
    writeFile(path, (time.empty() ? "" : "c Solver time: \x1b[38;5;106m" + time + "\x1b[0m s\n") + "s " + answer + "\n");
}

// slow: slower on i1 and i3, within noise on i2 (5 ms) and i6 (50 ms), unsolved i4, no log of i5.
void makeCampaigns(const std::string& dir) {
    for (const char* label : {"slow", "fast", "copy", "untimed"}) std::filesystem::create_directories(dir + "/" + label);
    const std::string sat = "SATISFIABLE", unsat = "UNSATISFIABLE", unknown = "UNKNOWN";
    putLog(dir + "/slow/result_i1.txt", sat, "4");
    putLog(dir + "/slow/result_i2.txt", sat, "2.05");
    putLog(dir + "/slow/result_i3.txt", unsat, "9");
    putLog(dir + "/slow/result_i4.txt", unknown, "10");
    putLog(dir + "/slow/result_i6.txt", sat, "0.55");
    for (const char* label : {"fast", "copy"}) {
        const std::string folder = dir + "/" + label;
        putLog(folder + "/result_i1.txt", sat, "1");
        putLog(folder + "/result_i2.txt", sat, "2");
        putLog(folder + "/result_i3.txt", unsat, "3");
        putLog(folder + "/result_i4.txt", unsat, "1");
        putLog(folder + "/result_i5.txt", unknown, "10");
        putLog(folder + "/result_i6.txt", sat, "0.5");
    }
    putLog(dir + "/untimed/result_i1.txt", sat);
    putLog(dir + "/untimed/result_i2.txt", sat);
    putLog(dir + "/untimed/result_i3.txt", unsat);
    for (const char* instance : {"i4", "i5", "i6"}) putLog(dir + "/untimed/result_" + instance + ".txt", unknown);
}

std::vector<std::string> arguments(const std::string& dir, const std::string& out, std::vector<std::string> more) {
    std::vector<std::string> all = {"-q", "-t", "10", "-o", out};
    all.insert(all.end(), more.begin(), more.end());
    for (const char* label : {"slow", "fast", "copy", "untimed"}) all.push_back(dir + "/" + label);
    return all;
}

const std::string rankingHeader =
    "rank,campaign,solved,solved_low,solved_high,par2_mean_s,par2_low_s,par2_high_s,rank_low,rank_high,first_share,"
    "diff_s,diff_low_s,diff_high_s,wilcoxon_p,mcnemar_p,distinguishable,sat_solved,sat_par2_mean_s,unsat_solved,"
    "unsat_par2_mean_s\n";

// The differences of [4, 2.05, 9, 20, 20, 0.55] and [1, 2, 3, 1, 20, 0.5], those
// within the default resolution of 0.05 s (i2, i6) zeroed:
// scipy.stats.wilcoxon([3, 0, 6, 19, 0, 0]).pvalue, 0.10880943004054568 (the
// normal approximation's last bit aside)
const std::string slowAgainstFast = "0.10880943004054569";

std::vector<std::map<std::string, std::string>> rowsOf(const std::string& table) {
    std::istringstream in(table);
    std::string line;
    std::getline(in, line);
    std::vector<std::string> names;
    for (std::istringstream cells(line); std::getline(cells, line, ',');) names.push_back(line);
    std::vector<std::map<std::string, std::string>> rows;
    while (std::getline(in, line)) {
        std::map<std::string, std::string> row;
        std::size_t at = 0;
        for (const std::string& name : names) {
            const std::size_t comma = std::min(line.find(',', at), line.size());
            row[name] = line.substr(at, comma - at);
            at = comma + 1;
        }
        rows.push_back(row);
    }
    return rows;
}

double number(const std::map<std::string, std::string>& row, const std::string& name) {
    return std::strtod(row.at(name).c_str(), nullptr);
}

}  // namespace

// Without resamples every value is a point value: mean PAR-2 = PAR-2 / 6
// instances (slow's missing i5 counts 2 x 10 s), the copy tied with fast and
// ranked after it by command-line order, the untimed campaign unranked after them with its
// PAR-2 and rank cells empty; SAT instances i1 i2 i6, UNSAT i3 i4, i5 unknown.
TEST(ReportRanking, PointValuesTestsAndPairs) {
    TempDir dir;
    makeCampaigns(dir.path());
    const RunResult outcome = runReport(arguments(dir.path(), dir / "out", {"--resamples", "0"}));
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err,
              "quorvex-report: warning: campaign slow has no log of 1 instance of the 6; they count as unsolved\n"
              "quorvex-report: warning: campaign untimed: 3 solved runs state no time; its PAR-2 and time solved are "
              "left empty\n");
    EXPECT_EQ(readRankingCsv(dir / "out/ranking.csv"), rankingHeader +
                                                     "1,fast,5,,,4.583333,,,,,,0,,,,,,3,1.166667,2,2\n"
                                                     "2,copy,5,,,4.583333,,,,,,0,,,1,1,,3,1.166667,2,2\n"
                                                     "3,slow,4,,,9.266667,,,,,,4.683333,,," + slowAgainstFast +
                                                     ",1,,3,2.2,1,14.5\n"
                                                     ",untimed,3,,,,,,,,,,,,,0.5,,2,,1,\n");
    EXPECT_EQ(readFile(dir / "out/pairs.csv"), "a,b,both,only_a,only_b,a_faster,b_faster,wilcoxon_p\n"
                                               "slow,fast,4,0,1,0,2," + slowAgainstFast + "\n"
                                               "slow,copy,4,0,1,0,2," + slowAgainstFast + "\n"
                                               "slow,untimed,3,1,0,0,0,\n"
                                               "fast,copy,5,0,0,0,0,1\n"
                                               "fast,untimed,3,2,0,0,0,\n"
                                               "copy,untimed,3,2,0,0,0,\n");
}

// The default 10,000 resamples: the same file on every run, on one thread or
// eight; another seed draws other resamples.
TEST(ReportRanking, BootstrapIntervalsAreFixedBySeed) {
    TempDir dir;
    makeCampaigns(dir.path());
    const RunResult outcome = runReport(arguments(dir.path(), dir / "one", {"-j", "1"}));
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const std::string ranking = readRankingCsv(dir / "one/ranking.csv");
    EXPECT_EQ(ranking, rankingHeader +
                           "1,fast,5,3,6,4.583333,1,10.833333,1,1,1,0,0,0,,,,3,1.166667,2,2\n"
                           "2,copy,5,3,6,4.583333,1,10.833333,2,2,0,0,0,0,1,1,no,3,1.166667,2,2\n"
                           "3,slow,4,2,6,9.266667,3.033333,15.5,3,3,0,4.683333,0.525,10.516667," + slowAgainstFast +
                           ",1,yes,3,2.2,1,14.5\n"
                           ",untimed,3,1,5,,,,,,,,,,,0.5,,2,,1,\n");
    for (const auto& [name, more] : std::vector<std::pair<std::string, std::vector<std::string>>>{
             {"again", {"-j", "1"}}, {"eight", {"-j", "8"}}, {"seeded", {"--seed", "1", "--resamples", "10000"}}}) {
        ASSERT_EQ(runReport(arguments(dir.path(), dir / name, more)).status, 0) << name;
        EXPECT_EQ(readRankingCsv(dir / name + "/ranking.csv"), ranking) << name;
    }
    // Six instances leave 10,000 resamples' quantiles nowhere to move: another seed shows on 20.
    ASSERT_EQ(runReport(arguments(dir.path(), dir / "few1", {"--resamples", "20", "--seed", "1"})).status, 0);
    ASSERT_EQ(runReport(arguments(dir.path(), dir / "few2", {"--resamples", "20", "--seed", "2"})).status, 0);
    EXPECT_NE(readRankingCsv(dir / "few1/ranking.csv"), readRankingCsv(dir / "few2/ranking.csv"));
}

// Whatever the resamples: each interval holds its point value, the rank's
// bounds hold the rank, one campaign is first in every resample, and the
// copy of the best is told apart from it by nothing.
TEST(ReportRanking, IntervalsHoldTheirPointValues) {
    TempDir dir;
    makeCampaigns(dir.path());
    for (const char* resamples : {"1", "7", "300", "5000"}) {
        SCOPED_TRACE(resamples);
        const std::string out = dir / (std::string("out") + resamples);
        ASSERT_EQ(runReport(arguments(dir.path(), out, {"--resamples", resamples, "--seed", "99"})).status, 0);
        const auto rows = rowsOf(readRankingCsv(out + "/ranking.csv"));
        ASSERT_EQ(rows.size(), 4u);
        double shares = 0;
        for (const auto& row : rows) {
            SCOPED_TRACE(row.at("campaign"));
            shares += number(row, "first_share");
            EXPECT_LE(number(row, "rank_low"), number(row, "rank_high"));
            EXPECT_LE(number(row, "solved_low"), number(row, "solved_high"));
            if (std::string(resamples) == "1") continue;  // one draw need not hold the point
            EXPECT_LE(number(row, "rank_low"), number(row, "rank"));
            EXPECT_GE(number(row, "rank_high"), number(row, "rank"));
            EXPECT_LE(number(row, "solved_low"), number(row, "solved"));
            EXPECT_GE(number(row, "solved_high"), number(row, "solved"));
            if (row.at("par2_mean_s").empty()) continue;
            EXPECT_LE(number(row, "par2_low_s"), number(row, "par2_mean_s"));
            EXPECT_GE(number(row, "par2_high_s"), number(row, "par2_mean_s"));
            EXPECT_LE(number(row, "diff_low_s"), number(row, "diff_s"));
            EXPECT_GE(number(row, "diff_high_s"), number(row, "diff_s"));
        }
        EXPECT_NEAR(shares, 1.0, 1e-6);
        EXPECT_EQ(rows[1].at("campaign"), "copy");
        EXPECT_EQ(rows[1].at("diff_low_s"), "0");
        EXPECT_EQ(rows[1].at("diff_high_s"), "0");
        EXPECT_EQ(rows[1].at("distinguishable"), "no");
        EXPECT_EQ(rows[1].at("wilcoxon_p"), "1");
    }
}

// The longest limit -t takes: every cell a finite number (-t 1e308 once gave
// PAR-2 inf, nan cells and a nan interval "distinguishable"), the same
// ranking as under -t 10 but for the scale of the unsolved runs' scores.
TEST(ReportRanking, TheLongestLimitKeepsEveryCellANumber) {
    TempDir dir;
    makeCampaigns(dir.path());
    std::vector<std::string> all = arguments(dir.path(), dir / "out", {"--resamples", "200"});
    all[2] = "10000000";
    const RunResult outcome = runReport(all);
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    for (const char* table : {"ranking.csv", "summary.csv", "pairs.csv"}) {
        const std::string text = readFile(dir / "out/" + table);
        EXPECT_EQ(text.find("inf"), std::string::npos) << table;
        EXPECT_EQ(text.find("nan"), std::string::npos) << table;
    }
    const auto rows = rowsOf(readRankingCsv(dir / "out/ranking.csv"));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].at("campaign"), "fast");
    // fast: 1 + 2 + 3 + 1 + 2 x 10^7 + 0.5 over 6 instances.
    EXPECT_EQ(rows[0].at("par2_mean_s"), "3333334.583333");
    EXPECT_EQ(rows[2].at("campaign"), "slow");
    EXPECT_EQ(rows[2].at("distinguishable"), "yes");
}

// Resamples asked for whose bootstrap would take more than 1 GiB: refused
// before a log is read, naming the memory and how many fit, nothing written.
TEST(ReportRanking, ResamplesAskedForPastTheMemoryBoundAreRefused) {
    TempDir dir;
    makeCampaigns(dir.path());
    struct Case {
        std::string resamples;
        std::size_t campaigns;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"20000000", 1, "for 1 campaign, 20000000 would take 1.05 GiB of memory, more than the bootstrap's 1 GiB; "
                        "at most 19173961 fit"},
        {"6000000", 4, "for 4 campaigns, 6000000 would take 1.12 GiB of memory, more than the bootstrap's 1 GiB; "
                       "at most 5368709 fit"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> all = {"-q", "-t", "10", "-o", dir / "out", "--resamples", c.resamples};
        for (const char* label : {"slow", "fast", "copy", "untimed"})
            if (all.size() < 7 + c.campaigns) all.push_back(dir / label);
        const RunResult outcome = runReport(all);
        SCOPED_TRACE(c.resamples);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, "quorvex-report: --resamples " + c.resamples + ": " + c.message + "\n");
        EXPECT_EQ(outcome.status, 2);
        EXPECT_FALSE(std::filesystem::exists(dir / "out"));
    }
}
