// The comparison with a baseline: both sides' counted runs per instance, the
// change of each instance, and the median ratio of the times both solve.
#include "baseline.hpp"

#include <algorithm>
#include <charconv>
#include <map>

#include "faster.hpp"
#include "numbers.hpp"
#include "summary.hpp"

namespace {

// The run that counts per instance, as the summary picks it.
std::map<std::string, const Run*> countedRuns(const Campaign& campaign, Clock clock) {
    // The pointers lead into campaign.runs, so the map is good only while that vector is neither
    // resized nor destroyed.
    std::map<std::string, const Run*> counted;
    for (const Run& run : campaign.runs) {
        // A first sight of the instance makes a null slot, which takes the run whatever its
        // status; later runs replace it only where betterRun prefers them.
        const Run*& slot = counted[run.instance];
        if (!slot || betterRun(run, *slot, clock)) slot = &run;
    }
    return counted;
}

// One side of a regression line: the status name, then the time if there is one. Without a status
// the time is ignored and the text is "no run".
std::string side(const std::optional<Status>& status, const std::optional<double>& time) {
    if (!status) return "no run";
    std::string text = statusName(*status);
    if (time) {
        text += ' ';
        text += sixDigits(*time);
        text += " s";
    }
    return text;
}

}  // namespace

// Each pair holds an index into report.campaigns, then one into baseline.campaigns; neither is
// checked here. Rows are appended to what the report already holds, and both lists are sorted only
// once all pairs are done.
void compareWithBaseline(Report& report, const Report& baseline,
                         const std::vector<std::pair<std::size_t, std::size_t>>& pairs) {
    report.baselined = true;
    for (const auto& [c, b] : pairs) {
        BaselineRow summary;
        summary.campaign = c;
        summary.baseline = baseline.campaigns[b].label;
        // Both sides on this report's clock: the baseline's runs were judged on it too.
        const Clock clock = report.clock;
        const std::map<std::string, const Run*> after = countedRuns(report.campaigns[c], clock);
        const std::map<std::string, const Run*> before = countedRuns(baseline.campaigns[b], clock);
        // The union of both sides' instances: one that only one side ran keeps a null pointer for
        // the other. The map's order also puts each pair's rows in order of instance name.
        std::map<std::string, std::pair<const Run*, const Run*>> both;
        for (const auto& [instance, run] : before) both[instance].first = run;
        for (const auto& [instance, run] : after) both[instance].second = run;
        std::vector<double> ratios;
        for (const auto& [instance, runs] : both) {
            const auto [old, now] = runs;
            // A missing run counts as neither solved nor wrong, so an instance solved before and
            // not run now ends as "no longer solved".
            const bool solvedBefore = old && solvedRight(*old), solvedNow = now && solvedRight(*now);
            const bool wrongBefore = old && old->check == Run::Check::Wrong, wrongNow = now && now->check == Run::Check::Wrong;
            RegressionRow row;
            row.campaign = c;
            row.instance = instance;
            if (old) {
                row.before = old->status;
                row.beforeTime = scoredTime(*old, clock);
            }
            if (now) {
                row.after = now->status;
                row.afterTime = scoredTime(*now, clock);
            }
            // Wrong answers are tested first because solvedRight is false for them: a right answer
            // turned wrong would otherwise read "no longer solved". An instance wrong before and
            // merely unsolved now matches no branch and gets no row.
            if (wrongNow && !wrongBefore) {
                row.change = "wrong now";
                row.regression = true;
                ++summary.wrongNow;
            } else if (wrongBefore && !wrongNow && solvedNow) {
                row.change = "no longer wrong";
                ++summary.noLongerWrong;
            } else if (solvedBefore && !solvedNow) {
                row.change = "no longer solved";
                row.regression = true;
                ++summary.noLongerSolved;
            } else if (!solvedBefore && solvedNow) {
                row.change = "newly solved";
                ++summary.newlySolved;
            } else if (solvedBefore && solvedNow) {
                ++summary.both;
                // Contradicting answers are not compared by time: they add to both, but give no
                // ratio and count as neither slower nor faster.
                if (satOrUnsat(old->status) && satOrUnsat(now->status) && old->status != now->status) {
                    row.change = "answer changed";
                    ++summary.answerChanged;
                } else if (row.beforeTime && row.afterTime) {
                    const double from = *row.beforeTime, to = *row.afterTime;
                    // Above 1 means slower now: 10 s before and 15 s now give 1.5. A zero time
                    // before would divide by zero, so it gives no ratio, though the pair is still
                    // judged slower or faster.
                    if (from > 0) ratios.push_back(to / from);
                    if (faster(from, to, report.scoring.resolution)) {
                        row.change = "slower";
                        ++summary.slower;
                    } else if (faster(to, from, report.scoring.resolution)) {
                        row.change = "faster";
                        ++summary.faster;
                    }
                }
            }
            // An empty change means nothing to tell, as for two solving runs whose times faster
            // does not separate.
            if (*row.change != '\0') report.regressions.push_back(std::move(row));
        }
        if (!ratios.empty()) {
            std::sort(ratios.begin(), ratios.end());
            const std::size_t mid = ratios.size() / 2;
            // Of 0.5, 1, 2 and 4, mid is 2 and the median (1 + 2) / 2 = 1.5; of three ratios it is
            // the one at place 1. With no ratios it stays unset and baselineCounts leaves it out.
            summary.medianRatio = ratios.size() % 2 ? ratios[mid] : (ratios[mid - 1] + ratios[mid]) / 2;
        }
        report.baselines.push_back(std::move(summary));
    }
    // Campaigns in command-line order, whichever baseline each was compared with.
    std::stable_sort(report.baselines.begin(), report.baselines.end(),
                     [](const BaselineRow& a, const BaselineRow& b) { return a.campaign < b.campaign; });
    // Stability matters here: within a campaign the rows keep the instance order they were added
    // in.
    std::stable_sort(report.regressions.begin(), report.regressions.end(),
                     [](const RegressionRow& a, const RegressionRow& b) { return a.campaign < b.campaign; });
}

std::vector<std::string> baselineCounts(const Report& report) {
    std::vector<std::string> lines;
    for (const BaselineRow& row : report.baselines) {
        std::string line = "campaign ";
        line += report.campaigns[row.campaign].label;
        line += " against the baseline's ";
        line += row.baseline;
        const std::pair<int, const char*> counts[] = {
            {row.newlySolved, " newly solved"}, {row.noLongerSolved, " no longer solved"},
            {row.answerChanged, " answers changed"}, {row.wrongNow, " wrong now"}, {row.noLongerWrong, " no longer wrong"}};
        const char* between = ": ";
        for (const auto& [count, what] : counts) {
            line += between;
            line += std::to_string(count);
            line += what;
            between = ", ";
        }
        // Slower and faster need not add up to this count, which also holds changed answers,
        // untimed runs and times too close to tell apart.
        line += "; of ";
        line += std::to_string(row.both);
        line += " both solve, ";
        line += std::to_string(row.slower);
        line += " slower, ";
        line += std::to_string(row.faster);
        line += " faster";
        if (row.medianRatio) {
            line += ", median time ratio ";
            line += sixDigits(*row.medianRatio);
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<std::string> regressionLines(const Report& report) {
    std::vector<std::string> lines;
    for (const RegressionRow& row : report.regressions) {
        // A changed answer is listed though its regression flag is not set here, since either side
        // may be the wrong one. The text must match the one compareWithBaseline writes.
        if (!row.regression && std::string_view(row.change) != "answer changed") continue;
        std::string line = "baseline: ";
        line += report.campaigns[row.campaign].label;
        line += " on ";
        line += row.instance;
        line += ": ";
        line += row.change;
        line += " (";
        line += side(row.before, row.beforeTime);
        line += " before, ";
        line += side(row.after, row.afterTime);
        line += " now)";
        lines.push_back(std::move(line));
    }
    return lines;
}
