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

}  // namespace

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
        EXPECT_EQ(readFile(out + "/ranking.csv"),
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
    EXPECT_EQ(readFile(out + "/ranking.csv"), rankingHeader +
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
