// Reading campaigns: the walk of each campaign directory and the parallel,
// streaming read of its logs into runs.
#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats.hpp"
#include "logreader.hpp"
#include "naming.hpp"
#include "report.hpp"
#include "walk.hpp"

class NotLogs;
struct Metadata;

// What reading a table source needs from the rest of the run.
struct TableSettings {
    std::optional<double> limit;  // -t: a wide table's values at or over it are unsolved
    Clock clock = Clock::Cpu;     // --clock: the time a wide table's values are
    const Metadata* metadata = nullptr;  // names and answers of a wide table's rows keyed by hash
    unsigned threads = 1;
};

// A campaign source that is a table: an earlier report's runs.csv, a wide
// results table (one row per instance, one column per solver), or a
// BenchExec result file (benchexec_source.hpp).
enum class TableKind : unsigned char { None, Runs, Wide, BenchExec };

struct CampaignSource {
    std::string label;
    std::string directory;  // a table's file for a table source
    TableKind table = TableKind::None;
    bool labelled = false;  // LABEL= was given: one campaign of a table
};

// One log's run, read with the given reader (the campaign, instance and log fields stay as they are).
void readRun(LogReader& reader, const LogFile& file, Run& run);
// A file that belongs to a log's run: runsolver's var file or watcher report, runexec's output.
struct SidePath {
    SideFile kind;
    std::string path;        // in an archive, the member's path
    std::size_t index = 0;   // in an archive, its place among the archive's side files
};
// The same, with the run's side files read after the log (compressed or not, as the log).
void readRun(LogReader& reader, const LogFile& file, const std::vector<SidePath>& sides, Run& run);

// Opens and reads logs one at a time on the thread that owns it: a small log
// comes whole in one read, a larger or compressed one is streamed.
class LogOpener {
public:
    LogOpener();
    ~LogOpener();
    LogOpener(const LogOpener&) = delete;
    LogOpener& operator=(const LogOpener&) = delete;
    // The log's run as readRun reads it (the campaign, instance and log fields
    // stay as they are); a log that cannot be opened is a judged ERROR run.
    // regular: known a regular file on a local file system, where one read
    // shorter than asked for is its end (no second read to see it ended).
    void read(const std::string& path, const std::vector<SidePath>& sides, Run& run, bool regular = false);

private:
    // The log opened by its name in its directory, which stays open while the
    // logs that follow are in it: the kernel then looks up one name, not the path.
    int open(const std::string& path);

    static constexpr std::size_t readAhead = 128 << 10;
    LogReader reader_;
    std::vector<char> buffer_;
    std::string directory_;  // of the last log opened, and its descriptor (-1: none)
    int directoryFd_ = -1;
};

// A log found under a campaign directory.
struct LogEntry {
    std::string name;      // the file name, which the instance is named after
    std::string path;      // as opened and named on standard error
    std::string relative;  // under the campaign directory: "result_x.txt", "FAMILY/result_x.txt"
    std::vector<SidePath> sides;  // in the same directory, of the same stem (sideFileOf)
};

// Lists a directory as walkEntries does (walk.hpp); the tests give a failing
// one. None: the listing's own, which tells regular files without a stat.
using Lister = std::function<bool(const std::string& directory,
                                  const std::function<void(const std::string& fullPath, const std::string& name)>&)>;

// The logs under a campaign directory, its subdirectories' too, sorted by
// relative path (byte order). Hidden entries, what notLogs tells and entries
// logName refuses are left out; linked directories are followed, each
// directory read once. A subdirectory that cannot be listed adds a message
// to unlisted. 0, or the errno when the directory itself cannot be listed.
int listLogs(const std::string& directory, const NotLogs& notLogs, std::vector<LogEntry>& entries,
             std::vector<std::string>& unlisted, const Lister& list = {});

// Reads every campaign's logs (listLogs), in that order, with the given number
// of threads; unreadable logs become ERROR runs, are counted and named on err,
// and so are subdirectories that cannot be listed (report.unlisted). Labels,
// names and solvers keep their bytes, and err's lines are terminalText. False, with
// the message in error, when a campaign directory cannot be listed. The
// output folder and folders holding a report are never read as logs: such a
// campaign directory contributes none, with a warning on err.
// Table sources (runs.csv, wide tables) are read with tables' settings.
bool readCampaigns(const std::vector<CampaignSource>& sources, unsigned threads, bool progress, Report& report,
                   std::ostream& err, std::string& error, const std::string& output = "",
                   const TableSettings& tables = {});
