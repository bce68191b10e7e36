// The join across campaigns on instance names, and the summary rows made from it.
#include "summary.hpp"

#include <map>

// A strict order: two unsolved runs, or two solved runs with equal times, give false both ways
// round. Callers replace their current pick only on true, so the earlier run survives a tie.
bool betterRun(const Run& a, const Run& b) {
    if (solved(a.status) != solved(b.status)) return solved(a.status);
    if (!solved(a.status)) return false;
    if (a.time.has_value() != b.time.has_value()) return a.time.has_value();
    // Here both runs state a time or neither does; testing a.time keeps the no-time case from
    // dereferencing an empty optional.
    return a.time && *a.time < *b.time;
}

namespace {

// Runs that print no limit are passed over; the result stays empty when none prints one, which
// leaves the campaign without a PAR2 score.
std::optional<double> largestPrintedLimit(const Campaign& campaign) {
    std::optional<double> limit;
    for (const Run& run : campaign.runs)
        if (run.printedLimit && (!limit || *run.printedLimit > *limit)) limit = run.printedLimit;
    return limit;
}

// A run's share of a summary row.
void count(const Run& run, std::optional<double> limit, SummaryRow& row) {
    ++row.instances;
    switch (run.status) {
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
    }
    if (solved(run.status)) {
        ++row.solved;
        // A solved run whose log states no time adds nothing.
        if (run.time) row.solvedTime += *run.time;
    }
    // A solved run adds its own time, an unsolved one twice the limit: with a limit of 100, a run
    // solved in 30 and a timeout make 30 + 200 = 230. Without a limit there is no penalty to
    // charge, so par2 is left alone.
    if (limit) row.par2 = row.par2.value_or(0.0) + (solved(run.status) ? run.time.value_or(0.0) : 2 * *limit);
}

}  // namespace

// Works in three steps: settle the limits, pick one run per instance and campaign, then build the
// rows from those picks. The picks are pointers into the campaigns' runs, so those vectors must
// not change while report.instances is in use. Warnings are appended; earlier ones stay.
void summarise(Report& report, std::optional<double> timeout, std::vector<std::string>& warnings) {
    const std::size_t campaigns = report.campaigns.size();
    report.limit = timeout;
    for (Campaign& campaign : report.campaigns) {
        campaign.limit = timeout ? timeout : largestPrintedLimit(campaign);
        // Without -t, campaigns limited to 300 and 5000 are each scored against their own limit,
        // and report.limit becomes 5000, the one the VBS row uses.
        if (!timeout && campaign.limit && (!report.limit || *campaign.limit > *report.limit))
            report.limit = campaign.limit;
    }

    // Ordered by instance name, so the rows and disagreements come out sorted whatever order the
    // logs were read in.
    std::map<std::string, std::vector<const Run*>> byInstance;
    for (std::size_t c = 0; c < campaigns; ++c) {
        for (const Run& run : report.campaigns[c].runs) {
            std::vector<const Run*>& slots = byInstance[run.instance];
            // Must come before slots[c]: a new entry is empty. Later visits change nothing, and a
            // slot left null means that campaign has no run of the instance.
            slots.resize(campaigns, nullptr);
            const Run*& counted = slots[c];
            if (counted) {
                // Written before the better run is chosen, while counted still points at the run
                // held so far; three logs of one instance give two warnings.
                warnings.push_back("campaign " + report.campaigns[c].label + " has two logs of instance " +
                                   run.instance + ": " + counted->log + " and " + run.log);
                if (betterRun(run, *counted)) counted = &run;
            } else {
                counted = &run;
            }
        }
    }

    report.instances.clear();
    report.disagreements.clear();
    // One row per campaign in campaign order, then the VBS row last. The vector is not resized
    // after this, so the reference vbs stays valid.
    report.summary.assign(campaigns + 1, SummaryRow{});
    for (std::size_t c = 0; c < campaigns; ++c) report.summary[c].campaign = report.campaigns[c].label;
    SummaryRow& vbs = report.summary[campaigns];
    vbs.campaign = "VBS";
    if (report.limit) vbs.par2 = 0.0;
    for (std::size_t c = 0; c < campaigns; ++c)
        if (report.campaigns[c].limit) report.summary[c].par2 = 0.0;

    for (auto& [instance, slots] : byInstance) {
        InstanceRow row{instance, slots, nullptr};
        const Run* counted = nullptr;  // the virtual best solver's run, solved or not
        int solvers = 0;
        Disagreement disagreement{instance, {}, {}};
        for (std::size_t c = 0; c < campaigns; ++c) {
            const Run* run = slots[c];
            if (!run) continue;
            count(*run, report.campaigns[c].limit, report.summary[c]);
            // On a tie the earlier campaign keeps the instance. With a timeout in the first
            // campaign and a memout in the second, the VBS row counts a timeout.
            if (!counted || betterRun(*run, *counted)) counted = run;
            if (solved(run->status)) ++solvers;
            if (run->status == Status::Sat) disagreement.satCampaigns.push_back(report.campaigns[c].label);
            if (run->status == Status::Unsat) disagreement.unsatCampaigns.push_back(report.campaigns[c].label);
        }
        // best stays null when nobody solved the instance, yet the unsolved run is still counted
        // for the VBS, so its row covers every instance.
        if (counted && solved(counted->status)) row.best = counted;
        if (counted) count(*counted, report.limit, vbs);
        const bool disagreed = !disagreement.satCampaigns.empty() && !disagreement.unsatCampaigns.empty();
        // A second pass, because solvers and disagreed are known only once every campaign's run
        // has been seen. With answers SAT, SAT and UNSAT, all three campaigns get a disagreement,
        // and the VBS row gets one.
        for (std::size_t c = 0; c < campaigns; ++c) {
            const Run* run = slots[c];
            if (!run || !solved(run->status)) continue;
            if (solvers == 1) ++report.summary[c].unique;
            if (disagreed) ++report.summary[c].disagreements;
        }
        if (solvers == 1) ++vbs.unique;
        if (disagreed) {
            ++vbs.disagreements;
            report.disagreements.push_back(std::move(disagreement));
        }
        report.instances.push_back(std::move(row));
    }
}
