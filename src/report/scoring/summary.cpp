// Scoring: each run's status judged against its campaign's limit, the join
// across campaigns on instance names, and the summary rows made from it.
#include "summary.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <functional>
#include <map>

#include "replicates.hpp"
#include "rules.hpp"

bool betterRun(const Run& a, const Run& b, Clock clock) {
    if (solvedRight(a) != solvedRight(b)) return solvedRight(a);
    // Of two unsolved runs, a wrong answer is the worse: the VBS counts one only when every run is one.
    if (!solvedRight(a)) return a.check != Run::Check::Wrong && b.check == Run::Check::Wrong;
    const OptionalDouble at = scoredTime(a, clock), bt = scoredTime(b, clock);
    if (at.has_value() != bt.has_value()) return at.has_value();
    return at && *at < *bt;
}

const Run* vbsRun(const std::vector<const Run*>& slots, Clock clock) {
    const Run* counted = nullptr;
    for (const Run* run : slots)
        if (run && (!counted || betterRun(*run, *counted, clock))) counted = run;
    // Solved, or every run a wrong answer: the best of them.
    if (!counted || solvedRight(*counted) || counted->check == Run::Check::Wrong) return counted;
    // Unsolved by all: the quickest run would give whatever ended first (an
    // UNKNOWN at 2 s where every other run timed out). The VBS takes a timeout
    // when any run timed out, else the status most runs had; ties go to
    // MEMOUT, then ERROR, then UNKNOWN, which says least.
    int timeouts = 0, memouts = 0, errors = 0, unknowns = 0;
    for (const Run* run : slots) {
        if (!run || run->check == Run::Check::Wrong) continue;
        timeouts += run->status == Status::Timeout;
        memouts += run->status == Status::Memout;
        errors += run->status == Status::Error;
        unknowns += run->status == Status::Unknown;
    }
    Status status = Status::Unknown;
    if (timeouts > 0)
        status = Status::Timeout;
    else if (memouts > 0 && memouts >= errors && memouts >= unknowns)
        status = Status::Memout;
    else if (errors > 0 && errors >= unknowns)
        status = Status::Error;
    const Run* taken = nullptr;
    for (const Run* run : slots)
        if (run && run->check != Run::Check::Wrong && run->status == status && (!taken || betterRun(*run, *taken, clock)))
            taken = run;
    return taken ? taken : counted;
}

namespace {

// A limit printed over the longest taken is no limit at all (a wrapper's
// "unlimited" written as a huge number): scored against, PAR-2 would overflow.
std::optional<double> largestPrintedLimit(const Campaign& campaign) {
    std::optional<double> limit;
    for (const Run& run : campaign.runs)
        if (run.printedLimit && *run.printedLimit > 0 && *run.printedLimit <= kLongestLimit &&
            (!limit || *run.printedLimit > *limit))
            limit = run.printedLimit;
    return limit;
}

// A run's share of a summary row; none: the campaign has no log of the instance.
void count(const Run* run, Clock clock, SummaryRow& row) {
    ++row.instances;
    if (!run) {
        ++row.missing;
        return;
    }
    // A wrong answer is neither SAT nor UNSAT here: the columns still add up to the instances.
    if (run->check == Run::Check::Wrong) {
        ++row.wrong;
        return;
    }
    switch (run->status) {
        case Status::Sat:
            ++row.sat;
            break;
        case Status::Unsat:
            ++row.unsat;
            break;
        case Status::Unknown:
            ++row.unknown;
            break;
        case Status::Timeout:
            ++row.timeout;
            break;
        case Status::Memout:
            ++row.memout;
            break;
        case Status::Error:
            ++row.error;
            break;
        case Status::Solved:  // solved, in neither the SAT nor the UNSAT column
            break;
    }
    if (solvedRight(*run)) {
        ++row.solved;
        if (const OptionalDouble time = scoredTime(*run, clock))
            *row.solvedTime += *time;
        else
            ++row.untimed;
    }
}

// PAR-K (--par, 2 by default) adds the time of a solved run and K times the limit for anything else.
void addPar2(const Run* run, std::optional<double> limit, Clock clock, int par, SummaryRow& row) {
    if (!limit) return;
    if (run && solvedRight(*run))
        *row.par2 += scoredTime(*run, clock).value_or(0.0);
    else
        *row.par2 += par * *limit;
}

// A time-based cell cannot be had when a solved run has no time.
void closeRow(SummaryRow& row) {
    if (row.untimed == 0) return;
    row.par2.reset();
    row.solvedTime.reset();
}

// What one instance adds to a set of rows (a campaign's each, then VBS's): the
// summary's, and a family's by the same rules.
struct InstanceRuns {
    const std::vector<const Run*>& slots;
    const std::vector<std::vector<const Run*>>& replicates;  // per campaign; empty without --replicates
    const Run* counted;  // the virtual best solver's run, solved or not
    int solvers;         // campaigns that solved it
    bool disagreed;      // SAT and UNSAT were both claimed
};

std::vector<SummaryRow> emptyRows(const Report& report) {
    const std::size_t campaigns = report.campaigns.size();
    std::vector<SummaryRow> rows(campaigns + 1);
    for (std::size_t c = 0; c <= campaigns; ++c) {
        SummaryRow& row = rows[c];
        row.campaign = c < campaigns ? report.campaigns[c].label : "VBS";
        row.vbs = c == campaigns;
        row.solvedTime = 0.0;
        if (c < campaigns ? report.campaigns[c].limit.has_value() : report.limit.has_value()) row.par2 = 0.0;
        if (report.replicates && c < campaigns) row.replicateSolved.assign(report.campaigns[c].replicates, 0);
    }
    return rows;
}

void addInstance(const Report& report, const InstanceRuns& runs, std::vector<SummaryRow>& rows) {
    const std::size_t campaigns = report.campaigns.size();
    for (std::size_t c = 0; c < campaigns; ++c) {
        const Run* run = runs.slots[c];
        count(run, report.clock, rows[c]);
        if (runs.replicates.empty()) {
            addPar2(run, report.campaigns[c].limit, report.clock, report.scoring.par, rows[c]);
        } else {
            // Repeated runs: the instance scores their mean, and each replicate's solved count is kept.
            const std::vector<const Run*>& replicates = runs.replicates[c];
            if (const std::optional<double> limit = report.campaigns[c].limit)
                *rows[c].par2 += replicatePar2(replicates, *limit, report.clock, report.scoring.par);
            for (std::size_t k = 0; k < replicates.size(); ++k)
                rows[c].replicateSolved[k] += replicates[k] && solvedRight(*replicates[k]);
        }
        if (!run) continue;
        if (runs.solvers == 1 && solvedRight(*run)) ++rows[c].unique;
        if (certifiedAnswer(*run)) ++rows[c].certified;
        if (runs.disagreed && run->claim()) ++rows[c].disagreements;
    }
    SummaryRow& vbs = rows[campaigns];
    if (std::any_of(runs.slots.begin(), runs.slots.end(), [](const Run* run) { return run && certifiedAnswer(*run); }))
        ++vbs.certified;
    count(runs.counted, report.clock, vbs);
    addPar2(runs.counted, report.limit, report.clock, report.scoring.par, vbs);
    if (runs.solvers == 1) ++vbs.unique;
    if (runs.disagreed) ++vbs.disagreements;
}

// A log whose solver was killed (a recognised solver, which ends every run
// with an answer line, without one) and that still ends with a whole line: its
// output reached the log as it was written, line by line. A campaign with one
// does not lose output when a run is killed, so line-buffered output cannot be
// what its empty logs lack. Buffered output, killed, ends inside a line (at
// the buffer's size) or is lost whole. A run that ended by itself, or caught
// the signal and said so, proves nothing: a program flushes its output when it
// exits, however it buffers it; and a wrapper's lines after the solver's hide
// where the solver's output stopped.
bool outputKeptWhenKilled(const Run& run) {
    const bool killed = run.end.recognised && !run.end.answer && (run.rule == Rule::EndedEarly || run.rule == Rule::AtLimit);
    return killed && !run.end.endedInsideLine;
}

std::string plural(int n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

// A run whose CPU time is more than this many times its wall time ran on more
// than one processor. A run of less CPU time than the floor tells nothing: it
// spends most of it reading the formula on one thread, and a wrapper's times
// of it are too coarse to compare.
constexpr double kParallelShare = 1.5, kParallelFloor = 1.0;

// Scored on CPU time, a campaign most of whose answered runs (SAT or UNSAT, in
// time or not, stating both times, of the floor's CPU time or more) ran in
// parallel: its runs were most likely held to a limit on their wall time, and
// look slower on CPU time than they were.
std::optional<std::string> parallelWarning(const Report& report, const Campaign& campaign) {
    if (report.clock != Clock::Cpu) return std::nullopt;
    int answered = 0, parallel = 0;
    for (const Run& run : campaign.runs) {
        if (!run.claim() || !run.time || !run.wall || *run.time < kParallelFloor) continue;
        ++answered;
        parallel += *run.time > kParallelShare * *run.wall;
    }
    if (2 * parallel <= answered) return std::nullopt;
    return "campaign " + campaign.label + " looks parallel: " + std::to_string(parallel) + " of " +
           plural(answered, "answered run", "answered runs") +
           " of 1 s CPU time or more used more than 1.5x their wall time in CPU time; --clock wall scores wall time";
}

// A second log of an instance in one campaign, with the log counted so far.
std::string secondLogWarning(const Campaign& campaign, const Run& counted, const Run& run) {
    return "campaign " + campaign.label + " has two logs of instance " + run.instance + ": " + counted.log + " and " +
           run.log;
}

// The second logs in the order the runs come, campaign by campaign. A few are
// named, as disagreements are: a campaign packed twice over would name every instance.
std::vector<std::string> secondLogWarnings(std::vector<std::pair<std::pair<std::uint32_t, std::uint32_t>, std::string>> twice) {
    std::sort(twice.begin(), twice.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> secondLogs;
    for (auto& [place, warning] : twice) secondLogs.push_back(std::move(warning));
    const bool any = !secondLogs.empty();
    secondLogs = fewNamed(std::move(secondLogs), "second log of an instance", "second logs of an instance",
                          "runs.csv lists every log");
    if (any)
        secondLogs.push_back("the better of an instance's logs counts; --replicates takes them as repeated runs (seeds) "
                             "and scores their mean");
    return secondLogs;
}

// A summary row's own warnings (a campaign's, or the VBS's): instances it has
// no log of, and solved runs without the time it is scored on.
void rowWarnings(const SummaryRow& row, bool vbs, int total, Clock clock, const std::string& par,
                 std::vector<std::string>& warnings) {
    if (row.missing > 0)
        warnings.push_back("campaign " + row.campaign + " has no log of " + plural(row.missing, "instance", "instances") +
                           " of the " + std::to_string(total) + "; they count as unsolved");
    if (row.untimed > 0)
        warnings.push_back((!vbs ? "campaign " + row.campaign + ": " + plural(row.untimed, "solved run states", "solved runs state")
                                 : "VBS: " + plural(row.untimed, "instance is", "instances are") +
                                       " solved only by runs that state") +
                           (clock == Clock::Wall ? " no wall time" : " no time") +
                           "; its " + par + " and time solved are left empty");
}

// Runs that tell nothing of their solver: said once per campaign, with what
// to do about them; then whether the campaign looks parallel.
void campaignWarnings(const Report& report, const Campaign& campaign, std::vector<std::string>& warnings) {
    int empty = 0, unfinished = 0;
    bool keptWhenKilled = false;
    for (const Run& run : campaign.runs) {
        empty += run.rule == Rule::EmptyLog;
        unfinished += run.rule == Rule::Unfinished;
        keptWhenKilled = keptWhenKilled || outputKeptWhenKilled(run);
    }
    if (empty > 0 && !keptWhenKilled)
        warnings.push_back("campaign " + campaign.label + ": " + plural(empty, "run has an empty log", "runs have empty logs") +
                           ", most likely output lost when the run was killed; to keep it, run the solver "
                           "under a wrapper such as runlim or runsolver, or with line-buffered output (stdbuf -oL)");
    else if (empty > 0)
        warnings.push_back("campaign " + campaign.label + ": " + plural(empty, "run has an empty log", "runs have empty logs") +
                           ", though its other logs keep their output when a run is killed: the solver most "
                           "likely wrote nothing; a wrapper such as runlim or runsolver records how a run ends");
    if (unfinished > 0)
        warnings.push_back("campaign " + campaign.label + ": " + plural(unfinished, "run has", "runs have") +
                           " not finished: is the campaign still running?");
    if (std::optional<std::string> parallel = parallelWarning(report, campaign)) warnings.push_back(std::move(*parallel));
}

// A run of a campaign, at its place in the campaign.
struct Entry {
    const Run* run;
    std::uint32_t campaign, index;
};

// Every run by instance name, then campaign, then its place: one block,
// sorted, instead of a node per instance.
std::vector<Entry> runsByInstance(const Report& report) {
    // Campaign by campaign, each run in its place: the byte order's ties come in that order.
    std::vector<Entry> placed;
    std::vector<std::string_view> names;
    for (std::size_t c = 0; c < report.campaigns.size(); ++c) {
        const std::vector<Run>& runs = report.campaigns[c].runs;
        for (std::size_t k = 0; k < runs.size(); ++k) {
            placed.push_back({&runs[k], static_cast<std::uint32_t>(c), static_cast<std::uint32_t>(k)});
            names.push_back(runs[k].instance);
        }
    }
    std::vector<Entry> entries;
    entries.reserve(placed.size());
    // A campaign's logs are mostly named by their instances, so its runs come in
    // their order already: such campaigns are merged, rather than all sorted anew.
    // Ties go as the sort puts them, campaign by campaign, each in its order.
    std::vector<std::size_t> starts{0};
    bool inOrder = true;
    for (const Campaign& campaign : report.campaigns) {
        const std::size_t first = starts.back(), end = first + campaign.runs.size();
        for (std::size_t i = first + 1; i < end && inOrder; ++i) inOrder = names[i - 1] <= names[i];
        starts.push_back(end);
    }
    if (!inOrder) {
        for (const std::uint32_t at : byteOrder(names)) entries.push_back(placed[at]);
        return entries;
    }
    std::vector<std::size_t> next(starts.begin(), starts.end() - 1);  // each campaign's next run
    const auto later = [&](std::size_t a, std::size_t b) {
        const int order = names[next[a]].compare(names[next[b]]);
        return order != 0 ? order > 0 : a > b;
    };
    std::vector<std::size_t> heads;  // a heap of the campaigns with runs left, the first on top
    for (std::size_t c = 0; c < report.campaigns.size(); ++c)
        if (next[c] < starts[c + 1]) heads.push_back(c);
    std::make_heap(heads.begin(), heads.end(), later);
    while (!heads.empty()) {
        std::pop_heap(heads.begin(), heads.end(), later);
        const std::size_t c = heads.back();
        entries.push_back(placed[next[c]++]);
        if (next[c] < starts[c + 1])
            std::push_heap(heads.begin(), heads.end(), later);
        else
            heads.pop_back();
    }
    return entries;
}

// The campaigns that claimed SAT of an instance, and those that claimed UNSAT.
Disagreement disagreementOf(const Report& report, const SharedText& instance, const std::vector<const Run*>& slots) {
    Disagreement disagreement{instance, {}, {}};
    for (std::size_t c = 0; c < slots.size(); ++c) {
        const std::optional<Status> claim = slots[c] ? slots[c]->claim() : std::nullopt;
        if (claim == Status::Sat) disagreement.satCampaigns.push_back(report.campaigns[c].label);
        if (claim == Status::Unsat) disagreement.unsatCampaigns.push_back(report.campaigns[c].label);
    }
    return disagreement;
}

std::string_view topFolder(std::string_view log) { return log.substr(0, log.find('/')); }

// A campaign in seeds' folders: each run's replicate is its seed folder's place
// among them (byte order), so that a lost run leaves its own replicate empty.
void numberBySeedFolder(Campaign& campaign) {
    std::vector<std::string_view> seeds;
    for (const Run& run : campaign.runs) seeds.push_back(topFolder(run.log.view()));
    std::sort(seeds.begin(), seeds.end());
    seeds.erase(std::unique(seeds.begin(), seeds.end()), seeds.end());
    for (std::size_t r = 0; r < campaign.runs.size(); ++r) {
        const auto at = std::lower_bound(seeds.begin(), seeds.end(), topFolder(campaign.runs[r].log.view()));
        campaign.replicate[r] = static_cast<std::uint32_t>(at - seeds.begin()) + 1;
    }
    campaign.replicates = static_cast<std::uint32_t>(seeds.size());
}

// Each run's replicate number, the k-th log of its instance in its campaign's
// runs (the order of their names), or its seed folder's place; and each
// campaign's most replicates.
void numberReplicates(Report& report, const std::vector<Entry>& entries) {
    for (Campaign& campaign : report.campaigns) {
        campaign.replicate.assign(campaign.runs.size(), 0);
        campaign.replicates = 0;
        if (campaign.seedFolders) numberBySeedFolder(campaign);
    }
    // An instance's entries come campaign by campaign, each in the campaign's order.
    for (std::size_t at = 0; at < entries.size(); ++at) {
        const Entry& entry = entries[at];
        Campaign& campaign = report.campaigns[entry.campaign];
        if (campaign.seedFolders) continue;
        const bool again = at > 0 && entries[at - 1].campaign == entry.campaign &&
                           entries[at - 1].run->instance == entry.run->instance;
        const std::uint32_t number = again ? campaign.replicate[entries[at - 1].index] + 1 : 1;
        campaign.replicate[entry.index] = number;
        campaign.replicates = std::max(campaign.replicates, number);
    }
}

// Instances with fewer replicates than their campaign's most: the missing ones count as unsolved.
void fewerReplicatesWarnings(const Report& report, std::vector<std::string>& warnings) {
    for (std::size_t c = 0; c < report.campaigns.size(); ++c) {
        const Campaign& campaign = report.campaigns[c];
        int fewer = 0;
        for (const InstanceRow& instance : report.instances) {
            const std::vector<const Run*>& runs = instance.replicates[c];
            fewer += instance.byCampaign[c] && std::find(runs.begin(), runs.end(), nullptr) != runs.end();
        }
        if (fewer > 0)
            warnings.push_back("campaign " + campaign.label + ": " + plural(fewer, "instance has", "instances have") +
                               " fewer than its " + std::to_string(campaign.replicates) +
                               " replicates; a missing replicate counts as unsolved");
    }
}

}  // namespace

void judgeCampaigns(Report& report, std::optional<double> timeout, std::vector<std::string>* warnings) {
    report.limit = timeout;
    // Rows whose reason this program does not write, by the runs.csv they came from, in the order first met.
    std::vector<std::pair<std::string, long long>> unread;
    for (Campaign& campaign : report.campaigns) {
        // An earlier report's runs: their verdicts stand for their facts, judged again below.
        std::vector<std::pair<std::size_t, std::string>> checks;
        std::vector<Status> earlier;
        std::vector<Restored> restored;
        if (campaign.kind == CampaignKind::Runs) {
            earlier.reserve(campaign.runs.size());
            restored.reserve(campaign.runs.size());
            long long count = 0;
            for (std::size_t r = 0; r < campaign.runs.size(); ++r) {
                earlier.push_back(campaign.runs[r].status);
                Restored& facts = restored.emplace_back(restoreFacts(campaign.runs[r]));
                count += facts.unread;
                if (!facts.checks.empty()) checks.emplace_back(r, std::move(facts.checks));
            }
            if (count > 0) {
                auto at = std::find_if(unread.begin(), unread.end(), [&](const auto& file) { return file.first == campaign.directory; });
                if (at == unread.end()) at = unread.insert(unread.end(), {campaign.directory, 0});
                at->second += count;
            }
        }
        campaign.limit = timeout ? timeout : largestPrintedLimit(campaign);
        if (!timeout && campaign.limit && (!report.limit || *campaign.limit > *report.limit))
            report.limit = campaign.limit;
        for (std::size_t r = 0; r < campaign.runs.size(); ++r) {
            Run& run = campaign.runs[r];
            if (restored.empty())
                judgeRun(run, campaign.limit, report.clock);
            else
                judgeRestored(run, campaign.limit, restored[r], report.clock);
            // Only a SAT answer has a model to check.
            if (run.status != Status::Sat) run.model.reset();
        }
        // The checks of an answer stand while the answer is still the run's status.
        for (std::size_t r = 0; r < earlier.size(); ++r) {
            Run& run = campaign.runs[r];
            if (run.status == earlier[r]) continue;
            run.modelCheck = {};
            run.check = Run::Check::None;
        }
        for (const auto& [r, added] : checks) {
            Run& run = campaign.runs[r];
            if (run.status == earlier[r]) run.reason += (run.reason.empty() ? "" : "; ") + added;
        }
    }
    if (warnings)
        for (const auto& [file, count] : unread)
            warnings->push_back(file + ": " + std::to_string(count) + (count == 1 ? " row" : " rows") +
                                " with a reason this program does not write: " + (count == 1 ? "its" : "their") +
                                " status is kept as written");
}

void tally(Report& report, std::vector<std::string>& warnings) {
    const std::size_t campaigns = report.campaigns.size();

    const std::vector<Entry> entries = runsByInstance(report);

    bool families = false;
    report.certifying = !report.formulas.empty();
    for (const Campaign& campaign : report.campaigns)
        for (const Run& run : campaign.runs) {
            families = families || !run.family.empty();
            // A model checked here or by the earlier report a runs.csv comes from, or an UNSAT
            // answer's proof check read (a SAT log's own "c VERIFIED" line is no proof's).
            report.certifying = report.certifying || !run.modelCheck.empty() ||
                                (run.status == Status::Unsat && run.proof.present());
        }

    report.instances.clear();
    report.disagreements.clear();
    report.families.clear();
    if (report.replicates) numberReplicates(report, entries);
    report.summary = emptyRows(report);
    std::map<std::string, std::vector<SummaryRow>> familyRows;
    std::size_t distinct = 0;
    for (std::size_t at = 0; at < entries.size(); ++at)
        distinct += at == 0 || entries[at].run->instance != entries[at - 1].run->instance;
    report.instances.reserve(distinct);

    // A second log of an instance in one campaign: warned of in the order the runs come, campaign by campaign.
    std::vector<std::pair<std::pair<std::uint32_t, std::uint32_t>, std::string>> twice;
    for (std::size_t at = 0; at < entries.size();) {
        const SharedText& instance = entries[at].run->instance;
        InstanceRow row{instance, {}, std::vector<const Run*>(campaigns, nullptr), nullptr, std::nullopt, {}};
        std::vector<const Run*>& slots = row.byCampaign;
        if (report.replicates) {
            row.replicates.resize(campaigns);
            for (std::size_t c = 0; c < campaigns; ++c) row.replicates[c].assign(report.campaigns[c].replicates, nullptr);
        }
        for (; at < entries.size() && entries[at].run->instance == instance; ++at) {
            const Entry& entry = entries[at];
            const Run& run = *entry.run;
            const Run*& counted = slots[entry.campaign];
            if (report.replicates) {
                // Two logs of it in one seed folder: the better stands for that replicate.
                const Campaign& campaign = report.campaigns[entry.campaign];
                const Run*& slot = row.replicates[entry.campaign][campaign.replicate[entry.index] - 1];
                if (!slot || betterRun(run, *slot, report.clock)) slot = &run;
            }
            if (counted) {
                if (!report.replicates)
                    twice.push_back({{entry.campaign, entry.index}, secondLogWarning(report.campaigns[entry.campaign], *counted, run)});
                if (betterRun(run, *counted, report.clock)) counted = &run;
            } else {
                counted = &run;
            }
        }
        const Run* counted = vbsRun(slots, report.clock);
        int solvers = 0;
        bool satClaimed = false, unsatClaimed = false;
        for (std::size_t c = 0; c < campaigns; ++c) {
            const Run* run = slots[c];
            if (!run) continue;
            if (solvedRight(*run)) ++solvers;
            const std::optional<Status> claim = run->claim();
            satClaimed = satClaimed || claim == Status::Sat;
            unsatClaimed = unsatClaimed || claim == Status::Unsat;
        }
        // The family of the first campaign, in command-line order, with a log of it.
        for (const Run* run : slots)
            if (run) {
                row.family = run->family;
                break;
            }
        if (counted && solvedRight(*counted)) row.best = counted;
        for (const Run* run : slots)
            if (run && certifiedAnswer(*run) && (!row.certified || run->status == Status::Unsat)) row.certified = run->status;
        const bool disagreed = satClaimed && unsatClaimed;
        const InstanceRuns runs{slots, row.replicates, counted, solvers, disagreed};
        addInstance(report, runs, report.summary);
        if (families) {
            auto [place, added] = familyRows.try_emplace(row.family.str());
            if (added) place->second = emptyRows(report);
            addInstance(report, runs, place->second);
        }
        // Named only where both answers were claimed: most instances have no disagreement to hold.
        if (disagreed) report.disagreements.push_back(disagreementOf(report, instance, slots));
        report.instances.push_back(std::move(row));
    }
    for (std::string& warning : secondLogWarnings(std::move(twice))) warnings.push_back(std::move(warning));
    if (report.replicates) fewerReplicatesWarnings(report, warnings);
    for (auto& [family, rows] : familyRows) {
        for (SummaryRow& row : rows) closeRow(row);
        report.families.push_back({family, std::move(rows), std::nullopt});
    }

    const int total = static_cast<int>(report.instances.size());
    for (std::size_t c = 0; c <= campaigns; ++c) {
        SummaryRow& row = report.summary[c];
        rowWarnings(row, c == campaigns, total, report.clock, parLabel(report.scoring), warnings);
        if (c < campaigns) campaignWarnings(report, report.campaigns[c], warnings);
        closeRow(row);
    }
}
