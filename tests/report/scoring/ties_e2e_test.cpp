// Ties within the clock's resolution on real logs: one cadical configuration
// under runlim and under timeout (tests/fixtures/report/wrapper-ties) must
// come out as one campaign, though runlim's sampled times lie some hundredths
// below the solver's own on nearly every run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_report.hpp"

namespace {

const std::string wrappers = std::string(REPORT_FIXTURES_DIR) + "/wrapper-ties";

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
