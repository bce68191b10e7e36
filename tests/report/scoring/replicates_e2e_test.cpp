// --replicates on real logs of cadical run with three seeds in two
// configurations (tests/fixtures/report/replicates): the scores against a
// computation by hand, the same scores from seed folders with and without
// families and from flat files, runs.csv's replicate numbers, a lost run,
// the bootstrap within replicates, and the warning without the option.
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "run_report.hpp"

namespace fs = std::filesystem;

namespace {

const std::string replicateLogs = REPORT_FIXTURES_DIR "/replicates";

const std::vector<std::string> instances = {"php-8",         "php-9",         "rand3-n225-s1",
                                            "rand3-n250-s1", "rand3-n250-s2", "rand3-n250-s4"};

std::string familyOf(const std::string& instance) { return instance.substr(0, instance.find('-')); }

// The pieces end to end (one string grown, which GCC's -Wrestrict does not misread).
std::string joined(std::initializer_list<std::string_view> pieces) {
    std::string text;
    for (const std::string_view piece : pieces) text += piece;
    return text;
}

std::string fixtureLog(const std::string& config, int seed, const std::string& instance) {
    return joined({replicateLogs, "/", config, "/seed", std::to_string(seed), "/", familyOf(instance), "/result_",
                   instance, ".txt"});
}

enum class Layout { SeedsAndFamilies, Seeds, Flat };

// The fixture's logs of one configuration copied into dir/config in a layout:
// seedS/FAMILY/result_X.txt, seedS/result_X.txt, or one flat folder where seed
// 1, 2, 3 are X.log, X.out, result_X.txt (so that their names sort in seed order).
std::string laidOut(const TempDir& dir, const std::string& config, Layout layout,
                    const std::vector<std::string>& some = instances) {
    const std::string campaign = dir / config;
    for (int seed = 1; seed <= 3; ++seed)
        for (const std::string& instance : some) {
            std::string to;
            if (layout == Layout::Flat)
                to = seed == 3 ? joined({campaign, "/result_", instance, ".txt"})
                               : joined({campaign, "/", instance, seed == 1 ? ".log" : ".out"});
            else
                to = joined({campaign, "/seed", std::to_string(seed), "/",
                             layout == Layout::SeedsAndFamilies ? familyOf(instance) + "/" : "", "result_", instance,
                             ".txt"});
            fs::create_directories(fs::path(to).parent_path());
            fs::copy_file(fixtureLog(config, seed, instance), to);
        }
    return campaign;
}

const std::string summaryHeader =
    "campaign,instances,solved,sat,unsat,unknown,timeout,memout,error,missing,par2_s,solved_time_s,unique,"
    "disagreements,wrong";
const std::string rankingHeader =
    "rank,campaign,solved,solved_low,solved_high,par2_mean_s,par2_low_s,par2_high_s,rank_low,rank_high,first_share,"
    "diff_s,diff_low_s,diff_high_s,wilcoxon_p,mcnemar_p,distinguishable,sat_solved,sat_par2_mean_s,unsat_solved,"
    "unsat_par2_mean_s";
const std::string replicateColumns = ",replicates,solved_mean,solved_sd,solved_min,solved_max\n";

// By hand, from the fixture README's table (cadical's limit 3 s: PAR-2 scores 6 s unsolved).
// default, per instance the mean of its three seeds' scores:
//   php-8 (0.31+0.24+0.28)/3, php-9 (6+2.85+6)/3, rand3-n225-s1 (0.45+0.28+0.44)/3,
//   rand3-n250-s1 (0.24+0.60+2.55)/3, rand3-n250-s2 (2.65+2.75+2.47)/3, rand3-n250-s4 (6+2.85+6)/3:
//   0.276667 + 4.95 + 0.39 + 1.13 + 2.623333 + 4.95 = 14.32, mean 2.386667.
//   Solved per seed 4, 6, 4: mean 4.666667, sd sqrt(((2/3)^2*2 + (4/3)^2)/2) = 1.154701.
// sat: 0.253333 + 3.696667 + 0.27 + 0.856667 + 1.22 + 1.603333 = 7.9, mean 1.316667;
//   solved 6, 6, 5: mean 5.666667, sd 0.57735.
// solved, solved_time_s and the other counts are the best of each instance's
// seeds (every instance is solved by some seed of each); VBS the best run of all.
// The Wilcoxon test on the six per-instance means: default is slower on all
// six, but by 0.023333 s on the first, within the 0.05 s resolution: a tie,
// a zero difference, so SciPy's wilcoxon on (0, 1.253333, 0.12, 0.273333,
// 1.403333, 3.346667) gives its normal approximation, p = 0.043114446783075355.
// Known SAT: rand3-n225-s1 and rand3-n250-s1:
// default (0.39+1.13)/2 = 0.76, sat (0.27+0.856667)/2 = 0.563333; UNSAT the
// other four: default 12.8/4 = 3.2, sat 6.773333/4 = 1.693333.
const std::string summaryByHand = summaryHeader + replicateColumns +
                                  "default,6,6,2,4,0,0,0,0,0,14.32,8.93,0,0,0,3,4.666667,1.154701,4,6\n"
                                  "sat,6,6,2,4,0,0,0,0,0,7.9,5.94,0,0,0,3,5.666667,0.57735,5,6\n"
                                  "VBS,6,6,2,4,0,0,0,0,0,5.79,5.79,0,0,0,,,,,\n";
const std::string rankingByHand = rankingHeader + replicateColumns +
                                  "1,sat,6,,,1.316667,,,,,,0,,,,,,2,0.563333,4,1.693333,3,5.666667,0.57735,5,6\n"
                                  "2,default,6,,,2.386667,,,,,,1.07,,,0.043114446783075355,1,,2,0.76,4,3.2,3,4.666667,1.154701,4,6\n";

// Each layout gives the same scores; only the seed folders with families have families.
TEST(Replicates, EveryLayoutScoresTheMeanOfTheSeedsAsComputedByHand) {
    const struct {
        Layout layout;
        const char* what;
        std::string families;
    } cases[] = {
        {Layout::SeedsAndFamilies, "seed folders with families",
         "family,campaign,instances,solved,sat,unsat,unknown,timeout,memout,error,missing,par2_s,solved_time_s\n"
         "php,default,2,2,0,2,0,0,0,0,0,5.226667,3.09\nphp,sat,2,2,0,2,0,0,0,0,0,3.95,2.73\n"
         "php,VBS,2,2,0,2,0,0,0,0,0,2.73,2.73\nrand3,default,4,4,2,2,0,0,0,0,0,9.093333,5.84\n"
         "rand3,sat,4,4,2,2,0,0,0,0,0,3.95,3.21\nrand3,VBS,4,4,2,2,0,0,0,0,0,3.06,3.06\n"},
        {Layout::Seeds, "seed folders", ""},
        {Layout::Flat, "flat files", ""},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const RunResult outcome = runReport({"-q", "-o", dir / "out", "--replicates", "--resamples", "0",
                                             laidOut(dir, "default", c.layout), laidOut(dir, "sat", c.layout)});
        EXPECT_EQ(outcome.status, 0) << c.what;
        EXPECT_EQ(outcome.err, "") << c.what;
        EXPECT_EQ(readSummaryCsv(dir / "out/summary.csv"), summaryByHand) << c.what;
        EXPECT_EQ(readRankingCsv(dir / "out/ranking.csv"), rankingByHand) << c.what;
        EXPECT_EQ(readFile(dir / "out/pairs.csv"), "a,b,both,only_a,only_b,a_faster,b_faster,wilcoxon_p\n"
                                                   "default,sat,6,0,0,1,4,0.043114446783075355\n")
            << c.what;
        if (c.families.empty())
            EXPECT_FALSE(fs::exists(dir / "out/families.csv")) << c.what;
        else
            EXPECT_EQ(readFile(dir / "out/families.csv"), c.families) << c.what;
        // Every run is kept, numbered by its seed.
        const auto rows = runsRows(dir / "out/runs.csv");
        ASSERT_EQ(rows.size(), 36u) << c.what;
        for (const auto& row : rows) {
            const std::string& log = row.at("log");
            const std::string seed = c.layout == Layout::Flat ? (log.ends_with(".log") ? "1" : log.ends_with(".out") ? "2" : "3")
                                                              : log.substr(4, 1);
            EXPECT_EQ(row.at("replicate"), seed) << c.what << " " << log;
            EXPECT_EQ(row.at("family"), c.layout == Layout::SeedsAndFamilies ? familyOf(row.at("instance")) : "")
                << c.what << " " << log;
        }
    }
}

// Without the option the better of each instance's logs counts, as before,
// with a warning per second log and one line naming the option; the top
// folders stay families, as before, and runs.csv's replicate cells are empty.
TEST(Replicates, WithoutTheOptionTheBetterLogCountsAndTheWarningNamesIt) {
    TempDir dir;
    const RunResult outcome =
        runReport({"-q", "-o", dir / "out", "--resamples", "0", replicateLogs + "/default", replicateLogs + "/sat"});
    EXPECT_EQ(outcome.status, 0);
    // Ten are named, each with the better log so far (seed 1's 0.24 s for
    // rand3-n250-s1, over seed 2's 0.60 s), then the rest counted.
    std::string expected;
    for (const auto& [instance, first, second] : std::vector<std::tuple<std::string, int, int>>{
             {"php-8", 1, 2}, {"php-9", 1, 2}, {"rand3-n225-s1", 1, 2}, {"rand3-n250-s1", 1, 2}, {"rand3-n250-s2", 1, 2},
             {"rand3-n250-s4", 1, 2}, {"php-8", 2, 3}, {"php-9", 2, 3}, {"rand3-n225-s1", 2, 3}, {"rand3-n250-s1", 1, 3}}) {
        const std::string log = joined({"/", familyOf(instance), "/result_", instance, ".txt"});
        expected += joined({"quorvex-report: warning: campaign default has two logs of instance ", instance, ": seed",
                            std::to_string(first), log, " and seed", std::to_string(second), log, "\n"});
    }
    expected +=
        "quorvex-report: warning: \u2026 and 14 more second logs of an instance (runs.csv lists every log)\n"
        "quorvex-report: warning: the better of an instance's logs counts; --replicates takes them as repeated runs "
        "(seeds) and scores their mean\n";
    EXPECT_EQ(outcome.err, expected);
    EXPECT_EQ(readSummaryCsv(dir / "out/summary.csv"), summaryHeader +
                                                     "\ndefault,6,6,2,4,0,0,0,0,0,8.93,8.93,0,0,0\n"
                                                     "sat,6,6,2,4,0,0,0,0,0,5.94,5.94,0,0,0\n"
                                                     "VBS,6,6,2,4,0,0,0,0,0,5.79,5.79,0,0,0\n");
    // One instance's best times lie within the resolution: a tie, so the
    // Wilcoxon p is SciPy's normal approximation with a zero difference.
    EXPECT_EQ(readRankingCsv(dir / "out/ranking.csv"), rankingHeader +
                                                     "\n1,sat,6,,,0.99,,,,,,0,,,,,,2,0.225,4,1.3725\n"
                                                     "2,default,6,,,1.488333,,,,,,0.498333,,,0.0796158014601134,1,,2,0.26,4,2.1025\n");
    for (const auto& row : runsRows(dir / "out/runs.csv")) {
        EXPECT_EQ(row.at("replicate"), "") << row.at("log");
        EXPECT_EQ(row.at("family"), row.at("log").substr(0, 5)) << row.at("log");
    }
}

// A report's runs.csv read back with --replicates gives the same scores:
// its rows keep the runs' order, so each run takes its replicate again.
TEST(Replicates, ARunsCsvReadBackGivesTheSameScores) {
    TempDir dir;
    ASSERT_EQ(runReport({"-q", "-o", dir / "first", "--replicates", "--resamples", "0", replicateLogs + "/default",
                         replicateLogs + "/sat"})
                  .status,
              0);
    const RunResult again = runReport({"-q", "-o", dir / "again", "--replicates", "--resamples", "0", dir / "first/runs.csv"});
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.err, "");
    EXPECT_EQ(readSummaryCsv(dir / "again/summary.csv"), summaryByHand);
    EXPECT_EQ(readRankingCsv(dir / "again/ranking.csv"), rankingByHand);
    EXPECT_EQ(readFile(dir / "again/runs.csv"), readFile(dir / "first/runs.csv"));
}

// One log per instance is one replicate: its solved count is every cell,
// with no standard deviation; the scores are those without the option.
TEST(Replicates, OneLogPerInstanceIsOneReplicateWithoutASpread) {
    TempDir dir;
    const std::string cadical = REPORT_FIXTURES_DIR "/cadical";
    const RunResult with = runReport({"-q", "-o", dir / "with", "--replicates", "-t", "5", cadical});
    const RunResult without = runReport({"-q", "-o", dir / "without", "-t", "5", cadical});
    ASSERT_EQ(with.status, without.status);
    EXPECT_EQ(with.err, without.err);
    const std::string plain = readSummaryCsv(dir / "without/summary.csv");
    std::string expected;
    for (std::size_t from = 0; from < plain.size();) {
        const std::size_t end = plain.find('\n', from);
        const std::string line = plain.substr(from, end - from);
        from = end + 1;
        if (expected.empty()) {
            expected = line + replicateColumns;
            continue;
        }
        const bool vbs = line.starts_with("VBS,");
        const std::string solved = line.substr(line.find(',', line.find(',') + 1) + 1, 1);  // under 10
        expected += line + (vbs ? std::string(",,,,,") : joined({",1,", solved, ",,", solved, ",", solved})) + "\n";
    }
    EXPECT_EQ(readSummaryCsv(dir / "with/summary.csv"), expected);
    EXPECT_NE(expected.find("cadical,5,3,"), std::string::npos) << expected;
}

// A lost run: its replicate counts as unsolved, with a warning; the seed
// folders are still told from families, and the other replicates keep their numbers.
TEST(Replicates, ALostRunCountsAsUnsolvedInItsOwnReplicate) {
    TempDir dir;
    const std::string campaign = laidOut(dir, "default", Layout::Seeds);
    fs::remove(campaign + "/seed2/result_php-9.txt");  // the one seed that solved it
    const RunResult outcome = runReport({"-q", "-o", dir / "out", "--replicates", "--resamples", "0", campaign});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err,
              "quorvex-report: warning: campaign default: 1 instance has fewer than its 3 replicates; a missing "
              "replicate counts as unsolved\n");
    // php-9 scores 6 in every replicate now: 14.32 - 4.95 + 6; seed 2 solved 5.
    // The VBS takes each instance's best run: 6.08 solved, and php-9 at 6.
    EXPECT_EQ(readSummaryCsv(dir / "out/summary.csv"), summaryHeader + replicateColumns +
                                                     "default,6,5,2,3,0,1,0,0,0,15.37,6.08,5,0,0,3,4.333333,0.57735,4,5\n"
                                                     "VBS,6,5,2,3,0,1,0,0,0,12.08,6.08,5,0,0,,,,,\n");
    for (const auto& row : runsRows(dir / "out/runs.csv"))
        EXPECT_EQ(row.at("replicate"), row.at("log").substr(4, 1)) << row.at("log");
}

// The bootstrap draws the replicates within each drawn instance: its
// intervals are the same on any number of threads, hold the point values,
// and reach what the seeds alone can give.
TEST(Replicates, TheBootstrapResamplesReplicatesTheSameOnAnyThreads) {
    TempDir dir;
    std::string first;
    for (const char* jobs : {"1", "3"}) {
        const std::string out = dir / (std::string("out") + jobs);
        const RunResult outcome =
            runReport({"-q", "-o", out, "--replicates", "-j", jobs, replicateLogs + "/default", replicateLogs + "/sat"});
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        const std::string ranking = readRankingCsv(out + "/ranking.csv");
        if (first.empty()) first = ranking;
        EXPECT_EQ(ranking, first) << jobs;
    }
    const auto rows = runsRows(dir / "out1/ranking.csv");
    ASSERT_EQ(rows.size(), 2u);
    for (const auto& row : rows) {
        const double mean = std::stod(row.at("par2_mean_s"));
        EXPECT_LE(std::stod(row.at("par2_low_s")), mean) << row.at("campaign");
        EXPECT_GE(std::stod(row.at("par2_high_s")), mean) << row.at("campaign");
    }
    // One instance, whose seeds score 6, 2.85 and 6: drawing instances alone
    // always gives its mean, 4.95; drawing its seeds too gives the means of
    // three draws of them: 2.85 with odds 1/27 (over 2.5 %), 6 with 8/27.
    TempDir one;
    const RunResult outcome = runReport({"-q", "-o", one / "out", "--replicates",
                                         laidOut(one, "default", Layout::Seeds, {"php-9"})});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const auto single = runsRows(one / "out/ranking.csv");
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0].at("par2_mean_s"), "4.95");
    EXPECT_EQ(single[0].at("par2_low_s"), "2.85");
    EXPECT_EQ(single[0].at("par2_high_s"), "6");
}

}  // namespace
