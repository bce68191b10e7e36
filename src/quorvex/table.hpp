// Table files and the table-job skeleton every log-reading table mode runs in.
#pragma once

#include <dirent.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli.hpp"
#include "csv.hpp"
#include "logreader.hpp"
#include "pipeline.hpp"
#include "tablefile.hpp"
#include "walk.hpp"

// One table's rows, held until the walk ends, for sorting. Each row's bytes
// are stored once, behind their length, in large blocks: 100,000 rows cost
// little more than their text. The sort moves keys that hold a row's first
// sixteen bytes, so most comparisons never follow the pointer.
class RowList {
public:
    void clear();
    void push_back(std::string_view row);
    std::size_t size() const { return rows_.size(); }
    // Sorts the rows in the order of std::string's comparison (bytes as
    // unsigned values, a prefix first) and writes each, then a newline.
    void sortAndWrite(std::ostream& output);

private:
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t used_ = 0, room_ = 0;  // of the last block
    struct Key {
        std::uint64_t first, second;  // bytes 0-7 and 8-15, big-endian, zeros past the end
        const char* row;              // its length (std::size_t, unaligned), then its bytes
    };
    std::vector<Key> rows_;
};

// What the table job in progress is doing, for the message when memory runs out.
enum class JobStage { none, reading, writing };

// What lives for the whole run and serves every table job in turn.
struct RunContext {
    std::string directory;  // the first argument, unchanged
    TableFile output;
    RowList rows;
    bool swept = false;  // the first table job's walk rids the directory of abandoned temporaries
    JobStage stage = JobStage::none;
};

// Cell appenders: a comma, then the value.
void ae(std::string& row, const long long& value);
void ae(std::string& row, const int& value);
void ae(std::string& row, const double& value);
void ae(std::string& row, const std::string& value);

void createFile(TableFile& output, const std::string& directory, const std::string& outputName,
                const std::string& prefix);
void write2file(std::ostream& output, RowList& rows);

// Ends the run at a log that cannot be read, opened or not: the table being
// written keeps what it holds (its header), the message goes to standard error.
[[noreturn]] void stopAtUnreadable(const std::string& fullPath);

// The first line of every table this program writes.
std::span<const std::string_view> tableHeaders();

// Table-job pieces, for a mode that walks the directory its own way.
void openTable(RunContext& run, const char* message, const std::string& prefix, const std::string& outputName,
               const char* header);
void walkDirectory(RunContext& run,
                   const std::function<void(const std::string& fullPath, const std::string& name)>& visit);
// Logs per batch: about a quarter megabyte of reading by the sizes folded so
// far, so that small logs go many to a hand-over and large ones alone; alone
// too until any is folded.
std::size_t batchSize(std::uint64_t foldedBytes, std::uint64_t foldedLogs);
// Batches in flight per reading thread: a batch holds only its logs' records
// and rows, so many can wait for the folding thread, which shares the processors.
inline constexpr unsigned tasksInFlightPerThread = 16;
// Ends the run at a directory that cannot be listed, or whose listing failed part-way.
[[noreturn]] void stopAtUnlistable(const RunContext& run);
// Ends the run where memory ran out, naming the log being read (readingPath,
// when known), else what the job in progress was reading or writing. The
// table in progress is given up: an earlier table stays as it was.
[[noreturn]] void stopAtOutOfMemory(RunContext& run, std::string_view readingPath = {});

// Writes the sorted rows and the trailer (when not empty), closes the table file,
// and ends the run when any write to it failed.
void closeTable(RunContext& run, const std::string& trailer);

// A log-reading table mode is a type with:
//   Record, a plain struct: one log's fields at their defaults;
//   Totals, the job's accumulators;
//   message, prefix, header;
//   lines(): the filter of the lines its parser can use;
//   parseLine(line, record): one passed line;
//   finishLog(record, row): late defaults, appends the cells; false drops the log;
//   fold(record, totals): a kept log's share of the totals;
//   trailer(totals): the trailer line, empty when the mode has none.

// Feeds one open log to the mode through the given filter and closes it; row
// starts as the benchmark cell and gets the mode's cells. False: the mode drops the log.
// readError, when given, gets forEachLine's result: 0, or the errno of the read that failed.
// gate, when given, is the one the file was opened through.
template <class Mode>
bool readLog(LogReader& reader, LogFile& file, const LineFilter& lines, typename Mode::Record& record, std::string& row,
             int* readError = nullptr, DescriptorGate* gate = nullptr) {
    record = typename Mode::Record{};
    const int error =
        reader.forEachLine(file, lines, [&record](std::string_view line) { Mode::parseLine(line, record); });
    if (gate != nullptr)
        gate->close(file);
    else
        file.close();
    if (readError != nullptr) *readError = error;
    return Mode::finishLog(record, row);
}

// Whether a listed entry is an input log; if so its benchmark name is appended
// to name. (A directory path holding ".csv" passes every entry over: the job
// tests that once, not per entry.)
bool validFile(std::string_view entry, std::string& name);

// What every batch of a job reads with: the listing's descriptor, which the
// logs are opened relative to, and the gate their opens pass.
struct BatchSource {
    int directoryFd;
    DescriptorGate* gate;
    bool localFilesystem;  // a regular file's short read is its end only there
};

// Logs of one directory, listed one after another, opened and read together on
// a worker (a batch costs one hand-over however many logs it holds) and
// folded in walk order. A batch stops at its first log that cannot be opened
// or read: no later log is folded.
template <class Mode>
struct LogBatch {
    struct Log {
        std::uint32_t entryAt, benchAt, benchLength;  // into names; the entry name ends with a NUL
        bool regular;
        int openError = 0, readError = 0;
        bool outOfMemory = false;  // while it was read
        bool kept = false;
        typename Mode::Record record;
        std::string row;
    };
    const BatchSource* source = nullptr;
    std::string names;
    std::vector<Log> logs;
    std::size_t done = 0;  // logs read, the failed one included
    std::uint64_t bytes = 0;

    std::string_view entryName(const Log& log) const { return std::string_view(names.data() + log.entryAt); }
    std::string_view benchName(const Log& log) const { return std::string_view(names).substr(log.benchAt, log.benchLength); }

    void add(std::string_view entry, unsigned char type, std::string_view bench) {
        Log& log = logs.emplace_back();
        log.entryAt = static_cast<std::uint32_t>(names.size());
        names += entry;
        names += '\0';
        log.benchAt = static_cast<std::uint32_t>(names.size());
        log.benchLength = static_cast<std::uint32_t>(bench.size());
        names += bench;
        log.regular = type == DT_REG;
    }

    void run(LogReader& reader) {
        LogFile file;
        for (Log& log : logs) {
            ++done;
            if (!source->gate->openAt(file, source->directoryFd, names.data() + log.entryAt,
                                      log.regular && source->localFilesystem)) {
                log.openError = errno;
                return;
            }
            // Memory running out on a log stops the job there, as a read error does.
            try {
                log.row = csvText(benchName(log));
                log.kept =
                    readLog<Mode>(reader, file, Mode::lines(), log.record, log.row, &log.readError, source->gate);
            } catch (const std::bad_alloc&) {
                source->gate->close(file);
                log.outOfMemory = true;
                return;
            }
            bytes += reader.bytesRead();
            if (log.readError != 0) return;
        }
    }
};

template <class Mode>
void runTableJob(RunContext& run, const std::string& outputName) {
    openTable(run, Mode::message, Mode::prefix, outputName, Mode::header);
    typename Mode::Totals totals{};
    run.stage = JobStage::reading;
    if (verbose) std::cout << "reading directory \"" << run.directory << "\" contents:" << '\n';
    DirectoryListing listing;
    if (!listing.open(run.directory)) stopAtUnlistable(run);
    DescriptorGate gate;
    const BatchSource source{listing.fd(), &gate, listing.localFilesystem()};
    // The first log, in walk order, that could not be opened or read: the run
    // stops there, as it does reading one log at a time, and nothing after it is folded.
    bool failed = false, outOfMemory = false;
    std::string failedPath;
    // Room for any entry's path beforehand: naming the log where memory ran out needs none.
    failedPath.reserve(run.directory.size() + 1 + NAME_MAX);
    const auto noteFailed = [&](std::string_view entry, bool memory) {
        failed = true;
        outOfMemory = memory;
        failedPath.assign(run.directory);
        if (failedPath.empty() || failedPath.back() != '/') failedPath += '/';
        failedPath += entry;
    };
    std::uint64_t foldedBytes = 0, foldedLogs = 0;
    OrderedPipeline<LogBatch<Mode>, LogReader> pipeline(threadCount(), [&](LogBatch<Mode>& batch) {
        foldedBytes += batch.bytes;
        foldedLogs += batch.done;
        for (std::size_t i = 0; i < batch.done && !failed; ++i) {
            auto& log = batch.logs[i];
            if (log.openError != 0) {
                noteFailed(batch.entryName(log), false);
                break;
            }
            if (verbose) std::cout << " parsing file " << batch.benchName(log) << "..";
            if (log.readError != 0 || log.outOfMemory) {
                // Its parsing had begun: the line stays open where the read failed.
                noteFailed(batch.entryName(log), log.outOfMemory);
                break;
            }
            if (log.kept) {
                Mode::fold(log.record, totals);
                try {
                    run.rows.push_back(log.row);
                } catch (const std::bad_alloc&) {
                    noteFailed(batch.entryName(log), true);
                    break;
                }
            }
            if (verbose) std::cout << " done" << '\n';
        }
    }, tasksInFlightPerThread);
    // After every call that may fold: the logs read after the failed one are
    // let finish unfolded and the readers end before the run does.
    const auto stopAtFailed = [&] {
        if (!failed) return;
        pipeline.finish();
        if (outOfMemory) stopAtOutOfMemory(run, failedPath);
        stopAtUnreadable(failedPath);
    };
    // A whole path holding ".csv" passes every entry over; the directory's share is known at once.
    const bool everyEntryPassed = run.directory.find(".csv") != std::string::npos;
    // The run's first walk picks out the temporaries killed runs left. They
    // hold ".csv": they are among the entries passed over.
    AbandonedTemporaries abandoned(tableHeaders());
    const bool sweeping = !run.swept;
    run.swept = true;
    std::vector<DirectoryEntry> entries;
    std::string bench;
    LogBatch<Mode> batch;
    batch.source = &source;
    try {
        while (listing.next(entries)) {
            for (const DirectoryEntry& entry : entries) {
                bench.clear();
                if (everyEntryPassed || !validFile(entry.name, bench)) {
                    if (sweeping) abandoned.collect(run.directory, entry.name);
                    continue;
                }
                batch.add(entry.name, entry.type, bench);
                if (batch.logs.size() >= batchSize(foldedBytes, foldedLogs)) {
                    pipeline.submit(std::move(batch));
                    batch = LogBatch<Mode>{};
                    batch.source = &source;
                    stopAtFailed();
                }
            }
        }
        if (!batch.logs.empty()) pipeline.submit(std::move(batch));
    } catch (const std::bad_alloc&) {
        // Memory ran out on the walk: nothing more is folded, and the readers
        // end before the run does.
        failed = true;
        pipeline.finish();
        throw;
    }
    pipeline.finish();
    stopAtFailed();
    if (listing.failed()) stopAtUnlistable(run);
    abandoned.removeAll();
    closeTable(run, Mode::trailer(totals));
}
