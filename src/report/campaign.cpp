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

struct Entry {
    std::string name, path;
};

}  // namespace

bool readCampaigns(const std::vector<CampaignSource>& sources, unsigned threads, bool progress, Report& report,
                   std::ostream& err, std::string& error, const std::string& output) {
    std::vector<std::vector<Entry>> listings;
    std::size_t total = 0;
    const NotLogs notLogs(output);
    for (const CampaignSource& source : sources) {
        std::vector<Entry> entries;
        // A report, this run's or an earlier one, is never read back as logs.
        if (const char* reason = notLogs.campaignReason(source.directory)) {
            err << "quorvex-report: warning: " << validUtf8(source.directory) << ": " << reason
                << ", not read as a campaign\n";
            listings.push_back({});
            continue;
        }
        const bool listed = walkEntries(source.directory, [&](const std::string& path, const std::string& name) {
            if (!logName(name)) return;
            struct stat info;
            const bool known = stat(path.c_str(), &info) == 0;
            if (known && notLogs.entry(path, info)) return;
            // A path that stat cannot follow (a dangling link) is a log that cannot be read;
            // folders, pipes and devices are not logs (a pipe would block the open).
            if (known && !S_ISREG(info.st_mode)) return;
            entries.push_back({name, path});
        });
        if (!listed) {
            error = "cannot read the campaign directory " + source.directory + ": " + std::strerror(errno);
            return false;
        }
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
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
        for (const Entry& entry : listings[campaign]) {
            LogTask task;
            task.campaign = campaign;
            task.path = entry.path;
            task.result.campaign = report.campaigns[campaign].label;
            task.result.instance = validUtf8(instanceName(entry.name));
            task.result.log = validUtf8(entry.name);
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
