// Reading campaigns: folders listed and archives read in command-line order,
// folder logs read on the pipeline's workers and added in listing order.
#include "campaign.hpp"

#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <sched.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <iostream>
#include <new>
#include <thread>

#include "archive_source.hpp"
#include "exhausted.hpp"
#include "folder_source.hpp"
#include "not_logs.hpp"
#include "parts.hpp"
#include "pipeline.hpp"
#include "progress.hpp"
#include "table_source.hpp"
#include "text.hpp"

namespace {

#if defined(__SANITIZE_THREAD__)
constexpr bool threadSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool threadSanitizer = true;
#else
constexpr bool threadSanitizer = false;
#endif
#else
constexpr bool threadSanitizer = false;
#endif

// What a worker reads with, kept from batch to batch.
struct Worker {
    LogOpener opener;
    std::string path;
    bool ownTable = false;  // its descriptors in a table of its own
};

// Consecutive logs of one campaign, opened and read on a worker, folded in order.
struct LogBatch {
    const Listing* listing = nullptr;
    std::size_t campaign = 0, first = 0, count = 0;
    std::thread::id folding;  // the thread that folds the batches
    std::vector<Run> runs;

    void run(Worker& worker) {
        // Every open and close takes the lock of the process's descriptor
        // table; on many threads opening small logs they wait on each other
        // there. A worker thread takes a copy of the table for its own, where
        // it opens and closes its logs (and its context's directory, which
        // ends on this thread), and shares only the descriptors open before.
        // Where that is refused the table stays shared; so it does under
        // ThreadSanitizer, which knows a descriptor by its number in the process.
        if (!worker.ownTable && std::this_thread::get_id() != folding) {
            worker.ownTable = true;
            if (!threadSanitizer) unshare(CLONE_FILES);
        }
        runs.resize(count);
        for (std::size_t k = 0; k < count; ++k) {
            const std::size_t i = first + k;
            Run& run = runs[k];
            const std::string_view relative = listing->relative(i);
            placeRun(relative, run, listing->instanceLevel());
            run.log = relative;
            worker.path = listing->path(i);
            try {
                worker.opener.read(worker.path, listing->sides(i), run, listing->regular(i));
            } catch (const std::bad_alloc&) {
                throw MemoryExhausted(worker.path);
            }
        }
    }
};

// A campaign joins the report: a runs.csv campaign of a label an earlier
// runs.csv gave already is another shard of it; any other label taken twice
// is refused.
bool addTableCampaign(Report& report, Campaign&& campaign, std::vector<bool>& sharded, std::string& error) {
    if (campaign.label == "VBS") {
        error = campaign.directory + ": a campaign labelled VBS, the virtual best solver's label; give it another with LABEL=FILE";
        return false;
    }
    for (std::size_t c = 0; c < report.campaigns.size(); ++c)
        if (Campaign& earlier = report.campaigns[c]; earlier.label == campaign.label) {
            if (earlier.kind == CampaignKind::Runs && campaign.kind == CampaignKind::Runs) {
                if (!sharded[c]) earlier.directory += " and more";
                sharded[c] = true;
                const std::size_t needed = earlier.runs.size() + campaign.runs.size();
                if (earlier.runs.capacity() < needed) earlier.runs.reserve(std::max(needed, 2 * earlier.runs.capacity()));
                std::move(campaign.runs.begin(), campaign.runs.end(), std::back_inserter(earlier.runs));
                return true;
            }
            error = "two campaigns are labelled '" + campaign.label + "' (" + earlier.directory + " and " +
                    campaign.directory + "); name one with LABEL=DIR";
            return false;
        }
    report.campaigns.push_back(std::move(campaign));
    sharded.resize(report.campaigns.size());
    return true;
}

// Shards merged into one campaign come in the order of their logs, as one
// campaign's folder would list them.
void mergedShards(Report& report, const std::vector<bool>& sharded) {
    const auto before = [](const Run& a, const Run& b) {
        const int log = a.log.view().compare(b.log.view());
        return log != 0 ? log < 0 : a.instance < b.instance;
    };
    for (std::size_t c = 0; c < sharded.size(); ++c) {
        std::vector<Run>& runs = report.campaigns[c].runs;
        // Shards split in log order are in order already.
        if (sharded[c] && !std::is_sorted(runs.begin(), runs.end(), before))
            std::stable_sort(runs.begin(), runs.end(), before);
    }
}

}  // namespace

bool readCampaigns(const std::vector<CampaignSource>& sources, unsigned threads, bool progress, Report& report,
                   std::ostream& err, std::string& error, const std::string& output, const TableSettings& tables) {
    std::vector<Listing> listings;
    std::size_t total = 0;
    const NotLogs notLogs(output);
    for (const CampaignSource& source : sources) {
        if (source.table != TableKind::None || archiveFile(source.directory)) {
            listings.push_back({});
            continue;
        }
        // A report, this run's or an earlier one, is never read back as logs.
        if (const char* reason = notLogs.campaignReason(source.directory)) {
            err << "quorvex-report: warning: " << terminalText(source.directory) << ": " << reason
                << ", not read as a campaign\n";
            listings.push_back({});
            continue;
        }
        std::vector<std::string> unlisted;
        Listing logs;
        if (const int failure = walkCampaign(source.directory, notLogs, logs, unlisted, {}); failure != 0) {
            error = "cannot read the campaign directory " + source.directory + ": " + std::strerror(failure);
            return false;
        }
        // Like an unreadable log: named, and the run still reports what it could list.
        for (const std::string& message : unlisted) err << "quorvex-report: " << terminalText(message) << '\n';
        report.unlisted += static_cast<int>(unlisted.size());
        total += logs.size();
        listings.push_back(std::move(logs));
    }

    report.campaigns.clear();
    // Each source's first campaign; a table may give several, and shards of one campaign merge.
    std::vector<std::size_t> campaignOf(sources.size());
    std::vector<std::string> warnings;
    std::vector<bool> sharded;
    TableSettings settings = tables;
    settings.threads = threads;
    // Every runs.csv at once: shards of a megabyte each still keep every worker busy.
    std::vector<const CampaignSource*> runsSources;
    for (const CampaignSource& source : sources)
        if (source.table == TableKind::Runs) runsSources.push_back(&source);
    std::vector<std::vector<Campaign>> runsRead;
    if (!runsSources.empty() && !readRunsTables(runsSources, settings, runsRead, warnings, error)) return false;
    std::size_t nextRuns = 0;
    // Names keep their bytes; each output shows them (shownText, terminalText).
    for (std::size_t s = 0; s < sources.size(); ++s) {
        const CampaignSource& source = sources[s];
        campaignOf[s] = report.campaigns.size();
        if (source.table == TableKind::None) {
            Campaign campaign;
            campaign.label = source.label;
            campaign.directory = source.directory;
            if (!addTableCampaign(report, std::move(campaign), sharded, error)) return false;
            continue;
        }
        std::vector<Campaign> read;
        if (source.table == TableKind::Runs)
            read = std::move(runsRead[nextRuns++]);
        else if (!readTable(source, settings, read, report, warnings, error))
            return false;
        for (Campaign& campaign : read) {
            if (source.labelled) campaign.label = source.label;
            if (!addTableCampaign(report, std::move(campaign), sharded, error)) return false;
        }
    }
    for (const std::string& warning : warnings) err << "quorvex-report: warning: " << terminalText(warning) << '\n';
    mergedShards(report, sharded);
    for (std::size_t s = 0; s < sources.size(); ++s)
        if (sources[s].table == TableKind::None && archiveFile(sources[s].directory) &&
            !readArchive(sources[s], report.campaigns[campaignOf[s]], report, err, error))
            return false;
    Progress bar(progress, total);
    OrderedPipeline<LogBatch, Worker> pipeline(threads, [&](LogBatch& batch) {
        Campaign& campaign = report.campaigns[campaignOf[batch.campaign]];
        for (std::size_t k = 0; k < batch.runs.size(); ++k) {
            Run& run = batch.runs[k];
            const std::string_view readError = run.end.readError;
            std::string unreadable;
            if (!readError.empty()) {
                bar.clear();
                unreadable = batch.listing->path(batch.first + k) + ": " +
                             std::string(readError.substr(readError.find(": ") + 2));
            }
            addRun(report, campaign, std::move(run), unreadable, err);
            bar.advance();
        }
        // A campaign's last batch is folded after all its others have run: its listing is done with.
        if (batch.first + batch.count == batch.listing->size()) listings[batch.campaign] = Listing();
    });
    // Batches of a few dozen logs: few hand-overs between threads, and still
    // some for every worker on a campaign of a few large logs.
    const std::size_t batchSize = std::clamp<std::size_t>(total / (std::max(threads, 1u) * 8u), 1, 64);
    for (std::size_t campaign = 0; campaign < sources.size(); ++campaign) {
        const Listing& listing = listings[campaign];
        if (listing.size() == 0) continue;
        Campaign& into = report.campaigns[campaignOf[campaign]];
        into.runs.reserve(into.runs.size() + listing.size());
        for (std::size_t first = 0; first < listing.size(); first += batchSize) {
            LogBatch batch;
            batch.listing = &listing;
            batch.campaign = campaign;
            batch.folding = std::this_thread::get_id();
            batch.first = first;
            batch.count = std::min(batchSize, listing.size() - first);
            pipeline.submit(std::move(batch));
        }
    }
    pipeline.finish();
#ifdef __GLIBC__
    // The listings and the workers' reading were let go in the middle of the
    // heap, where the runs' later needs seldom fit: their room goes back to the system.
    malloc_trim(0);
#endif
    return true;
}
