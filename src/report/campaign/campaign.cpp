// Reading campaigns: folders listed and archives read in command-line order,
// folder logs read on the pipeline's workers and added in listing order.
#include "campaign.hpp"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <cstring>
#include <iostream>
#include <new>

#include "archive_source.hpp"
#include "exhausted.hpp"
#include "folder_source.hpp"
#include "not_logs.hpp"
#include "parts.hpp"
#include "pipeline.hpp"
#include "progress.hpp"
#include "text.hpp"

namespace {

// What a worker reads with, kept from batch to batch.
struct Worker {
    LogOpener opener;
    std::string path;
};

// Consecutive logs of one campaign, opened and read on a worker, folded in order.
struct LogBatch {
    const Listing* listing = nullptr;
    std::size_t campaign = 0, first = 0, count = 0;
    std::vector<Run> runs;

    void run(Worker& worker) {
        runs.resize(count);
        for (std::size_t k = 0; k < count; ++k) {
            const std::size_t i = first + k;
            Run& run = runs[k];
            const std::string_view relative = listing->relative(i);
            placeRun(relative, run);
            run.log = validUtf8(relative);
            if (run.log != relative) run.logBytes = relative;  // the page links the file by its bytes
            worker.path = listing->path(i);
            try {
                worker.opener.read(worker.path, listing->sides(i), run);
            } catch (const std::bad_alloc&) {
                throw MemoryExhausted(validUtf8(worker.path));
            }
            run.solver = validUtf8(run.solver);
        }
    }
};

}  // namespace

bool readCampaigns(const std::vector<CampaignSource>& sources, unsigned threads, bool progress, Report& report,
                   std::ostream& err, std::string& error, const std::string& output) {
    std::vector<Listing> listings;
    std::size_t total = 0;
    const NotLogs notLogs(output);
    for (const CampaignSource& source : sources) {
        if (archiveFile(source.directory)) {
            listings.push_back({});
            continue;
        }
        // A report, this run's or an earlier one, is never read back as logs.
        if (const char* reason = notLogs.campaignReason(source.directory)) {
            err << "quorvex-report: warning: " << validUtf8(source.directory) << ": " << reason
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
        for (const std::string& message : unlisted) err << "quorvex-report: " << validUtf8(message) << '\n';
        report.unlisted += static_cast<int>(unlisted.size());
        total += logs.size();
        listings.push_back(std::move(logs));
    }

    report.campaigns.clear();
    // Names are made valid UTF-8 once, here, so that every file made from them is.
    for (const CampaignSource& source : sources) {
        Campaign& campaign = report.campaigns.emplace_back();
        campaign.label = validUtf8(source.label);
        campaign.directory = validUtf8(source.directory);
        if (campaign.directory != source.directory) campaign.directoryBytes = source.directory;  // for the page's links
    }
    for (std::size_t campaign = 0; campaign < sources.size(); ++campaign)
        if (archiveFile(sources[campaign].directory) &&
            !readArchive(sources[campaign], report.campaigns[campaign], report, err, error))
            return false;
    Progress bar(progress, total);
    OrderedPipeline<LogBatch, Worker> pipeline(threads, [&](LogBatch& batch) {
        Campaign& campaign = report.campaigns[batch.campaign];
        for (std::size_t k = 0; k < batch.runs.size(); ++k) {
            Run& run = batch.runs[k];
            const std::string_view readError = run.end.readError;
            std::string unreadable;
            if (!readError.empty()) {
                bar.clear();
                unreadable = validUtf8(batch.listing->path(batch.first + k)) + ": " +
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
        report.campaigns[campaign].runs.reserve(report.campaigns[campaign].runs.size() + listing.size());
        for (std::size_t first = 0; first < listing.size(); first += batchSize) {
            LogBatch batch;
            batch.listing = &listing;
            batch.campaign = campaign;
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
