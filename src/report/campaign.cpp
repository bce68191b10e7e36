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

#include "archive.hpp"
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
    name = withoutCompression(name);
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

// A file's lines, through libarchive when its first bytes are a compressor's;
// "" when it was read to its end, else why not.
template <typename OnLine>
std::string readText(LogReader& reader, const LogFile& file, OnLine&& onLine) {
    if (file.isOpen() && compressedFile(file.fd())) {
        Decompressor decompressor;
        if (!decompressor.open(file.fd())) return decompressor.error();
        const int failure = reader.forEachLine(decompressor.source(), everyLine, onLine);
        if (failure == 0) return "";
        return decompressor.error().empty() ? std::strerror(failure) : decompressor.error();
    }
    const int failure = reader.forEachLine(file, everyLine, onLine);
    return failure == 0 ? "" : std::strerror(failure);
}

void readRun(LogReader& reader, const LogFile& file, Run& run) { readRun(reader, file, {}, run); }

void readRun(LogReader& reader, const LogFile& file, const std::vector<SidePath>& sides, Run& run) {
    Reading reading;
    const auto onLine = [&reading](std::string_view line) { readLine(line, reading); };
    const std::string failure = readText(reader, file, onLine);
    // What was read before the failure is kept, but the run is not judged from half a log.
    if (!failure.empty()) reading.end.readError = "read error: " + failure;
    for (const SidePath& side : sides) {
        LogFile sideFile;
        std::string sideFailure;
        if (!sideFile.open(side.path))
            sideFailure = std::strerror(errno);
        else
            sideFailure = readText(reader, sideFile, [&](std::string_view line) { readSideLine(line, side.kind, reading); });
        // A wrapper's verdict that cannot be read leaves the run unjudged, as half a log does.
        if (!sideFailure.empty() && reading.end.readError.empty()) {
            reading.end.readError = "read error: ";
            reading.end.readError += side.path;
            reading.end.readError += ": ";
            reading.end.readError += sideFailure;
        }
    }
    finishReading(reading, run);
}

namespace {

struct LogTask {
    std::size_t campaign = 0;
    std::string path;  // as named on standard error
    LogFile file;
    int openError = 0;
    Run result;
    std::vector<SidePath> sides;
    void run(LogReader& reader) {
        if (openError != 0) return;
        readRun(reader, file, sides, result);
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

    // The side files found, by the directory and the stem of the log they belong to.
    std::vector<std::pair<std::string, SidePath>> sides;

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
            // A wrapper's file is part of its log's run, never a log of its own.
            std::string stem;
            if (const auto kind = sideFileOf(name, stem)) {
                sides.push_back({relative + "/" + stem, {*kind, path}});
                return;
            }
            entries_.push_back({name, path, below, {}});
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

namespace {

std::string directoryOf(const std::string& relative) {
    const std::size_t slash = relative.rfind('/');
    return slash == std::string::npos ? "" : relative.substr(0, slash);
}

// Each side file joins every log of its directory and stem, var and watcher first
// (name order) so that a report's lines never depend on the listing.
template <typename Entry>
void joinSides(std::vector<std::pair<std::string, SidePath>>& sides, std::vector<Entry>& entries) {
    if (sides.empty()) return;
    std::sort(sides.begin(), sides.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second.path < b.second.path;
    });
    for (Entry& entry : entries) {
        const std::string key = directoryOf(entry.relative) + "/" + logStem(entry.name);
        auto at = std::lower_bound(sides.begin(), sides.end(), key, [](const auto& side, const std::string& k) { return side.first < k; });
        for (; at != sides.end() && at->first == key; ++at) entry.sides.push_back(at->second);
    }
}

}  // namespace

int listLogs(const std::string& directory, const NotLogs& notLogs, std::vector<LogEntry>& entries,
             std::vector<std::string>& unlisted, const Lister& list) {
    entries.clear();
    LogWalk walk(notLogs, list, entries, unlisted);
    if (const int failure = walk.walk(directory, ""); failure != 0) return failure;
    std::sort(entries.begin(), entries.end(),
              [](const LogEntry& a, const LogEntry& b) { return a.relative < b.relative; });
    joinSides(walk.sides, entries);
    return 0;
}

namespace {

// An archive's log as read, named once every member's path is known.
struct ArchivedLog {
    std::string member;  // the path in the archive
    std::string name, relative;
    Reading reading;
    std::vector<SidePath> sides;  // the path: an index into the side texts
};

bool archiveCampaign(const CampaignSource& source) {
    struct stat info;
    return archiveName(source.directory) && stat(source.directory.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool hiddenPath(std::string_view path) {
    for (std::size_t start = 0; start < path.size();) {
        if (path[start] == '.' && path.substr(start) != "." && !path.substr(start).starts_with("./")) return true;
        const std::size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return false;
}

// One archive campaign, read on this thread as one stream: logs and side
// files may come in any order, so runs are joined and sorted at the end.
// False, with error, when the archive cannot be opened or holds no member.
bool readArchive(const CampaignSource& source, Campaign& campaign, Report& report, std::ostream& err,
                 std::string& error) {
    LogReader reader;
    ArchiveReader archive;
    std::vector<ArchivedLog> logs;
    std::vector<std::pair<std::string, SidePath>> sideKeys;  // by the member's directory and stem
    std::vector<std::string> sideTexts;
    std::vector<std::string> sideErrors;  // why a side file could not be read to its end, by its index
    std::vector<std::string> members;
    std::string brokenMember;
    const std::string failure = archive.forEachMember(source.directory, [&](const std::string& member, const BlockSource& block) {
        std::string path = member;
        while (path.starts_with("./")) path.erase(0, 2);
        if (path.empty() || hiddenPath(path)) return;
        members.push_back(path);
        const std::size_t slash = path.rfind('/');
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        if (!logName(name)) return;
        std::string stem;
        if (const auto kind = sideFileOf(name, stem)) {
            std::string text;
            const int sideFailure = reader.forEachLine(block, everyLine, [&text](std::string_view line) {
                text += line;
                text += '\n';
            });
            std::string sideError;
            if (sideFailure != 0) {
                sideError = source.directory + ":" + path + ": ";
                sideError += archive.memberError().empty() ? std::strerror(sideFailure) : archive.memberError();
                brokenMember = path;
            }
            sideErrors.push_back(std::move(sideError));
            sideKeys.push_back({(slash == std::string::npos ? "" : path.substr(0, slash)) + "/" + stem,
                                {*kind, std::to_string(sideTexts.size())}});
            sideTexts.push_back(std::move(text));
            return;
        }
        ArchivedLog log;
        log.member = path;
        log.name = name;
        log.relative = path;
        const int readFailure =
            reader.forEachLine(block, everyLine, [&log](std::string_view line) { readLine(line, log.reading); });
        if (readFailure != 0) {
            log.reading.end.readError = "read error: ";
            log.reading.end.readError += archive.memberError().empty() ? std::strerror(readFailure) : archive.memberError();
            brokenMember = path;
        }
        logs.push_back(std::move(log));
    });
    if (!failure.empty() && members.empty()) {
        error = "cannot read the campaign archive " + source.directory + ": " + failure;
        return false;
    }
    // A member whose text broke off is an ERROR run; a break between members is named here.
    if (!failure.empty() && brokenMember.empty()) {
        ++report.unreadable;
        err << "quorvex-report: cannot read " << validUtf8(source.directory) << ": " << validUtf8(failure) << '\n';
    }
    // A single folder at the top holding every member is the campaign's own folder.
    std::string top;
    if (const std::size_t slash = members.empty() ? std::string::npos : members.front().find('/'); slash != std::string::npos) {
        top = members.front().substr(0, slash + 1);
        for (const std::string& member : members)
            if (!member.starts_with(top)) {
                top.clear();
                break;
            }
    }
    joinSides(sideKeys, logs);  // by the members' own paths
    for (ArchivedLog& log : logs) log.relative.erase(0, top.size());
    std::sort(logs.begin(), logs.end(), [](const ArchivedLog& a, const ArchivedLog& b) { return a.relative < b.relative; });
    std::string archiveFile = source.directory;
    if (const std::size_t slash = archiveFile.rfind('/'); slash != std::string::npos) archiveFile.erase(0, slash + 1);
    std::vector<bool> sideJoined(sideTexts.size());
    for (ArchivedLog& log : logs) {
        for (const SidePath& side : log.sides) {
            const std::size_t index = std::stoul(side.path);
            sideJoined[index] = true;
            // A wrapper's verdict that cannot be read leaves the run unjudged, as in a folder.
            if (!sideErrors[index].empty() && log.reading.end.readError.empty())
                log.reading.end.readError = "read error: " + sideErrors[index];
            const std::string& text = sideTexts[index];
            for (std::size_t start = 0; start < text.size();) {
                const std::size_t end = text.find('\n', start);
                readSideLine(std::string_view(text).substr(start, end - start), side.kind, log.reading);
                start = end + 1;
            }
        }
        Run run;
        run.campaign = campaign.label;
        run.instance = validUtf8(instanceName(log.name));
        run.log = validUtf8(archiveFile + ":" + log.member);
        if (const std::size_t slash = log.relative.find('/'); slash != std::string::npos)
            run.family = validUtf8(log.relative.substr(0, slash));
        finishReading(log.reading, run);
        run.solver = validUtf8(run.solver);
        if (!run.end.readError.empty()) {
            ++report.unreadable;
            err << "quorvex-report: cannot read " << validUtf8(source.directory + ":" + log.member) << ": "
                << validUtf8(run.end.readError.substr(run.end.readError.find(": ") + 2)) << '\n';
        }
        if (!report.keepModels || run.status != Status::Sat) run.model.reset();
        campaign.runs.push_back(std::move(run));
    }
    for (std::size_t index = 0; index < sideErrors.size(); ++index)
        if (!sideErrors[index].empty() && !sideJoined[index]) {
            ++report.unreadable;
            err << "quorvex-report: cannot read " << validUtf8(sideErrors[index]) << '\n';
        }
    return true;
}

}  // namespace

bool readCampaigns(const std::vector<CampaignSource>& sources, unsigned threads, bool progress, Report& report,
                   std::ostream& err, std::string& error, const std::string& output) {
    std::vector<std::vector<LogEntry>> listings;
    std::size_t total = 0;
    const NotLogs notLogs(output);
    for (const CampaignSource& source : sources) {
        std::vector<LogEntry> entries;
        if (archiveCampaign(source)) {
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
    for (std::size_t campaign = 0; campaign < sources.size(); ++campaign)
        if (archiveCampaign(sources[campaign]) &&
            !readArchive(sources[campaign], report.campaigns[campaign], report, err, error))
            return false;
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
        // A model is two bits a variable: kept only where a formula may check it.
        if (!report.keepModels || task.result.status != Status::Sat) task.result.model.reset();
        report.campaigns[task.campaign].runs.push_back(std::move(task.result));
        bar.advance();
    });
    for (std::size_t campaign = 0; campaign < sources.size(); ++campaign) {
        for (const LogEntry& entry : listings[campaign]) {
            LogTask task;
            task.campaign = campaign;
            task.path = entry.path;
            task.sides = entry.sides;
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
