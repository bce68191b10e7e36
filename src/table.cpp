/*
 * Turns a directory of logs into one CSV table. A job creates the table file and writes its
 * header, walks the directory, feeds each accepted log through the mode's callbacks into one row,
 * then writes the sorted rows and the trailer. The run context carries the stream, the log input
 * and the collected rows between these steps, so opening comes before the walk and closing after
 * it. A directory, log or table file that cannot be used ends the process with status 1.
 */
#include "table.hpp"

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "cli.hpp"
#include "scan.hpp"

namespace {

[[noreturn]] void failOnStdout(const char* message) {
    std::cout << message << '\n';
    std::exit(1);
}

template <typename T>
void appendFormatted(std::string& row, const char* format, T value) {
    char text[512];  // "%f" of the largest double needs 317 bytes
    int length = std::snprintf(text, sizeof text, format, value);
    row += ',';
    // snprintf returns the length the full text needs, or a negative value on error; clamping to
    // 0..511 keeps append inside the buffer.
    row.append(text, static_cast<std::size_t>(std::clamp(length, 0, static_cast<int>(sizeof text) - 1)));
}

}  // namespace

std::string csvText(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

void ae(std::string& row, const long long& value) { appendFormatted(row, "%lld", value); }
void ae(std::string& row, const int& value) { appendFormatted(row, "%d", value); }
void ae(std::string& row, const double& value) { appendFormatted(row, "%f", value); }
void ae(std::string& row, const std::string& value) {
    row += ',';
    row += csvText(value);
}

void createFile(std::ofstream& output, const std::string& directory, const std::string& outputName,
                const std::string& prefix) {
    if (outputName.empty()) failOnStdout("output file name is not specified");
    const std::string path = directory + "/" + prefix + outputName + ".csv";
    if (verbose) std::cout << "creating output file \"" << path << "\".." << std::flush;
    // One stream serves job after job, so error flags left from an earlier table are dropped
    // first.
    output.clear();
    output.open(path, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!output.is_open()) failOnStdout("cannot open output file");
    if (verbose) std::cout << " done." << '\n';
}

bool validFile(const std::string& fullPath, std::string& name, LogInput& input) {
    // The whole path is searched, so a directory with .csv in its name has all its entries passed
    // over.
    if (fullPath.find(".csv") != std::string::npos) return true;
    // The second marker is tried only when the first is absent: result_simp_a.txt becomes simp_a.
    if (!eatString(name, "result_") && !eatString(name, "simp_")) return true;
    eatString(name, ".txt");
    if (!input.open(fullPath)) {
        std::cerr << "Cannot read the input path: " << fullPath << '\n';
        std::exit(1);
    }
    return false;
}

void write2file(std::ofstream& output, std::vector<std::string>& rows) {
    // Rows compare as whole byte strings, which makes the table independent of the order readdir
    // gives.
    std::sort(rows.begin(), rows.end());
    for (const std::string& row : rows) output << row << '\n';
}

void openTable(RunContext& run, const char* message, const std::string& prefix, const std::string& outputName,
               const char* header) {
    if (verbose) std::cout << message << '\n';
    createFile(run.output, run.directory, outputName, prefix);
    // The header is on disk before the first log is read.
    run.output << header << '\n' << std::flush;
}

void walkDirectory(const RunContext& run,
                   const std::function<void(const std::string& fullPath, const std::string& name)>& visit) {
    if (verbose) std::cout << "reading directory \"" << run.directory << "\" contents:" << '\n';
    auto fail = [&run] {
        std::cerr << "Cannot read the directory: " << run.directory << '\n';
        std::exit(1);
    };
    std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(run.directory.c_str()), closedir);
    if (!listing) fail();
    const std::string base =
        !run.directory.empty() && run.directory.back() == '/' ? run.directory : run.directory + "/";
    for (;;) {
        // readdir returns null both at the end and on failure; only errno tells them apart, and
        // visit may have changed it since the last call.
        errno = 0;
        const dirent* entry = readdir(listing.get());
        if (entry == nullptr) {
            if (errno != 0) fail();
            break;
        }
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        visit(base + name, name);
    }
}

void closeTable(RunContext& run, const std::string& trailer) {
    write2file(run.output, run.rows);
    if (!trailer.empty()) run.output << trailer << '\n';
    run.output.close();
    // Stream errors stick, so one check after close, which flushes the buffer, covers header, rows
    // and trailer.
    if (run.output.fail()) failOnStdout("cannot write output file");
}

bool readLog(LogInput& input, const TableMode& mode, const LineFilter& lines, std::string& row) {
    // The same callbacks serve every log of the job; resetting first keeps one log's values out of
    // the next row.
    mode.startLog();
    input.forEachLine(lines, mode.parseLine);
    input.close();
    return mode.finishLog(row);
}

void runTableJob(RunContext& run, const std::string& outputName, const TableMode& mode) {
    openTable(run, mode.message, mode.prefix, outputName, mode.header);
    walkDirectory(run, [&](const std::string& fullPath, const std::string& entryName) {
        // validFile cuts the name, so it gets a copy; when it returns false the input is open, and
        // readLog closes it.
        std::string name = entryName;
        if (validFile(fullPath, name, run.input)) return;
        if (verbose) std::cout << " parsing file " << name << ".." << std::flush;
        std::string row = csvText(name);
        if (readLog(run.input, mode, mode.lines, row)) run.rows.push_back(std::move(row));
        if (verbose) std::cout << " done" << '\n';
    });
    closeTable(run, mode.trailer ? mode.trailer() : std::string());
}
