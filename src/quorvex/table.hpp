// Table files and the table-job skeleton every log-reading table mode runs in.
#pragma once

#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli.hpp"
#include "csv.hpp"
#include "logreader.hpp"
#include "pipeline.hpp"
#include "tablefile.hpp"

// What lives for the whole run and serves every table job in turn.
struct RunContext {
    std::string directory;  // the first argument, unchanged
    TableFile output;
    std::vector<std::string> rows;
};

// Cell appenders: a comma, then the value.
void ae(std::string& row, const long long& value);
void ae(std::string& row, const int& value);
void ae(std::string& row, const double& value);
void ae(std::string& row, const std::string& value);

// Brings the logs in flight home before the walk's thread ends the run or
// retries an open: ending also stops the readers. Should one of those logs
// have failed to read, the run ends there instead and the call never returns.
using Settle = std::function<void(bool ending)>;

void createFile(TableFile& output, const std::string& directory, const std::string& outputName,
                const std::string& prefix);
// True: pass the entry over. False: an input log, name is now its benchmark name
// and input is open on it. An open that fails for want of descriptors is tried
// again once the logs in flight have closed theirs.
bool validFile(const std::string& fullPath, std::string& name, LogFile& input, const Settle& settle = {});
void write2file(std::ostream& output, std::vector<std::string>& rows);

// Ends the run at a log that cannot be read, opened or not: the table being
// written keeps what it holds (its header), the message goes to standard error.
[[noreturn]] void stopAtUnreadable(const std::string& fullPath);

// Table-job pieces, for a mode that walks the directory its own way.
void openTable(RunContext& run, const char* message, const std::string& prefix, const std::string& outputName,
               const char* header);
void walkDirectory(const RunContext& run,
                   const std::function<void(const std::string& fullPath, const std::string& name)>& visit,
                   const Settle& settle = {});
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
template <class Mode>
bool readLog(LogReader& reader, LogFile& file, const LineFilter& lines, typename Mode::Record& record, std::string& row,
             int* readError = nullptr) {
    record = typename Mode::Record{};
    const int error =
        reader.forEachLine(file, lines, [&record](std::string_view line) { Mode::parseLine(line, record); });
    file.close();
    if (readError != nullptr) *readError = error;
    return Mode::finishLog(record, row);
}

// One log of a job: opened by the walk, read on any thread, folded in walk order.
template <class Mode>
struct LogTask {
    std::string name;  // the benchmark name
    std::string path;  // the full path, for the message should the read fail
    LogFile file;
    typename Mode::Record record;
    std::string row;
    bool kept = false;
    int readError = 0;
    void run(LogReader& reader) { kept = readLog<Mode>(reader, file, Mode::lines(), record, row, &readError); }
};

template <class Mode>
void runTableJob(RunContext& run, const std::string& outputName) {
    openTable(run, Mode::message, Mode::prefix, outputName, Mode::header);
    typename Mode::Totals totals{};
    // The first log, in walk order, whose read failed: the run stops there, as
    // it does reading one log at a time, and nothing after it is folded.
    bool failed = false;
    std::string failedPath;
    OrderedPipeline<LogTask<Mode>, LogReader> pipeline(threadCount(), [&](LogTask<Mode>& task) {
        if (failed) return;
        if (task.readError != 0) {
            // Its parsing had begun: the line stays open where the read failed.
            if (verbose) std::cout << " parsing file " << task.name << "..";
            failed = true;
            failedPath = task.path;
            return;
        }
        if (task.kept) {
            Mode::fold(task.record, totals);
            run.rows.push_back(std::move(task.row));
        }
        if (verbose) std::cout << " parsing file " << task.name << ".. done" << '\n';
    });
    // After every call that may fold: the logs read after the failed one are
    // let finish unfolded and the readers end before the run does.
    const auto stopAtFailedRead = [&] {
        if (!failed) return;
        pipeline.finish();
        stopAtUnreadable(failedPath);
    };
    const Settle settle = [&](bool ending) {
        if (ending)
            pipeline.finish();
        else
            pipeline.drain();
        stopAtFailedRead();
    };
    walkDirectory(
        run,
        [&](const std::string& fullPath, const std::string& entryName) {
            LogTask<Mode> task;
            task.name = entryName;
            if (validFile(fullPath, task.name, task.file, settle)) return;
            task.path = fullPath;
            task.row = csvText(task.name);
            pipeline.submit(std::move(task));
            stopAtFailedRead();
        },
        settle);
    pipeline.finish();
    stopAtFailedRead();
    closeTable(run, Mode::trailer(totals));
}
