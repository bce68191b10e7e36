// GNU time (/usr/bin/time): its default two lines, its -v report, and the
// "Command exited with non-zero status N" line before either, written once
// the command has ended (so they end the log when they share it).
#include <algorithm>

#include "formats.hpp"
#include "linescan.hpp"
#include "wrappers.hpp"

namespace {

using namespace scan;
using linescan::digit;

// Each line it learns from holds one. Chosen by how little they slow the
// prefilter down on a large campaign of real logs: "elapsed ", "Exit status: "
// or "status " cost a tenth more time in the literal search than these.
constexpr std::string_view keywords[] = {
    "exited with non-zero", "Command terminated by", "(seconds): ", "(h:mm:ss or m:ss): ", "(kbytes): ",
    "maxresident)k", "being timed",
};

// The -v report's other lines, each after a tab: they change nothing, but are its own.
constexpr std::string_view verboseLabels[] = {
    "Percent of CPU this job got: ", "Average shared text size (kbytes): ",
    "Average unshared data size (kbytes): ", "Average stack size (kbytes): ", "Average total size (kbytes): ",
    "Average resident set size (kbytes): ", "Major (requiring I/O) page faults: ",
    "Minor (reclaiming a frame) page faults: ", "Voluntary context switches: ", "Involuntary context switches: ",
    "Swaps: ", "File system inputs: ", "File system outputs: ", "Socket messages sent: ",
    "Socket messages received: ", "Signals delivered: ", "Page size (bytes): ", "Exit status: ",
};

// The decimals a time was printed with ("1.41": 2).
int decimalsOf(std::string_view text) {
    const std::size_t point = text.find('.');
    return point == std::string_view::npos ? 0 : static_cast<int>(text.size() - point - 1);
}

std::optional<int> statusIn(std::string_view text) {
    const auto value = count(text);
    if (!value || *value < 0 || *value > 255 || text.find_first_not_of("0123456789 ") != std::string_view::npos)
        return std::nullopt;
    return static_cast<int>(*value);
}

// A time of the report, its decimals kept for the sum of user and system;
// false (and nothing kept) for what is no duration.
bool timeValue(std::string_view text, std::optional<double>& into, TimeReport& report) {
    text = trimBlanks(text);
    const auto seconds = runnerSeconds(text);
    if (!seconds) return false;
    into = seconds;
    report.decimals = std::max(report.decimals, decimalsOf(text));
    return true;
}

// "\tLabel: value" of the -v report; a label with a value it never prints is not its line.
bool verboseLine(std::string_view line, TimeReport& report) {
    line.remove_prefix(1);
    if (const auto value = after(line, "User time (seconds): ")) return timeValue(*value, report.user, report);
    if (const auto value = after(line, "System time (seconds): ")) return timeValue(*value, report.system, report);
    if (const auto value = after(line, "Elapsed (wall clock) time (h:mm:ss or m:ss): ")) {
        const auto seconds = runnerSeconds(trimBlanks(*value));
        if (seconds) report.elapsed = seconds;
        return seconds.has_value();
    }
    if (const auto value = after(line, "Maximum resident set size (kbytes): ")) {
        const std::string_view kb = trimBlanks(*value);
        if (kb.empty() || kb.find_first_not_of("0123456789") != std::string_view::npos) return false;
        report.memoryKb = leadingNumber(kb);
        return true;
    }
    if (const auto value = after(line, "Command being timed: ")) {
        std::string_view command = trimBlanks(*value);
        if (command.size() >= 2 && command.front() == '"' && command.back() == '"')
            command = command.substr(1, command.size() - 2);
        report.program = timedProgram(command);
        return true;
    }
    // "Exit status: N" repeats the "Command exited with non-zero status N" before the report.
    for (const std::string_view label : verboseLabels)
        if (line.starts_with(label)) return true;
    return false;
}

// "0.20user 0.00system 0:00.52elapsed 39%CPU (0avgtext+0avgdata 5012maxresident)k",
// then "0inputs+8outputs (0major+299minor)pagefaults 0swaps".
bool defaultLines(std::string_view line, TimeReport& report) {
    if (line.ends_with("swaps") && line.find("inputs+") != std::string_view::npos &&
        line.find(")pagefaults ") != std::string_view::npos)
        return true;
    if (!line.ends_with("maxresident)k")) return false;
    const std::size_t user = line.find("user ");
    const std::size_t system = line.find("system ");
    const std::size_t elapsed = line.find("elapsed ");
    const std::size_t data = line.find("avgdata ");
    if (user == std::string_view::npos || system == std::string_view::npos || elapsed == std::string_view::npos ||
        data == std::string_view::npos || !(user < system && system < elapsed && elapsed < data))
        return false;
    TimeReport read;
    read.elapsed = runnerSeconds(line.substr(system + 7, elapsed - system - 7));
    if (!timeValue(line.substr(0, user), read.user, read) ||
        !timeValue(line.substr(user + 5, system - user - 5), read.system, read) || !read.elapsed)
        return false;
    const std::string_view kb = line.substr(data + 8, line.size() - data - 8 - 13);
    if (kb.find_first_not_of("0123456789") == std::string_view::npos) read.memoryKb = leadingNumber(kb);
    read.exitStatus = report.exitStatus;  // its line came before
    read.signal = report.signal;
    report = read;
    return true;
}

Took gnuTimeLine(std::string_view& line, Reading& reading) {
    TimeReport& report = reading.gnuTime;
    const char first = line.front();
    if (first == 'C') {
        if (const auto value = after(line, "Command exited with non-zero status ")) {
            if (const auto status = statusIn(*value)) {
                report.exitStatus = status;
                return Took::Line;
            }
        } else if (const auto value = after(line, "Command terminated by signal ")) {
            if (const auto signal = statusIn(*value)) {
                report.signal = signal;
                return Took::Line;
            }
        }
        return Took::No;
    }
    if (first == '\t') return verboseLine(line, report) ? Took::Line : Took::No;
    if (digit(first)) return defaultLines(line, report) ? Took::Line : Took::No;
    return Took::No;
}

void endGnuTimeRun(const Reading& reading, Run& run) { endTimedRun(reading.gnuTime, run); }

std::string_view gnuTimeProgram(const Reading& reading) { return reading.gnuTime.program; }

}  // namespace

extern const WrapperEntry gnuTimeWrapper{
    .name = "GNU time",
    .line = gnuTimeLine,
    .keywords = keywords,
    .sideFiles = {},
    .sideLine = nullptr,
    .program = gnuTimeProgram,
    .finish = endGnuTimeRun,
};
