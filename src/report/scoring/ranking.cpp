// The ranking: per-instance PAR-2 scores made once per campaign, the point
// order, the paired bootstrap over the same resamples for every campaign, and
// the tests against the best, the pairs, the families' winners and the VBS contributions.
#include "ranking.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cmath>
#include <functional>
#include <iterator>
#include <map>
#include <numeric>
#include <string_view>

#include "faster.hpp"
#include "numbers.hpp"
#include "pipeline.hpp"
#include "replicates.hpp"
#include "statistics.hpp"

// The report's default resolution is the tie rule's.
static_assert(Scoring{}.resolution == kDefaultResolution);

namespace {

// What the order looks at: the mean PAR-K when there is one, then solved; or
// (--rank-by solved) solved, then the mean time of the solved runs.
struct Standing {
    std::optional<double> mean;
    double solved = 0;
    std::optional<double> solvedMean;  // empty where a solved run states no time, or none is solved
};

bool before(const Standing& a, std::size_t ai, const Standing& b, std::size_t bi, RankBy by) {
    if (by == RankBy::Solved) {
        if (a.solved != b.solved) return a.solved > b.solved;
        if (a.solvedMean.has_value() != b.solvedMean.has_value()) return a.solvedMean.has_value();
        if (a.solvedMean && *a.solvedMean != *b.solvedMean) return *a.solvedMean < *b.solvedMean;
        return ai < bi;
    }
    if (a.mean.has_value() != b.mean.has_value()) return a.mean.has_value();
    if (a.mean && *a.mean != *b.mean) return *a.mean < *b.mean;
    if (a.solved != b.solved) return a.solved > b.solved;
    return ai < bi;
}

Standing standing(const SummaryRow& row) {
    Standing at{meanPar2(row), static_cast<double>(row.solved), std::nullopt};
    // Repeated runs: an instance counts as solved in the share of its
    // replicates that solved it, so more seeds buy no better place.
    if (const std::optional<ReplicateSolved> replicates = replicateSolved(row)) at.solved = replicates->mean;
    if (row.solvedTime && row.solved > 0) at.solvedMean = *row.solvedTime / row.solved;
    return at;
}

// Each campaign's standing, from its summary row.
std::vector<Standing> standingsOf(const Report& report) {
    std::vector<Standing> points;
    for (std::size_t c = 0; c < report.campaigns.size(); ++c) points.push_back(standing(report.summary[c]));
    return points;
}

// Indices 0 .. standings.size()-1 in rank order.
std::vector<std::size_t> order(const std::vector<Standing>& standings, RankBy by) {
    std::vector<std::size_t> ranked(standings.size());
    std::iota(ranked.begin(), ranked.end(), std::size_t{0});
    std::sort(ranked.begin(), ranked.end(), [&standings, by](std::size_t a, std::size_t b) {
        return before(standings[a], a, standings[b], b, by);
    });
    return ranked;
}

std::size_t campaignIndex(const Report& report, const Run& run) {
    return static_cast<std::size_t>(&campaignOf(report, run) - report.campaigns.data());
}

// The instance's answer where it is known: the check's expected result (a
// verified model or the metadata), else an answer some campaign gave right
// that no run contradicts and none disproves.
std::optional<Status> knownAnswer(const Report& report, const InstanceRow& instance) {
    if (report.checked) {
        const auto at = report.checks.find(instance.instance);
        if (at != report.checks.end() && at->second.expected) return at->second.expected;
    }
    bool sat = false, unsat = false, right = false;
    std::optional<Status> given;
    for (const Run* run : instance.byCampaign) {
        if (!run) continue;
        const std::optional<Status> claim = run->claim();
        sat = sat || claim == Status::Sat;
        unsat = unsat || claim == Status::Unsat;
        if (claim && run->check == Run::Check::Wrong) return std::nullopt;
        if (solvedRight(*run)) {
            right = true;
            given = run->status;
        }
    }
    if (!right || (sat && unsat)) return std::nullopt;
    return given;
}

// 95 % percentile interval of the resampled values.
Interval interval(std::vector<double>& values) {
    const double low = quantile(values, 0.025);
    const double high = quantile(values, 0.975);
    return {low, high};
}

struct ClassScore {
    int solved = 0;
    std::optional<double> mean;
};

ClassScore classScore(const Report& report, std::size_t c, const std::optional<std::vector<double>>& scores,
                      const std::vector<std::optional<Status>>& known, Status status) {
    ClassScore score;
    double sum = 0;
    std::size_t instances = 0;
    for (std::size_t i = 0; i < known.size(); ++i) {
        if (known[i] != status) continue;
        ++instances;
        const Run* run = report.instances[i].byCampaign[c];
        if (run && solvedRight(*run)) ++score.solved;
        if (scores) sum += (*scores)[i];
    }
    if (scores && instances > 0) score.mean = sum / static_cast<double>(instances);
    return score;
}

// Indices first .. last-1 of a job whose every index writes only its own results.
struct IndexTask {
    const std::function<void(std::size_t)>* work;
    std::size_t first, last;
    void run(NoContext&) {
        for (std::size_t i = first; i < last; ++i) (*work)(i);
    }
};

// work(0) .. work(count-1) on the pipeline's workers, grain indices a task;
// on the calling thread where there is one thread, or the system gives none.
void forEachOnWorkers(std::size_t count, std::size_t grain, unsigned threads, const std::function<void(std::size_t)>& work) {
    OrderedPipeline<IndexTask, NoContext> pipeline(threads, [](IndexTask&) {});
    for (std::size_t first = 0; first < count; first += grain)
        pipeline.submit({&work, first, std::min(count, first + grain)});
    pipeline.finish();
}

// What the ranking reads of one campaign, instance by instance, made once.
struct Columns {
    std::optional<std::vector<double>> scores;  // PAR-2 per instance, where the campaign has a PAR-2
    std::vector<double> solved;                 // 1 where solved (a right answer), else 0
    std::vector<double> times;                  // of the solved runs that state one; else NaN
};

void fillPairs(Report& report, const std::vector<Columns>& columns, unsigned threads) {
    const std::size_t campaigns = columns.size(), n = report.instances.size();
    const double resolution = report.scoring.resolution;
    report.pairs.assign(campaigns < 2 ? 0 : campaigns * (campaigns - 1) / 2, PairRow{});
    // Campaign a's pairs with every later one, from its place in command-line order.
    const std::function<void(std::size_t)> against = [&](std::size_t a) {
        std::size_t at = a * campaigns - a * (a + 1) / 2;
        for (std::size_t b = a + 1; b < campaigns; ++b, ++at) {
            PairRow& pair = report.pairs[at];
            pair.a = a;
            pair.b = b;
            const Columns &ca = columns[a], &cb = columns[b];
            for (std::size_t i = 0; i < n; ++i) {
                const bool sa = ca.solved[i] != 0, sb = cb.solved[i] != 0;
                pair.both += sa && sb;
                pair.onlyA += sa && !sb;
                pair.onlyB += sb && !sa;
                // A NaN time, unsolved or unstated, is faster than none and slower than none.
                const double ta = ca.times[i], tb = cb.times[i];
                pair.aFaster += faster(ta, tb, resolution);
                pair.bFaster += faster(tb, ta, resolution);
            }
            if (ca.scores && cb.scores) pair.wilcoxonP = wilcoxonP(*ca.scores, *cb.scores, resolution);
        }
    };
    forEachOnWorkers(campaigns < 2 ? 0 : campaigns - 1, 1, threads, against);
}

void fillFamilies(Report& report) {
    const std::size_t campaigns = report.campaigns.size();
    for (FamilyRow& family : report.families) {
        std::vector<Standing> standings;
        bool anySolved = false;
        for (std::size_t c = 0; c < campaigns; ++c) {
            standings.push_back(standing(family.rows[c]));
            anySolved = anySolved || family.rows[c].solved > 0;
        }
        // A family no campaign solves has no winner, only a tie.
        family.winner = anySolved && campaigns > 0 ? std::optional<std::size_t>(order(standings, report.scoring.rankBy).front())
                                                   : std::nullopt;
    }
}

// The campaigns an instance's virtual best run is credited to: every campaign
// whose solved time ties with the best's (faster.hpp), so that a clock's noise
// picks no winner; the best's campaign alone where the best states no time.
std::vector<std::size_t> fastestOf(const Report& report, const InstanceRow& instance) {
    std::vector<std::size_t> credited;
    const std::size_t campaigns = report.campaigns.size();
    const OptionalDouble best = scoredTime(*instance.best, report.clock);
    for (std::size_t c = 0; c < campaigns; ++c) {
        const Run* run = instance.byCampaign[c];
        if (run == instance.best) {
            credited.push_back(c);
            continue;
        }
        if (!best || !run || !solvedRight(*run)) continue;
        const OptionalDouble time = scoredTime(*run, report.clock);
        if (time && (*time == *best || tied(*time, *best, report.scoring.resolution))) credited.push_back(c);
    }
    return credited;
}

// Each campaign's VBS contribution, overall and per family; the VBS row counts every instance it solves.
void fillFastest(Report& report) {
    const std::size_t campaigns = report.campaigns.size();
    std::map<std::string_view, FamilyRow*> families;
    for (FamilyRow& family : report.families) families[family.family] = &family;
    for (SummaryRow& row : report.summary) row.fastest = 0;
    for (FamilyRow& family : report.families)
        for (SummaryRow& row : family.rows) row.fastest = 0;
    for (const InstanceRow& instance : report.instances) {
        if (!instance.best || campaignIndex(report, *instance.best) >= campaigns) continue;
        const std::vector<std::size_t> credited = fastestOf(report, instance);
        const auto at = families.find(instance.family.str());
        ++report.summary[campaigns].fastest;
        if (at != families.end()) ++at->second->rows[campaigns].fastest;
        for (const std::size_t c : credited) {
            ++report.summary[c].fastest;
            if (at != families.end()) ++at->second->rows[c].fastest;
        }
    }
}

}  // namespace

std::optional<std::vector<double>> par2Scores(const Report& report, std::size_t c) {
    if (!report.summary[c].par2) return std::nullopt;
    const std::optional<double> limit = report.campaigns[c].limit;
    std::vector<double> scores;
    scores.reserve(report.instances.size());
    for (const InstanceRow& instance : report.instances) {
        if (report.replicates) {
            scores.push_back(replicatePar2(instance.replicates[c], *limit, report.clock, report.scoring.par));
            continue;
        }
        const Run* run = instance.byCampaign[c];
        scores.push_back(run && solvedRight(*run) ? scoredTime(*run, report.clock).value_or(0.0) : report.scoring.par * *limit);
    }
    return scores;
}

namespace {

// Per resample and campaign: the sums, then a slot each for the mean, the difference, the solved count and the rank.
constexpr double kPerResampleAndCampaign = sizeof(BootstrapSum) + 4 * sizeof(double);
constexpr double kPerResample = sizeof(std::size_t);  // its first campaign

// "1 GiB", "1.04 GiB", "44.7 GiB", "640 KiB", "100 bytes": two decimals at
// most; a need rounded up, so that one just over the bound does not read as it.
std::string bytesText(double bytes, bool up = false) {
    static const char* const units[] = {"bytes", "KiB", "MiB", "GiB", "TiB"};
    std::size_t unit = 0;
    while (unit + 1 < std::size(units) && bytes >= 1024) {
        bytes /= 1024;
        ++unit;
    }
    return trimmedDecimals(up ? std::ceil(bytes * 100) / 100 : bytes, 2) + " " + units[unit];
}

}  // namespace

double bootstrapBytes(std::size_t campaigns, std::size_t resamples) {
    return static_cast<double>(resamples) * (static_cast<double>(campaigns) * kPerResampleAndCampaign + kPerResample);
}

std::size_t resamplesWithin(std::size_t campaigns, std::size_t bound) {
    return static_cast<std::size_t>(static_cast<double>(bound) / bootstrapBytes(campaigns, 1));
}

std::string bootstrapOverBound(std::size_t campaigns, std::size_t resamples, std::size_t bound) {
    const double bytes = bootstrapBytes(campaigns, resamples);
    if (bytes <= static_cast<double>(bound)) return "";
    return std::to_string(resamples) + " would take " + bytesText(bytes, true) + " of memory, more than the bootstrap's " +
           bytesText(static_cast<double>(bound));
}

namespace {

std::vector<Columns> campaignColumns(const Report& report) {
    const std::size_t n = report.instances.size();
    std::vector<Columns> columns(report.campaigns.size());
    for (std::size_t c = 0; c < columns.size(); ++c) {
        Columns& column = columns[c];
        column.scores = par2Scores(report, c);
        column.solved.reserve(n);
        column.times.reserve(n);
        for (const InstanceRow& instance : report.instances) {
            const Run* run = instance.byCampaign[c];
            const bool solved = run && solvedRight(*run);
            column.solved.push_back(solved ? 1.0 : 0.0);
            const OptionalDouble time = solved ? scoredTime(*run, report.clock) : OptionalDouble();
            column.times.push_back(time ? *time : std::nan(""));
        }
    }
    return columns;
}

// The bootstrap's input: per campaign its solved instances, with their scores
// where it has a PAR-2 (twice its limit elsewhere).
std::vector<SparseValues> solvedScores(const Report& report, const std::vector<Columns>& columns) {
    const std::size_t n = report.instances.size();
    std::vector<SparseValues> sparse(columns.size());
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const Columns& column = columns[c];
        if (column.scores) sparse[c].base = report.scoring.par * *report.campaigns[c].limit;
        for (std::size_t i = 0; i < n; ++i)
            if (column.solved[i] != 0) {
                sparse[c].at.push_back(static_cast<std::uint32_t>(i));
                // Without scores, the solved time (0 where none is stated): what --rank-by solved's
                // tie-break sums; a campaign with scores has it in its scores.
                sparse[c].value.push_back(column.scores ? (*column.scores)[i]
                                                        : std::isnan(column.times[i]) ? 0.0 : column.times[i]);
            }
    }
    return sparse;
}

// The resamples asked for; where fewer are allowed, no more than take a few
// seconds or fit the bootstrap's memory bound.
// replicateDraws: what drawing the replicates adds to a resample (--replicates).
std::size_t resamplesToDraw(const RankingSettings& settings, const std::vector<SparseValues>& sparse, std::size_t n,
                            double replicateDraws = 0) {
    std::size_t resamples = n == 0 ? 0 : settings.resamples;
    // Some five billion additions take a few seconds on a few cores.
    constexpr double budget = 5e9;
    const double cost = resampleCost(sparse, n) + replicateDraws;
    if (settings.fewerWhenHuge && static_cast<double>(resamples) * cost > budget)
        resamples = std::max<std::size_t>(std::min<std::size_t>(resamples, 1000), static_cast<std::size_t>(budget / cost));
    if (settings.fewerWhenHuge) resamples = std::min(resamples, resamplesWithin(sparse.size(), settings.memoryBound));
    return resamples;
}

// Per campaign, each resample's mean PAR-2 (where it has one), solved count,
// rank and difference to the best's mean; and how often it came first.
struct Resampled {
    std::vector<std::vector<double>> means, solved, ranks, diffs;
    std::vector<std::size_t> firsts;
};

// What each campaign's resampled sums stand for: a mean PAR-K where it has
// one (its unsolved instances at base each), and the solved runs' times
// where every one states one.
struct SumsOf {
    std::vector<bool> hasPar2, timed;
    std::vector<double> base;
    RankBy by = RankBy::Par;
};

// Each resample's standings and ranks, written to its own slots, on the workers.
Resampled resampledStandings(const std::vector<BootstrapSum>& sums, const SumsOf& of, std::size_t best,
                             std::size_t n, std::size_t resamples, unsigned threads) {
    const std::vector<bool>& hasPar2 = of.hasPar2;
    const std::size_t campaigns = hasPar2.size();
    const auto perCampaign = [&](bool wanted) { return std::vector<double>(wanted ? resamples : 0); };
    Resampled drawn;
    drawn.means.resize(campaigns);
    drawn.solved.resize(campaigns);
    drawn.ranks.resize(campaigns);
    drawn.diffs.resize(campaigns);
    const bool bestHasPar2 = hasPar2[best];
    for (std::size_t c = 0; c < campaigns; ++c) {
        drawn.means[c] = perCampaign(hasPar2[c]);
        drawn.diffs[c] = perCampaign(hasPar2[c] && bestHasPar2);
        drawn.solved[c] = perCampaign(true);
        drawn.ranks[c] = perCampaign(true);
    }
    std::vector<std::size_t> firstOf(resamples);
    const double size = static_cast<double>(n);
    const std::function<void(std::size_t)> standings = [&](std::size_t r) {
        const BootstrapSum* sum = &sums[r * campaigns];
        std::vector<Standing> at(campaigns);
        for (std::size_t c = 0; c < campaigns; ++c) {
            if (hasPar2[c]) at[c].mean = sum[c].total / size;
            at[c].solved = sum[c].drawn;
            // The solved runs' times drawn: the sum less the unsolved draws' base.
            if (of.by == RankBy::Solved && of.timed[c] && sum[c].drawn > 0)
                at[c].solvedMean = (sum[c].total - of.base[c] * (size - sum[c].drawn)) / sum[c].drawn;
            drawn.solved[c][r] = at[c].solved;
            if (at[c].mean) drawn.means[c][r] = *at[c].mean;
        }
        if (bestHasPar2)
            for (std::size_t c = 0; c < campaigns; ++c)
                if (at[c].mean) drawn.diffs[c][r] = *at[c].mean - *at[best].mean;
        const std::vector<std::size_t> place = order(at, of.by);
        firstOf[r] = place.front();
        for (std::size_t k = 0; k < campaigns; ++k) drawn.ranks[place[k]][r] = static_cast<double>(k + 1);
    };
    forEachOnWorkers(resamples, 512, threads, standings);
    drawn.firsts.assign(campaigns, 0);
    for (const std::size_t first : firstOf) ++drawn.firsts[first];
    return drawn;
}

// What every row of the ranking is made from.
struct RankingFacts {
    const Report& report;
    const std::vector<Columns>& columns;
    const std::vector<Standing>& points;
    const std::vector<std::optional<Status>>& known;
    std::size_t best;
    std::size_t resamples;
    Resampled& drawn;  // the quantiles sort each campaign's own values
};

// The row of campaign c, ranked at: its quantiles and its tests against the best.
void rankingRow(const RankingFacts& facts, std::size_t at, std::size_t c, RankingRow& row) {
    const Report& report = facts.report;
    const std::size_t n = report.instances.size(), best = facts.best, resamples = facts.resamples;
    const SummaryRow& summary = report.summary[c];
    const Columns& column = facts.columns[c];
    const Columns& bestColumn = facts.columns[best];
    Resampled& drawn = facts.drawn;
    row.campaign = c;
    row.rank = static_cast<int>(at + 1);
    row.solved = summary.solved;
    row.par2Mean = meanPar2(summary);
    if (resamples > 0) {
        row.solvedRange = interval(drawn.solved[c]);
        const Interval rankRange = interval(drawn.ranks[c]);
        row.rankLow = static_cast<int>(rankRange.low);
        row.rankHigh = static_cast<int>(rankRange.high);
        row.firstShare = static_cast<double>(drawn.firsts[c]) / static_cast<double>(resamples);
        if (row.par2Mean && !drawn.means[c].empty()) row.par2Range = interval(drawn.means[c]);
    }
    if (row.par2Mean && facts.points[best].mean) {
        row.diff = c == best ? 0.0 : *row.par2Mean - *facts.points[best].mean;
        if (!drawn.diffs[c].empty()) row.diffRange = interval(drawn.diffs[c]);
        if (c != best) {
            const double resolution = report.scoring.resolution;
            row.wilcoxonP = wilcoxonP(*column.scores, *bestColumn.scores, resolution);
            // An interval that is not a pair of numbers tells nothing either way; one that
            // reaches within the resolution per instance of no difference tells no difference.
            if (row.diffRange && std::isfinite(row.diffRange->low) && std::isfinite(row.diffRange->high))
                row.distinguishable = row.diffRange->low > resolution || row.diffRange->high < -resolution;
        }
    }
    if (c != best) {
        long long onlyThis = 0, onlyBest = 0;
        for (std::size_t i = 0; i < n; ++i) {
            onlyThis += column.solved[i] > bestColumn.solved[i];
            onlyBest += bestColumn.solved[i] > column.solved[i];
        }
        row.mcnemarP = mcnemarP(onlyThis, onlyBest);
    }
    const ClassScore sat = classScore(report, c, column.scores, facts.known, Status::Sat);
    const ClassScore unsat = classScore(report, c, column.scores, facts.known, Status::Unsat);
    row.satSolved = sat.solved;
    row.satPar2Mean = sat.mean;
    row.unsatSolved = unsat.solved;
    row.unsatPar2Mean = unsat.mean;
}

// The instances of campaign c whose replicates score differently, with their
// replicates' scores: only there does resampling the replicates change a sum.
struct VariedInstances {
    std::vector<std::uint32_t> at;
    std::vector<std::vector<double>> scores;
    std::vector<double> mean;  // the score the instance-level sums added for it
};

VariedInstances variedInstances(const Report& report, std::size_t c, const std::vector<double>& means) {
    VariedInstances varied;
    const double limit = *report.campaigns[c].limit;
    for (std::size_t i = 0; i < report.instances.size(); ++i) {
        std::vector<double> scores;
        for (const Run* run : report.instances[i].replicates[c])
            scores.push_back(run && solvedRight(*run) ? scoredTime(*run, report.clock).value_or(0.0) : report.scoring.par * limit);
        if (std::adjacent_find(scores.begin(), scores.end(), std::not_equal_to<>()) == scores.end()) continue;
        varied.at.push_back(static_cast<std::uint32_t>(i));
        varied.scores.push_back(std::move(scores));
        varied.mean.push_back(means[i]);
    }
    return varied;
}

// With --replicates, the second level of the bootstrap: each draw of an
// instance also draws its replicates, as many as there are, with
// replacement, and scores their mean in place of the mean of all of them.
// The instances' draws are the sums' own; the replicates' come from a stream
// of the resample's own, campaign by campaign, instance by instance, so that
// any number of threads gives the same sums.
std::vector<VariedInstances> variedByCampaign(const Report& report, const std::vector<Columns>& columns) {
    std::vector<VariedInstances> varied(columns.size());
    for (std::size_t c = 0; c < columns.size(); ++c)
        if (columns[c].scores) varied[c] = variedInstances(report, c, *columns[c].scores);
    return varied;
}

// A resample draws each instance once on average, and each draw of a varied one as many replicates as it has.
double replicateDraws(const std::vector<VariedInstances>& varied) {
    double draws = 0;
    for (const VariedInstances& instances : varied)
        for (const std::vector<double>& scores : instances.scores) draws += static_cast<double>(scores.size());
    return draws;
}

void resampleReplicates(const Report& report, const std::vector<VariedInstances>& varied, std::size_t resamples,
                        const RankingSettings& settings, std::vector<BootstrapSum>& sums) {
    const std::size_t campaigns = varied.size(), n = report.instances.size();
    if (replicateDraws(varied) == 0) return;
    const std::function<void(std::size_t)> resample = [&](std::size_t r) {
        const std::vector<std::uint32_t> drawn = resampleCounts(n, r, settings.seed);
        ReplicateStream stream(settings.seed, r);
        for (std::size_t c = 0; c < campaigns; ++c) {
            const VariedInstances& instances = varied[c];
            double change = 0;
            for (std::size_t v = 0; v < instances.at.size(); ++v) {
                const std::vector<double>& scores = instances.scores[v];
                for (std::uint32_t draw = 0; draw < drawn[instances.at[v]]; ++draw) {
                    double sum = 0;
                    for (std::size_t k = 0; k < scores.size(); ++k) sum += scores[stream.below(scores.size())];
                    change += sum / static_cast<double>(scores.size()) - instances.mean[v];
                }
            }
            sums[r * campaigns + c].total += change;
        }
    };
    forEachOnWorkers(resamples, 64, settings.threads, resample);
}

// Why a campaign has no mean PAR-2, in the words of the summary's warning.
std::string unscoredReason(const Report& report, std::size_t c) {
    const SummaryRow& row = report.summary[c];
    if (!report.campaigns[c].limit) return "no time limit";
    if (row.untimed == 0) return "no instance";
    return std::to_string(row.untimed) + (row.untimed == 1 ? " solved run states" : " solved runs state") +
           (report.clock == Clock::Wall ? " no wall time" : " no time");
}

// A campaign without a score, where some have one, is no last: its place is
// unknown. Its rank and the rank's interval are left empty, with the reason.
void leaveUnranked(const Report& report, RankingRow& row) {
    row.rank = 0;
    row.rankLow.reset();
    row.rankHigh.reset();
    row.firstShare.reset();
    row.unranked = unscoredReason(report, row.campaign);
}

}  // namespace

std::size_t rankCampaigns(Report& report, const RankingSettings& settings) {
    const std::size_t campaigns = report.campaigns.size();
    const std::size_t n = report.instances.size();
    report.ranking.clear();
    fillFastest(report);
    fillFamilies(report);
    const std::vector<Columns> columns = campaignColumns(report);
    fillPairs(report, columns, settings.threads);
    if (campaigns == 0) return 0;

    const std::vector<Standing> points = standingsOf(report);
    const std::vector<std::size_t> ranked = order(points, report.scoring.rankBy);  // standingsOrder's
    const std::size_t best = ranked.front();

    std::vector<std::optional<Status>> known;
    known.reserve(n);
    for (const InstanceRow& instance : report.instances) known.push_back(knownAnswer(report, instance));

    std::size_t resamples = 0;
    std::vector<BootstrapSum> sums;
    std::vector<VariedInstances> varied;  // --replicates: per campaign, the instances whose seeds score apart
    {
        const std::vector<SparseValues> sparse = solvedScores(report, columns);
        varied = report.replicates ? variedByCampaign(report, columns) : std::vector<VariedInstances>();
        resamples = resamplesToDraw(settings, sparse, n, replicateDraws(varied));
        sums = bootstrapSums(sparse, n, resamples, settings.seed, settings.threads);
    }
    if (report.replicates) resampleReplicates(report, varied, resamples, settings, sums);
    SumsOf of{std::vector<bool>(campaigns), std::vector<bool>(campaigns), std::vector<double>(campaigns, 0.0),
              report.scoring.rankBy};
    for (std::size_t c = 0; c < campaigns; ++c) {
        of.hasPar2[c] = columns[c].scores.has_value();
        of.timed[c] = report.summary[c].solvedTime.has_value();
        if (of.hasPar2[c]) of.base[c] = report.scoring.par * *report.campaigns[c].limit;
    }
    Resampled drawn = resampledStandings(sums, of, best, n, resamples, settings.threads);

    // The rows, one campaign a task.
    report.ranking.assign(campaigns, RankingRow{});
    const RankingFacts facts{report, columns, points, known, best, resamples, drawn};
    const std::function<void(std::size_t)> rankRow = [&](std::size_t at) {
        rankingRow(facts, at, ranked[at], report.ranking[at]);
    };
    forEachOnWorkers(campaigns, 1, settings.threads, rankRow);
    if (report.scoring.rankBy == RankBy::Par && points[best].mean)
        for (RankingRow& row : report.ranking)
            if (!points[row.campaign].mean) leaveUnranked(report, row);
    return resamples;
}

std::vector<std::size_t> standingsOrder(const Report& report) {
    const std::size_t campaigns = report.campaigns.size();
    std::vector<std::size_t> ranked(campaigns);
    std::iota(ranked.begin(), ranked.end(), std::size_t{0});
    if (report.summary.size() < campaigns) return ranked;  // not tallied
    return order(standingsOf(report), report.scoring.rankBy);
}

std::vector<std::size_t> campaignsInRankOrder(const Report& report) {
    std::vector<std::size_t> order;
    std::vector<bool> placed(report.campaigns.size(), false);
    for (const RankingRow& row : report.ranking)
        if (row.campaign < placed.size() && !placed[row.campaign]) {
            order.push_back(row.campaign);
            placed[row.campaign] = true;
        }
    for (std::size_t c = 0; c < placed.size(); ++c)
        if (!placed[c]) order.push_back(c);
    return order;
}
