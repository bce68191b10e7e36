// Reading campaigns: names sorted so output never depends on directory order,
// logs opened in that order and read on the pipeline's workers.
#include "campaign.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <iostream>
#include <set>
#include <utility>

#include "folder.hpp"
#include "formats.hpp"
#include "logreader.hpp"
#include "output.hpp"
#include "pipeline.hpp"
#include "summary.hpp"
#include "walk.hpp"

std::string instanceName(std::string_view name) {
    if (name.starts_with("result_"))
        name.remove_prefix(7);
    else if (name.starts_with("simp_"))
        name.remove_prefix(5);
    for (const std::string_view suffix : {".txt", ".log", ".out"})
        if (name.size() > suffix.size() && name.ends_with(suffix)) {
            name.remove_suffix(suffix.size());
            break;
        }
    return std::string(name);
}

bool logName(std::string_view name) {
    if (name.empty() || name.front() == '.' || name.ends_with(".csv")) return false;
    for (const std::string_view input : {".cnf", ".cnf.gz", ".cnf.xz", ".cnf.bz2", ".cnf.lzma", ".cnf.zst"})
        if (name.ends_with(input)) return false;
    return true;
}

namespace {
const LineFilter everyLine;
}  // namespace

void readRun(LogReader& reader, const LogFile& file, Run& run) {
    Reading reading;
    const auto onLine = [&reading](std::string_view line) { readLine(line, reading); };
    const int failure = reader.forEachLine(file, everyLine, onLine);
    // What was read before the failure is kept, but the run is not judged from half a log.
    if (failure != 0) reading.end.readError = std::string("read error: ") + std::strerror(failure);
    finishReading(reading, run);
}

namespace {

struct LogTask {
    std::size_t campaign = 0;
    std::string path;  // as named on standard error
    LogFile file;
    int openError = 0;
    Run result;
    void run(LogReader& reader) {
        if (openError != 0) return;
        readRun(reader, file, result);
        file.close();
        result.solver = validUtf8(result.solver);
    }
};

// "reading logs [#####.....] 12/40" on a terminal, redrawn a few times a second.
class Progress {
public:
    Progress(bool shown, std::size_t total) : shown_(shown && total > 0 && isatty(STDERR_FILENO)), total_(total) {}
    void advance() {
        ++done_;
        if (!shown_) return;
        const auto now = std::chrono::steady_clock::now();
        if (done_ != total_ && now - drawn_ < std::chrono::milliseconds(100)) return;
        drawn_ = now;
        constexpr std::size_t width = 30;
        const std::size_t filled = done_ * width / total_;
        std::cerr << "\rreading logs [" << std::string(filled, '#') << std::string(width - filled, '.') << "] " << done_
                  << '/' << total_ << std::flush;
    }
    // Clears the bar's line, so that a message starts a line of its own.
    void clear() {
        if (shown_) std::cerr << "\r\x1b[K" << std::flush;
    }
    ~Progress() { clear(); }

private:
    bool shown_;
    std::size_t total_, done_ = 0;
    std::chrono::steady_clock::time_point drawn_{};
};

// One campaign's walk: every subdirectory is read, each directory once (a
// link back up the tree is no cycle), and the listings stay open one at a time.
class LogWalk {
public:
    LogWalk(const NotLogs& notLogs, const Lister& list, std::vector<LogEntry>& entries,
            std::vector<std::string>& unlisted)
        : notLogs_(notLogs), list_(list), entries_(entries), unlisted_(unlisted) {}

    // 0, or the errno of the directory's own listing; a subdirectory's failure goes to unlisted.
    int walk(const std::string& directory, const std::string& relative) {
        struct stat info;
        if (stat(directory.c_str(), &info) == 0 && !visited_.insert({info.st_dev, info.st_ino}).second) return 0;
        std::vector<std::pair<std::string, std::string>> folders;  // path, relative path
        const bool listed = list_(directory, [&](const std::string& path, const std::string& name) {
            if (name.empty() || name.front() == '.') return;
            const std::string below = relative.empty() ? name : relative + "/" + name;
            struct stat entry;
            const bool known = stat(path.c_str(), &entry) == 0;
            if (known && notLogs_.entry(path, entry)) return;
            if (known && S_ISDIR(entry.st_mode)) {
                folders.emplace_back(path, below);
                return;
            }
            // A path that stat cannot follow (a dangling link) is a log that cannot be read;
            // pipes and devices are not logs (a pipe would block the open).
            if (!logName(name) || (known && !S_ISREG(entry.st_mode))) return;
            entries_.push_back({name, path, below});
        });
        const int failure = listed ? 0 : (errno != 0 ? errno : EIO);
        // In name order, so that which of two links to one directory is read does not depend on the listing.
        std::sort(folders.begin(), folders.end());
        // What a listing that failed part-way gave is still read.
        for (const auto& [path, below] : folders)
            if (const int cause = walk(path, below); cause != 0)
                unlisted_.push_back("cannot read the directory " + path + ": " + std::strerror(cause));
        return failure;
    }

private:
    const NotLogs& notLogs_;
    const Lister& list_;
    std::vector<LogEntry>& entries_;
    std::vector<std::string>& unlisted_;
    std::set<std::pair<dev_t, ino_t>> visited_;
};

}  // namespace

int listLogs(const std::string& directory, const NotLogs& notLogs, std::vector<LogEntry>& entries,
             std::vector<std::string>& unlisted, const Lister& list) {
    entries.clear();
    LogWalk walk(notLogs, list, entries, unlisted);
    if (const int failure = walk.walk(directory, ""); failure != 0) return failure;
    std::sort(entries.begin(), entries.end(),
              [](const LogEntry& a, const LogEntry& b) { return a.relative < b.relative; });
    return 0;
}

bool readCampaigns(const std::vector<CampaignSource>& sources, unsigned threads, bool progress, Report& report,
                   std::ostream& err, std::string& error, const std::string& output) {
    std::vector<std::vector<LogEntry>> listings;
    std::size_t total = 0;
    const NotLogs notLogs(output);
    for (const CampaignSource& source : sources) {
        std::vector<LogEntry> entries;
        // A report, this run's or an earlier one, is never read back as logs.
        if (const char* reason = notLogs.campaignReason(source.directory)) {
            err << "quorvex-report: warning: " << validUtf8(source.directory) << ": " << reason
                << ", not read as a campaign\n";
            listings.push_back({});
            continue;
        }
        std::vector<std::string> unlisted;
        if (const int failure = listLogs(source.directory, notLogs, entries, unlisted); failure != 0) {
            error = "cannot read the campaign directory " + source.directory + ": " + std::strerror(failure);
            return false;
        }
        // Like an unreadable log: named, and the run still reports what it could list.
        for (const std::string& message : unlisted) err << "quorvex-report: " << validUtf8(message) << '\n';
        report.unlisted += static_cast<int>(unlisted.size());
        total += entries.size();
        listings.push_back(std::move(entries));
    }

    report.campaigns.clear();
    // Names are made valid UTF-8 once, here, so that every file made from them is.
    for (const CampaignSource& source : sources)
        report.campaigns.push_back({validUtf8(source.label), validUtf8(source.directory), {}, {}});
    Progress bar(progress, total);
    OrderedPipeline<LogTask, LogReader> pipeline(threads, [&](LogTask& task) {
        const std::string& readError = task.result.end.readError;
        if (task.openError != 0 || !readError.empty()) {
            ++report.unreadable;
            bar.clear();
            err << "quorvex-report: cannot read " << validUtf8(task.path) << ": "
                << (task.openError != 0 ? std::strerror(task.openError) : readError.substr(readError.find(": ") + 2))
                << '\n';
        }
        report.campaigns[task.campaign].runs.push_back(std::move(task.result));
        bar.advance();
    });
    for (std::size_t campaign = 0; campaign < sources.size(); ++campaign) {
        for (const LogEntry& entry : listings[campaign]) {
            LogTask task;
            task.campaign = campaign;
            task.path = entry.path;
            task.result.campaign = report.campaigns[campaign].label;
            task.result.instance = validUtf8(instanceName(entry.name));
            task.result.log = validUtf8(entry.relative);
            if (const std::size_t slash = entry.relative.find('/'); slash != std::string::npos)
                task.result.family = validUtf8(entry.relative.substr(0, slash));
            if (!task.file.open(entry.path, [&pipeline] { pipeline.drain(); })) {
                task.openError = errno;
                task.result.end.readError = std::string("cannot open: ") + std::strerror(task.openError);
                judgeRun(task.result, std::nullopt);
            }
            pipeline.submit(std::move(task));
        }
    }
    pipeline.finish();
    return true;
}
