// The comparison with a baseline and the one "faster" rule it shares with
// pairs.csv: boundary times counted alike by both, the median time ratio of
// an even count, and what "no longer wrong" asks of the run now.
#include "baseline.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "faster.hpp"
#include "ranking.hpp"
#include "summary.hpp"

namespace {

Run run(std::string instance, std::optional<Status> answer, std::optional<double> time,
        Run::Check check = Run::Check::None) {
    Run r;
    r.instance = std::move(instance);
    r.end.answer = answer;
    r.time = time;
    r.check = check;
    return r;
}

Report judged(std::vector<std::vector<Run>> campaigns, double resolution = kDefaultResolution) {
    Report report;
    report.scoring.resolution = resolution;
    for (std::size_t c = 0; c < campaigns.size(); ++c) {
        Campaign campaign;
        campaign.label = std::string(1, static_cast<char>('a' + c));
        campaign.runs = std::move(campaigns[c]);
        report.campaigns.push_back(std::move(campaign));
    }
    std::vector<std::string> warnings;
    judgeCampaigns(report, 100.0, &warnings);
    tally(report, warnings);
    return report;
}

// Campaign a of now against campaign a of before: each instance's change ("" for none).
struct Compared {
    std::map<std::string, std::string> changes;
    BaselineRow row;
};
Compared compared(std::vector<Run> now, std::vector<Run> before, double resolution = kDefaultResolution) {
    Report report = judged({std::move(now)}, resolution);
    const Report baseline = judged({std::move(before)}, resolution);
    compareWithBaseline(report, baseline, {{0, 0}});
    Compared out;
    for (const RegressionRow& row : report.regressions) out.changes[row.instance] = row.change;
    EXPECT_EQ(report.baselines.size(), 1u);
    if (!report.baselines.empty()) out.row = report.baselines[0];
    return out;
}

}  // namespace

// Times either side of the rule (faster by more than 0.1 s and by more than
// 10 % of the slower time, and by more than a tie of --resolution), several
// where 10 % of the faster time would say otherwise: the rule itself,
// pairs.csv's counts and regressions.csv's changes agree.
TEST(ReportFaster, PairsAndTheBaselineCountByOneRule) {
    const struct Case {
        double time, other;
        bool faster;
        double resolution = kDefaultResolution;
    } cases[] = {
        {1.0, 1.105, false},  // 0.105 s: over 10 % of 1.0, not of 1.105
        {10.0, 11.05, false},  // 1.05 s: over 10 % of 10, not of 11.05
        {1.0, 1.12, true},
        {10.0, 11.2, true},
        {0.5, 0.59, false},   // 18 % but under 0.1 s
        {0.0, 0.05, false},
        {0.0, 0.11, true},
        {0.1, 0.21, true},
        {3.0, 3.0, false},
        {50.0, 54.0, false},  // 4 s, but 8 % of the slower time
        {1.0, 1.3, false, 0.5},  // markedly faster, but within a resolution of 0.5 s
        {1.0, 1.6, true, 0.5},
        {1.0, 1.5, false, 0.5},  // a difference of the resolution itself is a tie
        {0.0, 0.11, false, 0.2},
    };
    for (const Case& c : cases) {
        std::string what = std::to_string(c.time);
        what.append(" s against ").append(std::to_string(c.other)).append(" at ").append(std::to_string(c.resolution));
        EXPECT_EQ(faster(c.time, c.other, c.resolution), c.faster) << what;
        EXPECT_FALSE(faster(c.other, c.time, c.resolution)) << what;

        // pairs.csv: a has the time on x and the other on y, b the other way round.
        Report report = judged({{run("x", Status::Sat, c.time), run("y", Status::Sat, c.other)},
                                {run("x", Status::Sat, c.other), run("y", Status::Sat, c.time)}},
                               c.resolution);
        rankCampaigns(report, {0, 1, 1});
        ASSERT_EQ(report.pairs.size(), 1u);
        EXPECT_EQ(report.pairs[0].aFaster, c.faster ? 1 : 0) << what;
        EXPECT_EQ(report.pairs[0].bFaster, c.faster ? 1 : 0) << what;

        // regressions.csv: x now takes the time it took the other before, y the other way round.
        const Compared changes = compared({run("x", Status::Sat, c.time), run("y", Status::Sat, c.other)},
                                          {run("x", Status::Sat, c.other), run("y", Status::Sat, c.time)}, c.resolution);
        const std::map<std::string, std::string> expected =
            c.faster ? std::map<std::string, std::string>{{"x", "faster"}, {"y", "slower"}} : std::map<std::string, std::string>{};
        EXPECT_EQ(changes.changes, expected) << what;
        EXPECT_EQ(changes.row.faster, c.faster ? 1 : 0) << what;
        EXPECT_EQ(changes.row.slower, c.faster ? 1 : 0) << what;
    }
}

// The median of the ratios now over before: the middle one of an odd count,
// the mean of the two middle ones of an even count; none without a ratio.
TEST(ReportBaseline, TheMedianTimeRatio) {
    const struct Case {
        std::vector<double> now;  // before: 1 s each
        std::optional<double> median;
    } cases[] = {
        {{1, 2, 4}, 2.0},
        {{8, 1, 4, 2}, 3.0},
        {{1, 3}, 2.0},
        {{5}, 5.0},
        {{}, std::nullopt},
    };
    for (const Case& c : cases) {
        std::vector<::Run> now, before;
        for (std::size_t i = 0; i < c.now.size(); ++i) {
            const std::string name = std::string("i").append(std::to_string(i));
            now.push_back(run(name, Status::Unsat, c.now[i]));
            before.push_back(run(name, Status::Unsat, 1.0));
        }
        before.push_back(run("lost", Status::Unsat, 1.0));  // no ratio: not solved now
        EXPECT_EQ(compared(now, before).row.medianRatio, c.median) << c.now.size() << " ratios";
    }
}

// "No longer wrong" only where the run now solves right; a wrong answer that
// becomes a timeout or no answer is no change.
TEST(ReportBaseline, NoLongerWrongAsksForASolvingRun) {
    const struct Case {
        ::Run now;
        const char* change;
        int noLongerWrong;
    } cases[] = {
        {run("x", Status::Sat, 1.0), "no longer wrong", 1},
        {run("x", Status::Sat, 150.0), "", 0},  // over the 100 s limit: a timeout
        {run("x", std::nullopt, 1.0), "", 0},
        {run("x", Status::Sat, 1.0, Run::Check::Wrong), "", 0},
    };
    for (const Case& c : cases) {
        const Compared result = compared({c.now}, {run("x", Status::Sat, 1.0, Run::Check::Wrong)});
        const auto at = result.changes.find("x");
        EXPECT_EQ(at == result.changes.end() ? "" : at->second, std::string(c.change)) << c.change;
        EXPECT_EQ(result.row.noLongerWrong, c.noLongerWrong) << c.change;
        EXPECT_EQ(result.row.wrongNow, 0) << c.change;
    }
}
