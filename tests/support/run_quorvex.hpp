// Runs the real quorvex binary on fixture folders made in a temporary folder,
// and the case tables its end-to-end tests are written as.
#pragma once

#include <string>
#include <vector>

#include "child.hpp"
#include "support.hpp"

// Runs quorvex with the given arguments (the program name is added).
RunResult runQuorvex(const std::vector<std::string>& arguments, const RunOptions& options = {});

// A run of quorvex going on beside the test, for acting on it part-way.
class QuorvexProcess : public ChildProcess {
public:
    explicit QuorvexProcess(const std::vector<std::string>& arguments, const RunOptions& options = {});
};

// The fixture file of the source tree, read whole.
std::string fixture(const std::string& relativePath);
// Copies a fixture folder's files into dir.
void copyFixtureDir(const std::string& relativePath, const std::string& dir);

// The escape byte, for colour codes in fixture lines.
inline const std::string ESC = "\x1b";
inline const std::string COLOUR = "\x1b[38;5;106m";
inline const std::string RESET = "\x1b[0m";

// Status 0 and nothing on standard output or standard error.
void expectQuietSuccess(const RunResult& result);

// One log of a case table: written as result_<name>.txt; its expected row is
// the name followed by row, and an empty row means the mode drops the log.
struct LogCase {
    const char* name;
    std::string log;
    std::string row;
};

void writeLogs(const TempDir& dir, const std::vector<LogCase>& cases);
// The whole table file the cases should give: header, sorted rows, trailer.
std::string expectedTable(const std::string& header, const std::vector<LogCase>& cases,
                          const std::string& trailer = "");
