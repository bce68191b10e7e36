#include "table.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "scan.hpp"
#include "walk.hpp"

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
    row.append(text, static_cast<std::size_t>(std::clamp(length, 0, static_cast<int>(sizeof text) - 1)));
}

}  // namespace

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
    output.clear();
    output.open(path, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!output.is_open()) failOnStdout("cannot open output file");
    if (verbose) std::cout << " done." << '\n';
}

bool validFile(const std::string& fullPath, std::string& name, LogFile& input, const Settle& settle) {
    if (fullPath.find(".csv") != std::string::npos) return true;
    if (!eatString(name, "result_") && !eatString(name, "simp_")) return true;
    eatString(name, ".txt");
    const auto drain = [&settle] {
        if (settle) settle(false);
    };
    if (input.open(fullPath, drain)) return false;
    if (settle) settle(true);
    stopAtUnreadable(fullPath);
}

void stopAtUnreadable(const std::string& fullPath) {
    std::cerr << "Cannot read the input path: " << fullPath << '\n';
    std::exit(1);
}

void write2file(std::ofstream& output, std::vector<std::string>& rows) {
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
                   const std::function<void(const std::string& fullPath, const std::string& name)>& visit,
                   const Settle& settle) {
    if (verbose) std::cout << "reading directory \"" << run.directory << "\" contents:" << '\n';
    if (walkEntries(run.directory, visit)) return;
    if (settle) settle(true);
    std::cerr << "Cannot read the directory: " << run.directory << '\n';
    std::exit(1);
}

void closeTable(RunContext& run, const std::string& trailer) {
    write2file(run.output, run.rows);
    if (!trailer.empty()) run.output << trailer << '\n';
    run.output.close();
    if (run.output.fail()) failOnStdout("cannot write output file");
}
