// runsolver's lines: its var file and watcher report, beside the log or
// inside it, and the program it ran.
#include <array>

#include "formats.hpp"
#include "linescan.hpp"
#include "wrappers.hpp"

namespace {

using namespace scan;

// runsolver's options that take no value; every other option takes the next word.
bool runsolverFlag(std::string_view word) {
    for (const std::string_view flag : {"--timestamp", "--add-eof", "--use-pty", "--cleanup-ipc-queues", "--no-core-dump"})
        if (word == flag) return true;
    return word.starts_with("--") && word.find('=') != std::string_view::npos;
}

// The program runsolver ran, from its "command line: runsolver OPTIONS PROGRAM ARGS".
std::string runsolverProgram(std::string_view command) {
    bool skipValue = false, first = true;
    while (!command.empty()) {
        command = trimBlanks(command);
        const std::string_view word = firstWord(command);
        if (word.empty()) break;
        command.remove_prefix(word.size());
        if (first) {
            first = false;  // runsolver itself
            continue;
        }
        if (skipValue) {
            skipValue = false;
            continue;
        }
        if (word.front() == '-') {
            skipValue = !runsolverFlag(word);
            continue;
        }
        return std::string(word);
    }
    return "";
}

// MB as the solvers and runlim print them: 2^20 bytes.
constexpr double kibPerMb = 1024.0;

}  // namespace


bool parseRunsolverReport(std::string_view line, WrapperState& wrapper) {
    if (line.starts_with("runsolver ")) {
        wrapper.name = "runsolver";
        wrapper.started = true;
        // "runsolver used ... (ignored in all statistics)" closes its report.
        if (line.starts_with("runsolver used ")) wrapper.ended = true;
        return true;
    }
    if (const auto command = after(line, "command line: ")) {
        if (command->starts_with("runsolver")) wrapper.program = runsolverProgram(*command);
        wrapper.started = true;
        return true;
    }
    if (line == "The end") {
        wrapper.ended = true;
        return true;
    }
    if (line.starts_with("Enforcing ")) {
        // "Enforcing CPUTime limit (soft limit, will send SIGTERM then SIGKILL): 3 seconds"
        if (line.starts_with("Enforcing CPUTime limit (soft") || line.starts_with("Enforcing wall clock limit (soft"))
            if (const auto seconds = numberBefore(line, "seconds"); seconds && (!wrapper.limit || *seconds > *wrapper.limit))
                wrapper.limit = seconds;
        return true;
    }
    if (line.starts_with("Maximum ")) {
        if (line.find("exceeded") != std::string_view::npos) {
            const bool memory = line.find("VSize") != std::string_view::npos || line.find("memory") != std::string_view::npos;
            if (!wrapper.cause) wrapper.cause = memory ? Status::Memout : Status::Timeout;  // the first limit it enforced
        }
        return true;
    }
    if (const auto signal = after(line, "Child ended because it received signal ")) {
        if (const auto number = count(*signal)) wrapper.signal = static_cast<int>(*number);
        return true;
    }
    // The var file's values win over these, so these only fill what is missing.
    if (const auto value = after(line, "CPU time (s): ")) {
        if (!wrapper.time) wrapper.time = leadingNumber(*value);
        wrapper.ended = true;  // its summary, written once the solver has ended
        return true;
    }
    if (const auto value = after(line, "Wall clock time (s): ")) {
        if (!wrapper.real) wrapper.real = leadingNumber(*value);
        return true;
    }
    if (const auto value = after(line, "Max. memory (cumulated for all children) (KiB): ")) {
        if (!wrapper.memoryMb)
            if (const auto kib = leadingNumber(*value)) wrapper.memoryMb = *kib / kibPerMb;
        return true;
    }
    // The rest of its report: headers, samples, debugging and rusage lines.
    static constexpr std::array<std::string_view, 28> reportLines = {
        "This program is distributed", "but WITHOUT ANY WARRANTY", "MERCHANTABILITY", "GNU General Public License",
        "running on ", "Linux ", "solver pid=", "Current StackSize", "[startup+", "/proc/", "[pid=",
        "Current children", "Sending SIG", "Sleeping ", "# ", "Solver just ended", "??? ", "Dumping a history",
        "Child ", "For debugging", "CPU user time", "CPU system time", "CPU usage", "Max. ", "Raw getrusage",
        "runsolver used", "The end", "  "};
    for (const std::string_view start : reportLines)
        if (line.starts_with(start)) return true;
    // getrusage's "user time used= 3.0", "page reclaims= 379".
    const std::size_t equals = line.find("= ");
    return equals != std::string_view::npos && line.find_first_of(":\t") == std::string_view::npos &&
           line.find_first_not_of("abcdefghijklmnopqrstuvwxyz ") == equals;
}

void parseRunsolverVar(std::string_view line, WrapperState& wrapper) {
    wrapper.name = "runsolver";
    wrapper.ended = true;  // written when the run is over
    if (line.empty() || line.front() == '#') return;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return;
    const std::string_view key = line.substr(0, equals);
    const std::string_view value = trimBlanks(line.substr(equals + 1));
    if (key == "TIMEOUT")
        wrapper.timeout = value == "true";
    else if (key == "MEMOUT")
        wrapper.memout = value == "true";
    else if (key == "CPUTIME")
        wrapper.time = leadingNumber(value);
    else if (key == "WCTIME")
        wrapper.real = leadingNumber(value);
    else if (key == "MAXRSS") {
        if (const auto kib = leadingNumber(value)) wrapper.memoryMb = *kib / kibPerMb;
    }
    // EXITSTATUS is the raw wait status (2560 for exit code 10); the watcher's lines decode it.
}

namespace {

// The lines of its report that change what is known of the run; the others it takes change nothing.
constexpr std::string_view keywords[] = {
    "runsolver ", "command line: ", "The end", "Enforcing ", "Maximum ", "received signal ",
    "CPU time (s): ", "Wall clock time (s): ", "Max. memory (cumulated for all children) (KiB): ",
};

constexpr SideSuffix sideFiles[] = {
    {".var.txt", SideFile::RunsolverVar},
    {".var", SideFile::RunsolverVar},
    {".watcher.txt", SideFile::RunsolverWatcher},
    {".watcher", SideFile::RunsolverWatcher},
};

// runsolver --timestamp's "CPU/WALL<TAB>" before each of the solver's lines.
std::optional<std::string_view> afterTimestamp(std::string_view line) {
    using linescan::digit;
    std::size_t i = 0;
    for (int part = 0; part < 2; ++part) {
        const std::size_t digits = i;
        while (i < line.size() && digit(line[i])) ++i;
        if (i == digits || i >= line.size() || line[i] != '.') return std::nullopt;
        ++i;
        while (i < line.size() && digit(line[i])) ++i;
        if (i >= line.size() || line[i] != (part == 0 ? '/' : '\t')) return std::nullopt;
        ++i;
    }
    return line.substr(i);
}

Took runsolverLine(std::string_view& line, Reading& reading) {
    WrapperState& wrapper = reading.wrapper;
    if (linescan::digit(line.front())) {
        const auto solverLine = afterTimestamp(line);
        if (!solverLine) return Took::No;
        line = *solverLine;
        return line.empty() ? Took::Line : Took::Prefix;
    }
    if (wrapper.inLog) return parseRunsolverReport(line, wrapper) ? Took::Line : Took::No;
    if (!line.starts_with("runsolver version ")) return Took::No;
    wrapper.inLog = true;
    parseRunsolverReport(line, wrapper);
    return Took::Line;
}

void runsolverSideLine(std::string_view line, SideFile kind, Reading& reading) {
    if (kind == SideFile::RunsolverVar) {
        parseRunsolverVar(line, reading.wrapper);
    } else {
        reading.wrapper.name = "runsolver";
        parseRunsolverReport(line, reading.wrapper);
    }
}

std::string_view runsolverProgram(const Reading& reading) { return reading.wrapper.program; }

void endRunsolverRun(const Reading& reading, Run& run) {
    if (reading.wrapper.name == "runsolver") endWrappedRun(reading.wrapper, run);
}

}  // namespace

// runexec's values share runsolver's state, and end a run the same way.
void endWrappedRun(const WrapperState& wrapper, Run& run) {
    RunEnd& end = run.end;
    std::optional<Status> limit = wrapper.status;
    // Both flags: the limit its report names (a sample of a reused pid can raise the other), else time.
    if (wrapper.timeout && wrapper.memout)
        limit = wrapper.cause.value_or(Status::Timeout);
    else if (wrapper.timeout)
        limit = Status::Timeout;
    else if (wrapper.memout)
        limit = Status::Memout;
    else if (!limit && wrapper.cause && wrapper.signal)
        limit = wrapper.cause;  // no var file: its report's limit, when that ended the solver
    if (limit) {
        end.wrapperLimit = limit;
        end.wrapper = wrapper.name;
    } else if (!wrapper.failure.empty()) {
        end.wrapperFailure = wrapper.name;
        end.wrapperFailure += ": ";
        end.wrapperFailure += wrapper.failure;
    } else if (wrapper.signal)
        end.signal = *wrapper.signal;
    if (wrapper.started && !wrapper.ended) end.unfinished = true;
    if (wrapper.time) run.time = wrapper.time;
    if (wrapper.real) run.wall = wrapper.real;
    if (wrapper.memoryMb) run.memoryMb = wrapper.memoryMb;
    if (wrapper.limit && (!run.printedLimit || *wrapper.limit > *run.printedLimit)) run.printedLimit = wrapper.limit;
}

extern const WrapperEntry runsolverWrapper{
    .name = "runsolver",
    .line = runsolverLine,
    .keywords = keywords,
    .sideFiles = sideFiles,
    .sideLine = runsolverSideLine,
    .program = runsolverProgram,
    .finish = endRunsolverRun,
};
