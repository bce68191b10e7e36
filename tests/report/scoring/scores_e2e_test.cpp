// How campaigns are scored and ranked, on real logs: ties within the clock's
// resolution (one cadical configuration under runlim and under timeout,
// tests/fixtures/report/wrapper-ties, must come out as one campaign, though
// runlim's sampled times lie some hundredths below the solver's own on nearly
// every run), and a campaign without a score left unranked, after the ranked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_report.hpp"

namespace {

const std::string fixtures = REPORT_FIXTURES_DIR;
const std::string wrappers = fixtures + "/wrapper-ties";

const std::string rankingHeader =
    "rank,campaign,solved,solved_low,solved_high,par2_mean_s,par2_low_s,par2_high_s,rank_low,rank_high,first_share,"
    "diff_s,diff_low_s,diff_high_s,wilcoxon_p,mcnemar_p,distinguishable,sat_solved,sat_par2_mean_s,unsat_solved,"
    "unsat_par2_mean_s\n";

// Real logs of four solvers on seven field formulas (tests/fixtures/report/scores), limit 3 s,
// where PAR-2, PAR-10 and the solved count order them three ways. By hand: kissat solves 5 in
// 2.24 s, minisat 6 in 8.469151 s, lingeling 6 in 4 s, cadical 4 in 3.52 s; PAR-10 adds 30 s per
// unsolved instance (kissat 2.24 + 2 x 30 = 62.24, minisat 38.469151, lingeling 34, cadical 93.52),
// PAR-2 6 s (kissat 14.24 before minisat's 14.469151). By solved, lingeling (mean time 0.67 s)
// comes before minisat (1.41 s) at 6, then kissat, then cadical.
std::vector<std::string> scoresCampaigns() {
    std::vector<std::string> all;
    for (const char* label : {"kissat-4.0.4", "debian-minisat-cpulim3", "cadical-2.2.0", "lingeling"})
        all.push_back(fixtures + "/scores/" + label);
    return all;
}

RunResult scored(const std::string& out, std::vector<std::string> options) {
    std::vector<std::string> all = {"-q", "-t", "3", "-o", out};
    all.insert(all.end(), options.begin(), options.end());
    for (const std::string& campaign : scoresCampaigns()) all.push_back(campaign);
    return runReport(all);
}

}  // namespace

// --par 10: every PAR is PAR-10, named so in every column and label.
TEST(ReportScores, ParTenEverywhere) {
    TempDir dir;
    const RunResult outcome = scored(dir / "out", {"--par", "10"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(readRankingCsv(dir / "out/ranking.csv"), R"x(rank,campaign,solved,solved_low,solved_high,par10_mean_s,par10_low_s,par10_high_s,rank_low,rank_high,first_share,diff_s,diff_low_s,diff_high_s,wilcoxon_p,mcnemar_p,distinguishable,sat_solved,sat_par10_mean_s,unsat_solved,unsat_par10_mean_s
1,lingeling,6,4,7,4.857143,0.285714,13.371429,1,3,0.5553,0,0,0,,,,3,0.666667,3,8
2,debian-minisat-cpulim3,6,4,7,5.495593,0.927832,13.795106,1,4,0.3622,0.63845,-11.392546,12.92312,0.6001794871405538,1,no,3,0.591864,3,9.17339
3,kissat-4.0.4,5,3,7,8.891429,0.318571,17.618571,1,4,0.0704,4.034286,-0.358571,12.131429,0.6001794871405538,1,no,3,0.153333,2,15.445
4,cadical-2.2.0,4,1,6,13.36,4.6,25.748571,2,4,0.0121,8.502857,-0.152857,17.231429,0.343027827311182,0.5,no,3,0.403333,1,23.0775
)x");
    EXPECT_EQ(readSummaryCsv(dir / "out/summary.csv"), R"x(campaign,instances,solved,sat,unsat,unknown,timeout,memout,error,missing,par10_s,solved_time_s,unique,disagreements,wrong
kissat-4.0.4,7,5,3,2,0,2,0,0,0,62.24,2.24,0,0,0
debian-minisat-cpulim3,7,6,3,3,0,1,0,0,0,38.469151,8.469151,1,0,0
cadical-2.2.0,7,4,3,1,0,3,0,0,0,93.52,3.52,0,0,0
lingeling,7,6,3,3,0,1,0,0,0,34,4,0,0,0
VBS,7,7,3,4,0,0,0,0,0,5.10535,5.10535,1,0,0
)x");
    EXPECT_EQ(readFile(dir / "out/summary.tex"), R"x(% quorvex-report's ranking: needs \usepackage{booktabs} in the preamble.
% Rank by mean PAR-10 (s of CPU time, one decimal). Solved and PAR-10 with their 95 % paired-bootstrap interval: value +a -b to its ends, +/- a where both are equal. The best of each column in bold.
% SAT, UNSAT: solved of the instances known SAT, UNSAT (VBS: its SAT, UNSAT answers).
% p: two-sided Wilcoxon signed-rank test on the per-instance PAR-10 against rank 1; != best: yes where the interval of the mean PAR-10 difference to rank 1 lies outside +/- 0.05 s, the clock's resolution (--resolution).
\begin{tabular}{rlrrrrrc}
\toprule
Rank & Campaign & Solved & SAT & UNSAT & PAR-10 (s) & $p$ & $\neq$ best \\
\midrule
1 & lingeling & \textbf{6$^{+1}_{-2}$} & \textbf{3} & \textbf{3} & \textbf{4.9$^{+8.5}_{-4.6}$} & -- & -- \\
2 & debian-minisat-cpulim3 & \textbf{6$^{+1}_{-2}$} & \textbf{3} & \textbf{3} & 5.5$^{+8.3}_{-4.6}$ & 0.60 & no \\
3 & kissat-4.0.4 & 5 $\pm$ 2 & \textbf{3} & 2 & 8.9$^{+8.7}_{-8.6}$ & 0.60 & no \\
4 & cadical-2.2.0 & 4$^{+2}_{-3}$ & \textbf{3} & 1 & 13.4$^{+12.3}_{-8.8}$ & 0.34 & no \\
\midrule
 & VBS & 7 & 3 & 4 & 0.7 &  &  \\
\bottomrule
\end{tabular}
)x");
    const std::string page = readFile(dir / "out/index.html");
    for (const char* shown : {"Mean PAR-10 (s)", "PAR-10: time solved plus 10 times the limit", "PAR-10 sum 62.24 s"})
        EXPECT_NE(page.find(shown), std::string::npos) << shown;
}

// --rank-by solved: solved, then the mean time of the solved runs; the tests stay on PAR-2.
TEST(ReportScores, RankedBySolvedThenTime) {
    TempDir dir;
    const RunResult outcome = scored(dir / "out", {"--rank-by", "solved"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(readRankingCsv(dir / "out/ranking.csv"), R"x(rank,campaign,solved,solved_low,solved_high,par2_mean_s,par2_low_s,par2_high_s,rank_low,rank_high,first_share,diff_s,diff_low_s,diff_high_s,wilcoxon_p,mcnemar_p,distinguishable,sat_solved,sat_par2_mean_s,unsat_solved,unsat_par2_mean_s
1,lingeling,6,4,7,1.428571,0.285714,3.085714,1,3,0.5553,0,0,0,,,,3,0.666667,3,2
2,debian-minisat-cpulim3,6,4,7,2.067022,0.927832,3.509392,1,4,0.3622,0.63845,-1.138717,2.676814,0.6001794871405538,1,no,3,0.591864,3,3.17339
3,kissat-4.0.4,5,3,7,2.034286,0.318571,3.904286,1,4,0.0704,0.605714,-0.358571,1.845714,0.6001794871405538,1,no,3,0.153333,2,3.445
4,cadical-2.2.0,4,1,6,3.074286,1.197143,5.177143,2,4,0.0121,1.645714,-0.152857,3.517143,0.343027827311182,0.5,no,3,0.403333,1,5.0775
)x");
    EXPECT_EQ(readFile(dir / "out/summary.tex"), R"x(% quorvex-report's ranking: needs \usepackage{booktabs} in the preamble.
% Rank by solved, then mean time of the solved runs; mean PAR-2 (s of CPU time, one decimal). Solved and PAR-2 with their 95 % paired-bootstrap interval: value +a -b to its ends, +/- a where both are equal. The best of each column in bold.
% SAT, UNSAT: solved of the instances known SAT, UNSAT (VBS: its SAT, UNSAT answers).
% p: two-sided Wilcoxon signed-rank test on the per-instance PAR-2 against rank 1; != best: yes where the interval of the mean PAR-2 difference to rank 1 lies outside +/- 0.05 s, the clock's resolution (--resolution).
\begin{tabular}{rlrrrrrc}
\toprule
Rank & Campaign & Solved & SAT & UNSAT & PAR-2 (s) & $p$ & $\neq$ best \\
\midrule
1 & lingeling & \textbf{6$^{+1}_{-2}$} & \textbf{3} & \textbf{3} & \textbf{1.4$^{+1.7}_{-1.1}$} & -- & -- \\
2 & debian-minisat-cpulim3 & \textbf{6$^{+1}_{-2}$} & \textbf{3} & \textbf{3} & 2.1$^{+1.4}_{-1.2}$ & 0.60 & no \\
3 & kissat-4.0.4 & 5 $\pm$ 2 & \textbf{3} & 2 & 2.0$^{+1.9}_{-1.7}$ & 0.60 & no \\
4 & cadical-2.2.0 & 4$^{+2}_{-3}$ & \textbf{3} & 1 & 3.1$^{+2.1}_{-1.9}$ & 0.34 & no \\
\midrule
 & VBS & 7 & 3 & 4 & 0.7 &  &  \\
\bottomrule
\end{tabular}
)x");
    EXPECT_NE(readFile(dir / "out/index.html").find("Rank: by solved, then mean time of the solved runs;"), std::string::npos);
}

// The default resolution (0.05 s) makes the wrappers indistinguishable, the
// Wilcoxon test no longer "significant" and summary.tex's row equal to the
// first in every number no longer "!= best: yes"; --resolution 0 (the 1 %
// alone) shows what counting the clocks' noise as evidence gives.
TEST(ReportTies, OneConfigurationUnderTwoWrappersIsNotTwo) {
    TempDir dir;
    const struct Case {
        std::string resolution, p, distinguishable, texP;
    } cases[] = {
        {"0.05", "0.09096894797535773", "no", "0.091"},
        {"0", "1.1081192126162081e-05", "yes", "$<$0.001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resolution);
        const std::string out = dir / ("out" + c.resolution);
        const RunResult outcome = runReport({"-q", "-t", "10", "--resolution", c.resolution, "-o", out,
                                             wrappers + "/cadical-runlim", wrappers + "/cadical-timeout"});
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(outcome.err, "");
        EXPECT_EQ(readRankingCsv(out + "/ranking.csv"),
                  rankingHeader + "1,cadical-runlim,40,40,40,0.49775,0.26875,0.76175,1,1,1,0,0,0,,,,23,0.251304,17,0.831176\n"
                                  "2,cadical-timeout,40,40,40,0.52925,0.29525,0.7965,2,2,0,0.0315,0.0195,0.044," +
                      c.p + ",1," + c.distinguishable + ",23,0.273478,17,0.875294\n");
        EXPECT_EQ(readFile(out + "/pairs.csv"), "a,b,both,only_a,only_b,a_faster,b_faster,wilcoxon_p\n"
                                                "cadical-runlim,cadical-timeout,40,0,0,0,0," + c.p + "\n");
        const std::string tex = readFile(out + "/summary.tex");
        const std::string numbers = " & \\textbf{40 $\\pm$ 0} & \\textbf{23} & \\textbf{17} & \\textbf{0.5$^{+0.3}_{-0.2}$} & ";
        EXPECT_NE(tex.find("1 & cadical-runlim" + numbers + "-- & -- \\\\\n"), std::string::npos) << tex;
        EXPECT_NE(tex.find("2 & cadical-timeout" + numbers + c.texP + " & " + c.distinguishable + " \\\\\n"),
                  std::string::npos)
            << tex;
    }
}

// picosat without -v states no time: no PAR-2, so no rank, where minisat and
// cadical have one. Its rows come after the ranked ones with the reason.
TEST(ReportUnranked, ACampaignWithoutAScoreHasNoRank) {
    TempDir dir;
    const std::string out = dir / "out";
    const RunResult outcome = runReport({"-q", "-t", "2", "--resamples", "0", "-o", out, fixtures + "/cadical",
                                         fixtures + "/minisat", fixtures + "/picosat"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.err.find("campaign picosat: 3 solved runs state no time; its PAR-2 and time solved are left empty\n"),
              std::string::npos)
        << outcome.err;
    EXPECT_EQ(readRankingCsv(out + "/ranking.csv"), rankingHeader +
                                                  "1,minisat,3,,,1.608841,,,,,,0,,,,,,1,0.002357,2,0.020923\n"
                                                  "2,cadical,3,,,1.612,,,,,,0.003159,,,1,1,,1,0,2,0.03\n"
                                                  ",picosat,3,,,,,,,,,,,,,1,,1,,2,\n");
    const std::string notes =
        "Rank by mean PAR-2 (s of CPU time, one decimal). Solved and PAR-2 with their 95 % paired-bootstrap interval: "
        "value +a -b to its ends, +/- a where both are equal. The best of each column in bold.";
    const std::string more =
        "SAT, UNSAT: solved of the instances known SAT, UNSAT (VBS: its SAT, UNSAT answers).";
    const std::string test =
        "p: two-sided Wilcoxon signed-rank test on the per-instance PAR-2 against rank 1; != best: yes where the interval "
        "of the mean PAR-2 difference to rank 1 lies outside +/- 0.05 s, the clock's resolution (--resolution).";
    EXPECT_EQ(readFile(out + "/summary.tex"),
              "% quorvex-report's ranking: needs \\usepackage{booktabs} in the preamble.\n% " + notes + "\n% " + more +
                  "\n% " + test +
                  "\n"
                  "\\begin{tabular}{rlrrrrrc}\n\\toprule\n"
                  "Rank & Campaign & Solved & SAT & UNSAT & PAR-2 (s) & $p$ & $\\neq$ best \\\\\n\\midrule\n"
                  "1 & minisat & \\textbf{3} & \\textbf{1} & \\textbf{2} & \\textbf{1.6} & -- & -- \\\\\n"
                  "2 & cadical & \\textbf{3} & \\textbf{1} & \\textbf{2} & \\textbf{1.6} & 1.0 & -- \\\\\n\\midrule\n"
                  " & picosat & \\textbf{3} & \\textbf{1} & \\textbf{2} & -- & "
                  "\\multicolumn{2}{l}{unranked: 3 solved runs state no time} \\\\\n\\midrule\n"
                  " & VBS & 3 & 1 & 2 & 1.6 &  &  \\\\\n\\bottomrule\n\\end{tabular}\n");
    EXPECT_EQ(readFile(out + "/summary.md"),
              "<!-- quorvex-report's ranking. -->\n<!-- " + notes + " -->\n<!-- " + more + " -->\n<!-- " + test +
                  " -->\n\n"
                  "| Rank | Campaign | Solved | SAT | UNSAT | PAR-2 (s) | p | \u2260 best |\n"
                  "| ---: | :--- | ---: | ---: | ---: | ---: | ---: | :---: |\n"
                  "| 1 | minisat | **3** | **1** | **2** | **1.6** | \u2013 | \u2013 |\n"
                  "| 2 | cadical | **3** | **1** | **2** | **1.6** | 1.0 | \u2013 |\n"
                  "|  | picosat | **3** | **1** | **2** | \u2013 | unranked: 3 solved runs state no time |  |\n"
                  "|  | VBS | 3 | 1 | 2 | 1.6 |  |  |\n");
    // The page's summary: no rank, the reason on it.
    EXPECT_NE(readFile(out + "/index.html").find("<td title=\"unranked: 3 solved runs state no time\">&mdash;</td>"),
              std::string::npos);
}
