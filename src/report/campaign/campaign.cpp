// Reading campaigns: folders listed and archives read in command-line order,
// folder logs read on the pipeline's workers as they are listed and added in listing order.
#include "campaign.hpp"

#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <sched.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <iostream>
#include <new>
#include <optional>
#include <thread>

#include "archive_source.hpp"
#include "exhausted.hpp"
#include "fields.hpp"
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

// Every open and close takes the lock of the process's descriptor table; on
// many threads opening small logs they wait on each other there. A worker
// thread takes a copy of the table for its own, where it opens and closes its
// logs (and its opener's directories, by their paths), and shares only the
// descriptors open before. Where that is refused the table stays shared; so
// it does under ThreadSanitizer, which knows a descriptor by its number in the process.
void ownTable(Worker& worker, std::thread::id folding) {
    if (!worker.ownTable && std::this_thread::get_id() != folding) {
        worker.ownTable = true;
        if (!threadSanitizer) unshare(CLONE_FILES);
    }
}

// Logs handed to a worker as the walk lists them, read while the rest of the
// campaign is listed; their paths are copied, since the listing grows
// meanwhile. Each is read without side files (none may be known yet); its
// run is named and placed once the campaign is listed, where a log that
// gained side files is read again.
struct ListedBatch {
    struct Entry {
        std::uint32_t listed;   // the log's place listed
        std::uint32_t pathEnd;  // in text, after the entry before's
        bool regular;
    };
    std::size_t campaign = 0;
    std::thread::id folding;
    std::string text;  // the logs' paths back to back
    std::vector<Entry> entries;
    std::vector<Run> runs;  // of the first entries, those read

    void add(std::size_t listed, const std::string& path, bool regular) {
        text += path;
        entries.push_back({static_cast<std::uint32_t>(listed), static_cast<std::uint32_t>(text.size()), regular});
    }

    void run(Worker& worker) {
        ownTable(worker, folding);
        // Nothing here fails the report: a log whose reading throws, and those
        // after it in the batch, are read at their turn in order, where a
        // failure is the run's as it would be without this early reading.
        std::size_t read = 0;
        try {
            runs.reserve(entries.size());
            std::size_t start = 0;
            for (const Entry& entry : entries) {
                worker.path.assign(text, start, entry.pathEnd - start);
                Run& run = runs.emplace_back();
                worker.opener.read(worker.path, {}, run, entry.regular);
                start = entry.pathEnd;
                ++read;
            }
        } catch (...) {
        }
        runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(read), runs.end());
        std::string().swap(text);
    }
};

// A folder campaign while it is read: its listing, and its runs, by the place
// listed until the listing is finished, then in its order.
struct FolderLogs {
    Listing listing;
    std::vector<Run> runs;
    std::vector<bool> early;  // by the place listed: read as it was listed
    std::vector<bool> reread;  // in order: to be read (again) with the listing finished
};

// Puts runs listed in a walk's order in the listing's (final[i] = listed[listedAt(i)]), in place.
// Each cycle of the order is followed a few steps ahead, its runs fetched
// into the cache before they are moved: the order is small and cached, the runs are not.
void intoOrder(const Listing& listing, std::vector<Run>& runs) {
    constexpr std::size_t lookahead = 16;
    const auto prefetch = [&runs](std::size_t i) {
        const char* bytes = reinterpret_cast<const char*>(&runs[i]);
        for (std::size_t line = 0; line < sizeof(Run); line += 64) __builtin_prefetch(bytes + line, 1);
    };
    std::vector<bool> placed(runs.size());
    for (std::size_t start = 0; start < runs.size(); ++start) {
        if (placed[start]) continue;
        placed[start] = true;
        std::size_t from = listing.listedAt(start);
        if (from == start) continue;
        std::size_t ahead = from;
        for (std::size_t k = 0; k < lookahead && ahead != start; ++k, ahead = listing.listedAt(ahead)) prefetch(ahead);
        Run held = std::move(runs[start]);
        std::size_t to = start;
        for (; from != start; from = listing.listedAt(to)) {
            if (ahead != start) {
                prefetch(ahead);
                ahead = listing.listedAt(ahead);
            }
            runs[to] = std::move(runs[from]);
            to = from;
            placed[to] = true;
        }
        runs[to] = std::move(held);
    }
}

// Runs of one campaign, with its listing finished, made ready on a worker in
// their places in the campaign's runs: a log not read early, or to be read
// again with its side files, is read; a run read early gets its log's path
// and its instance and family. Both are made here, in order, so that the
// later passes over the runs, in order, find those texts side by side.
// Folded in order, they let every run up to end be added.
struct LogBatch {
    const FolderLogs* folder = nullptr;
    std::vector<Run>* runs = nullptr;
    std::size_t campaign = 0, offset = 0, first = 0, end = 0;
    std::thread::id folding;  // the thread that folds the batches

    void run(Worker& worker) {
        ownTable(worker, folding);
        const Listing& listing = folder->listing;
        const std::size_t level = listing.instanceLevel();
        for (std::size_t i = first; i < end; ++i) {
            Run& run = (*runs)[offset + i];
            const std::string_view relative = listing.relative(i);
            if (!folder->reread[i]) {
                run.log = relative;
                placeRun(relative, run, level);
                continue;
            }
            placeRun(relative, run, level);
            run.log = relative;
            worker.path = listing.path(i);
            try {
                worker.opener.read(worker.path, listing.sides(i), run, listing.regular(i));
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
    std::vector<FolderLogs> folders(sources.size());
    std::size_t total = 0;
    const NotLogs notLogs(output);
    // The workers read logs as the walks list them. Not where a log read
    // twice (once early, again with side files listed after it) would show:
    // a field's count of lines that hit its match limit; nor where SAT runs
    // keep their models, which only the runs' places tell to drop.
    // The walk's thread is one of the threads; the runs are kept by the place
    // listed, on the walk's thread, as their batches are folded.
    std::optional<OrderedPipeline<ListedBatch, Worker>> listedReading;
    if (threads > 1 && !report.keepModels && !fieldsAsked()) {
        listedReading.emplace(threads > 2 ? threads - 1 : threads, [&](ListedBatch& batch) {
            FolderLogs& folder = folders[batch.campaign];
            for (std::size_t k = 0; k < batch.runs.size(); ++k) {
                const std::size_t listed = batch.entries[k].listed;
                if (folder.runs.size() <= listed) {
                    folder.runs.resize(listed + 1);
                    folder.early.resize(listed + 1);
                }
                folder.runs[listed] = std::move(batch.runs[k]);
                folder.early[listed] = true;
            }
        }, 8);
        if (listedReading->workers() == 0) listedReading.reset();
    }
    for (std::size_t s = 0; s < sources.size(); ++s) {
        const CampaignSource& source = sources[s];
        if (source.table != TableKind::None || archiveFile(source.directory)) continue;
        // A report, this run's or an earlier one, is never read back as logs.
        if (const char* reason = notLogs.campaignReason(source.directory)) {
            err << "quorvex-report: warning: " << terminalText(source.directory) << ": " << reason
                << ", not read as a campaign\n";
            continue;
        }
        std::vector<std::string> unlisted;
        Listing& logs = folders[s].listing;
        ListedBatch batch;
        const auto handOn = [&] {
            batch.campaign = s;
            batch.folding = std::this_thread::get_id();
            listedReading->submit(std::exchange(batch, ListedBatch()));
        };
        ListedLog listed;
        if (listedReading)
            listed = [&](std::size_t at, const std::string& path, std::string_view, bool regular) {
                batch.add(at, path, regular);
                // Small batches first, so that a campaign of a few large logs still
                // spreads over the workers; then large ones, for few hand-overs, which
                // cost the walk's thread more than its listing does.
                if (batch.entries.size() >= std::clamp<std::size_t>(at / (threads * 2u), 1, 256)) handOn();
            };
        if (const int failure = walkCampaign(source.directory, notLogs, logs, unlisted, {}, listed); failure != 0) {
            error = "cannot read the campaign directory " + source.directory + ": " + std::strerror(failure);
            return false;
        }
        if (!batch.entries.empty()) handOn();
        // Like an unreadable log: named, and the run still reports what it could list.
        for (const std::string& message : unlisted) err << "quorvex-report: " << terminalText(message) << '\n';
        report.unlisted += static_cast<int>(unlisted.size());
        total += logs.size();
    }
    if (listedReading) {
        listedReading->finish();
        listedReading.reset();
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

    // Each folder campaign's runs in the listing's order, in the campaign; the
    // logs not read early, or to be read again with their side files, known.
    std::vector<std::size_t> offsets(sources.size());
    std::size_t toRead = 0;
    for (std::size_t s = 0; s < sources.size(); ++s) {
        FolderLogs& folder = folders[s];
        const Listing& listing = folder.listing;
        if (listing.size() == 0) continue;
        const bool readEarly = !folder.runs.empty();
        folder.runs.resize(listing.size());
        folder.early.resize(listing.size());
        folder.reread.resize(listing.size());
        for (std::size_t i = 0; i < listing.size(); ++i)
            if (const std::size_t listed = listing.listedAt(i); !folder.early[listed] || !listing.sides(i).empty()) {
                // Read early without the side files it gained: read again from the start.
                if (folder.early[listed]) folder.runs[listed] = Run();
                folder.reread[i] = true;
                ++toRead;
            }
        std::vector<bool>().swap(folder.early);
        if (readEarly) intoOrder(listing, folder.runs);
        std::vector<Run>& into = report.campaigns[campaignOf[s]].runs;
        offsets[s] = into.size();
        if (into.empty())
            into = std::move(folder.runs);
        else {
            into.reserve(into.size() + folder.runs.size());
            std::move(folder.runs.begin(), folder.runs.end(), std::back_inserter(into));
        }
        std::vector<Run>().swap(folder.runs);
    }

    // The runs are added in order, each once it is read: up to (campaign, run).
    Progress bar(progress, total);
    std::size_t addingCampaign = 0, added = 0;
    const auto addUpTo = [&](std::size_t campaign, std::size_t end) {
        while (addingCampaign < campaign || (addingCampaign == campaign && added < end)) {
            FolderLogs& folder = folders[addingCampaign];
            const Listing& listing = folder.listing;
            const std::size_t last = addingCampaign < campaign ? listing.size() : end;
            if (added < last) {
                std::vector<Run>& runs = report.campaigns[campaignOf[addingCampaign]].runs;
                for (; added < last; ++added) {
                    Run& run = runs[offsets[addingCampaign] + added];
                    const std::string_view readError = run.end.readError;
                    std::string unreadable;
                    if (!readError.empty()) {
                        bar.clear();
                        unreadable = listing.path(added) + ": " + std::string(readError.substr(readError.find(": ") + 2));
                    }
                    admitRun(report, run, unreadable, err);
                    bar.advance();
                }
            }
            if (added < listing.size()) break;
            // The campaign is done with its listing.
            folder = FolderLogs();
            ++addingCampaign;
            added = 0;
        }
    };
    OrderedPipeline<LogBatch, Worker> pipeline(threads, [&](LogBatch& batch) { addUpTo(batch.campaign, batch.end); });
    // Batches of a few dozen logs to read: few hand-overs between threads, and
    // still some for every worker on a campaign of a few large logs; of a few
    // thousand runs where they were read early.
    const std::size_t batchSize = std::clamp<std::size_t>(toRead / (std::max(threads, 1u) * 8u), 1, 64);
    constexpr std::size_t batchRuns = 4096;
    for (std::size_t s = 0; s < sources.size(); ++s) {
        const FolderLogs& folder = folders[s];
        LogBatch batch;
        batch.folder = &folder;
        batch.runs = &report.campaigns[campaignOf[s]].runs;
        batch.campaign = s;
        batch.offset = offsets[s];
        batch.folding = std::this_thread::get_id();
        // The last batch's fold, on one thread in submit, lets the campaign's listing go.
        const std::size_t count = folder.listing.size();
        std::size_t reads = 0;
        for (std::size_t i = 0; i < count; ++i) {
            reads += folder.reread[i] ? 1 : 0;
            if (reads == batchSize || i + 1 - batch.first == batchRuns || i + 1 == count) {
                batch.end = i + 1;
                pipeline.submit(batch);
                batch.first = i + 1;
                reads = 0;
            }
        }
    }
    pipeline.finish();
    addUpTo(sources.size(), 0);
#ifdef __GLIBC__
    // The listings and the workers' reading were let go in the middle of the
    // heap, where the runs' later needs seldom fit: their room goes back to the system.
    malloc_trim(0);
#endif
    return true;
}
