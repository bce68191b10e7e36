// Table files and the table-job skeleton every table mode runs in.
#pragma once

#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "logreader.hpp"

// What lives for the whole run and serves every table job in turn.
struct RunContext {
    std::string directory;  // the first argument, unchanged
    LogInput input;
    std::ofstream output;
    std::vector<std::string> rows;
};

// A text cell as written: enclosed in double quotes, inner quotes doubled,
// when it holds a comma, a double quote, a carriage return or a line feed.
std::string csvText(std::string_view text);

// Cell appenders: a comma, then the value.
void ae(std::string& row, const long long& value);
void ae(std::string& row, const int& value);
void ae(std::string& row, const double& value);
void ae(std::string& row, const std::string& value);

void createFile(std::ofstream& output, const std::string& directory, const std::string& outputName,
                const std::string& prefix);
// True: pass the entry over. False: an input log, name is now its benchmark name
// and input is open on it.
bool validFile(const std::string& fullPath, std::string& name, LogInput& input);
void write2file(std::ofstream& output, std::vector<std::string>& rows);

// Table-job pieces, for a mode that walks the directory its own way.
void openTable(RunContext& run, const char* message, const std::string& prefix, const std::string& outputName,
               const char* header);
void walkDirectory(const RunContext& run,
                   const std::function<void(const std::string& fullPath, const std::string& name)>& visit);
// Writes the sorted rows and the trailer (when not empty), closes the table file,
// and ends the run when any write to it failed.
void closeTable(RunContext& run, const std::string& trailer);

// What a log-reading table mode varies; the job does the rest.
struct TableMode {
    const char* message;
    std::string prefix;
    const char* header;
    LineFilter lines;                                   // the lines the parser can use
    std::function<void()> startLog;                     // per-log fields to their defaults
    std::function<void(const std::string&)> parseLine;  // one passed line
    std::function<bool(std::string& row)> finishLog;    // appends the cells; false drops the log
    std::function<std::string()> trailer;               // empty when the mode has none
};

void runTableJob(RunContext& run, const std::string& outputName, const TableMode& mode);

// Feeds one open log to the mode through the given filter and closes it; row
// starts as the benchmark cell and gets the mode's cells. False: the mode drops the log.
bool readLog(LogInput& input, const TableMode& mode, const LineFilter& lines, std::string& row);
