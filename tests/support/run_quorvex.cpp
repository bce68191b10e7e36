// quorvex's end-to-end helpers, on the shared way of starting a child.
#include "run_quorvex.hpp"

#include <gtest/gtest.h>

#include <algorithm>

// Ties the shared child runner to the quorvex binary and turns one list of cases into both sides
// of a test. writeLogs puts the input logs into a folder, and expectedTable builds the text the
// run should give from the same cases.
RunResult runQuorvex(const std::vector<std::string>& arguments, const RunOptions& options) {
    return runChild(QUORVEX_BIN, arguments, options);
}

QuorvexProcess::QuorvexProcess(const std::vector<std::string>& arguments, const RunOptions& options)
    : ChildProcess(QUORVEX_BIN, arguments, options) {}

std::string fixture(const std::string& relativePath) {
    return readFile(std::string(FIXTURES_DIR) + "/" + relativePath);
}

void copyFixtureDir(const std::string& relativePath, const std::string& dir) {
    const std::string from = std::string(FIXTURES_DIR) + "/" + relativePath;
    copyFiles(from, listDirectory(from), dir);
}

void expectQuietSuccess(const RunResult& result) {
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
}

void writeLogs(const TempDir& dir, const std::vector<LogCase>& cases) {
    for (const LogCase& c : cases) writeFile(dir / (std::string("result_") + c.name + ".txt"), c.log);
}

std::string expectedTable(const std::string& header, const std::vector<LogCase>& cases, const std::string& trailer) {
    std::vector<std::string> rows;
    for (const LogCase& c : cases)
        if (!c.row.empty()) rows.push_back(c.name + c.row);
    // Whole rows are compared, not names alone: with names a and a1, the first character of a's
    // row is compared with '1'. The cases can therefore be listed in any order.
    std::sort(rows.begin(), rows.end());
    std::string table = header;
    for (const std::string& row : rows) table += row + "\n";
    return table + trailer;
}
