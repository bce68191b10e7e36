// quorvex-report's helpers, on the shared way of starting a child.
#include "run_report.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>

#include "campaign.hpp"
#include "logreader.hpp"
#include "output.hpp"
#include "report.hpp"
#include "rules.hpp"

// Starts the report program through the shared child-process code in three ways: to its end, until
// a condition holds and a signal is sent, or with standard error on a pseudo-terminal. The rest
// turns logs and tables into text or rows that a test can compare: judgedRun reads one log into a
// Run and runCells flattens it into a comma-separated row. runsRows and withoutColumns each split
// CSV text for themselves, and only withoutColumns heeds quotes. The readers at the end apply that
// column filter to a file with a fixed set of names.
RunResult runReport(const std::vector<std::string>& arguments, const RunOptions& options) {
    return runChild(REPORT_BIN, arguments, options);
}

RunResult runReportStopped(const std::vector<std::string>& arguments, const std::function<bool(int pid)>& ready,
                           int signal, bool& sent) {
    ChildProcess child(REPORT_BIN, arguments);
    // Cleared before the loop, so that a child ending before ready holds leaves it false.
    sent = false;
    while (child.running()) {
        if (ready(child.pid())) {
            kill(child.pid(), signal);
            sent = true;
            break;
        }
        usleep(1000);
    }
    return child.wait();
}

RunResult runReportOnTerminal(const std::vector<std::string>& arguments) {
    // O_NOCTTY keeps this terminal from becoming the test process's own controlling terminal.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) throw std::runtime_error("no pseudo-terminal");
    RunOptions options;
    // ptsname returns a static buffer that a later call may overwrite; the assignment copies the
    // name at once.
    options.errorTo = ptsname(master);
    ChildProcess child(REPORT_BIN, arguments, options);
    std::string shown;
    char buffer[4096];
    // The terminal is drained before wait is called: it holds only a limited amount, so a child
    // writing more would block while the test waited for it.
    for (;;) {
        // EIO once the child and its terminal are gone.
        const ssize_t got = read(master, buffer, sizeof buffer);
        if (got <= 0) break;
        shown.append(buffer, static_cast<std::size_t>(got));
    }
    close(master);
    RunResult result = child.wait();
    // The terminal's text takes the place of whatever the child wrote to standard output.
    result.out = shown;
    result.err.clear();
    return result;
}

namespace {

// An absent value still adds its comma, so later cells keep their positions: no conflicts and 7
// decisions give ",,7".
void cell(std::string& row, const std::optional<double>& value) {
    row += ',';
    if (value) row += formatNumber(*value);
}
void cell(std::string& row, const std::optional<long long>& value) {
    row += ',';
    if (value) row += std::to_string(*value);
}

}  // namespace

Run judgedRun(const std::string& path, std::size_t blockSize) {
    LogReader reader(blockSize);
    LogFile file;
    if (!file.open(path)) throw std::runtime_error("cannot open " + path);
    Run run;
    readRun(reader, file, run);
    judgeRun(run, std::nullopt);
    return run;
}

std::string runCells(const Run& run) {
    std::string row = run.solver;
    row += ',';
    row += statusName(run.status);
    cell(row, run.time);
    cell(row, run.wall);
    cell(row, run.memoryMb);
    cell(row, run.conflicts);
    cell(row, run.decisions);
    cell(row, run.propagations);
    cell(row, run.printedLimit);
    row += ',';
    row += run.reason;
    return row;
}

std::vector<std::map<std::string, std::string>> runsRows(const std::string& path) {
    std::istringstream text(readFile(path));
    std::string line;
    std::vector<std::string> names;
    std::vector<std::map<std::string, std::string>> rows;
    // Begins with one empty cell and opens another at each comma: "a,,b" gives three cells, and an
    // empty line gives one.
    const auto cells = [](const std::string& row) {
        std::vector<std::string> out(1);
        for (char c : row)
            if (c == ',')
                out.emplace_back();
            else
                out.back() += c;
        return out;
    };
    while (std::getline(text, line)) {
        if (names.empty()) {
            names = cells(line);
            continue;
        }
        const std::vector<std::string> values = cells(line);
        std::map<std::string, std::string> row;
        // Stops at the shorter of the two: a short row lacks its last names altogether, and values
        // beyond the header are dropped.
        for (std::size_t i = 0; i < names.size() && i < values.size(); ++i) row[names[i]] = values[i];
        rows.push_back(std::move(row));
    }
    return rows;
}

// One pass in which the header settles by position which columns go: dropping "a" from "a,b\n1,2"
// gives "b\n2".
std::string withoutColumns(const std::string& runsCsv, const std::set<std::string>& names) {
    // Records as spans of cells, a cell's span running to the comma or line break after it.
    std::string out;
    std::size_t column = 0, cellStart = 0;
    std::vector<bool> dropped;
    bool quoted = false, header = true, first = true;
    // Goes one step past the end, where a supplied line break closes a last record that has none
    // of its own.
    for (std::size_t at = 0; at <= runsCsv.size(); ++at) {
        const char c = at < runsCsv.size() ? runsCsv[at] : '\n';
        // A doubled quote inside a quoted cell flips this twice, so the commas after it still
        // belong to the cell.
        if (c == '"') quoted = !quoted;
        if (quoted || (c != ',' && c != '\n')) continue;
        const std::string cellText = runsCsv.substr(cellStart, at - cellStart);
        if (header) dropped.push_back(names.count(cellText) > 0);
        if (column >= dropped.size() || !dropped[column]) {
            // A flag rather than the column number decides on the comma, since the columns before
            // this one may all have been dropped.
            if (!first) out += ',';
            out += cellText;
            first = false;
        }
        cellStart = at + 1;
        ++column;
        if (c == '\n') {
            if (at < runsCsv.size()) out += '\n';
            column = 0;
            header = false;
            first = true;
        }
    }
    return out;
}

std::string withoutRuleColumn(const std::string& runsCsv) { return withoutColumns(runsCsv, {"rule"}); }

// The columns added to runs.csv after the tests' expected tables were written;
// each has tests of its own.
const std::set<std::string> addedRunsColumns = {"rule", "signal", "exit_status", "wrapper_verdict", "limit_s", "ended",
                                               "proof", "replicate"};

// For a missing file, readFile's marker passes through as header text, so the comparison still
// shows it.
std::string readRunsCsv(const std::string& path) { return withoutColumns(readFile(path), addedRunsColumns); }

// The same for summary.csv and ranking.csv (families.csv and the rest have none).
const std::set<std::string> addedSummaryColumns = {"certified"};

std::string withoutAddedSummaryColumns(const std::string& table) { return withoutColumns(table, addedSummaryColumns); }
std::string readSummaryCsv(const std::string& path) { return withoutAddedSummaryColumns(readFile(path)); }
std::string readRankingCsv(const std::string& path) { return withoutAddedSummaryColumns(readFile(path)); }
std::string readInstancesCsv(const std::string& path) { return withoutColumns(readFile(path), {"certified"}); }
