// runlim's "[runlim] label:<TABs>value" lines: limits, status and measurements.
#include "formats.hpp"
#include "wrappers.hpp"

namespace {
constexpr double runlimDefaultLimit = 311040000;  // 3600 days, in seconds
}

void parseRunlim(std::string_view line, RunlimState& runlim) {
    using namespace scan;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return;
    // The whole label: "time limit" and "time" start alike.
    const std::string_view label = line.substr(0, colon);
    const std::string_view value = trimBlanks(line.substr(colon + 1));
    runlim.started = true;
    // Its closing lines, written when the run is over; the opening ones come before the solver's.
    for (const std::string_view closing : {"status", "end", "result", "children", "real", "time", "space", "samples"})
        if (label == closing) runlim.ended = true;
    if (label == "time")
        runlim.time = leadingNumber(value);
    else if (label == "real")
        runlim.real = leadingNumber(value);
    else if (label == "space")
        runlim.space = leadingNumber(value);
    else if (label == "samples")
        runlim.samples = count(value);
    else if (label == "time limit") {
        // runlim without -t prints its default of 3600 days: no limit was set,
        // and scoring against it would make each unsolved run cost 20 years.
        runlim.limit = leadingNumber(value);
        if (runlim.limit && *runlim.limit >= runlimDefaultLimit) runlim.limit.reset();
    }
    else if (label == "status") {
        if (value == "out of time")
            runlim.status = Status::Timeout;
        else if (value == "out of memory")
            runlim.status = Status::Memout;
        else if (value != "ok") {
            runlim.failure = std::string(value);
            if (const auto inner = after(value, "signal(")) {
                if (const auto signal = count(*inner)) runlim.signal = static_cast<int>(*signal);
            }
        }
    } else if (label == "argv[0]")
        runlim.program = std::string(value);
}

namespace {

// readLine knows runlim's lines by their opening.
constexpr std::string_view keywords[] = {"[runlim] "};

Took runlimLine(std::string_view& line, Reading& reading) {
    if (line.front() != '[' || !line.starts_with("[runlim] ")) return Took::No;
    parseRunlim(line.substr(9), reading.runlim);
    return Took::Line;
}

std::string_view runlimProgram(const Reading& reading) { return reading.runlim.program; }

// runlim's verdict and measures, over the solver's own.
void endRunlimRun(const Reading& reading, Run& run) {
    const RunlimState& runlim = reading.runlim;
    if (runlim.status) run.end.wrapperLimit = runlim.status;
    if (runlim.started && !runlim.ended) run.end.unfinished = true;
    // runlim's other statuses: "signal(N)", "segmentation fault", "bus error", "execvp failed".
    if (!runlim.failure.empty()) {
        if (runlim.signal)
            run.end.signal = runlim.signal;
        else if (runlim.failure.starts_with("exec"))
            run.end.notStarted = true;
        else if (runlim.failure == "segmentation fault" || runlim.failure == "bus error")
            run.end.crash = "runlim: " + runlim.failure;
        else
            run.end.wrapperFailure = "runlim: " + runlim.failure;
    }
    // runlim samples CPU time and memory; a run shorter than its sampling step
    // has no sample, and its "0.00 seconds" is then what it printed, not a
    // measure: the solver's own time is better where it states one.
    const bool sampled = !(runlim.samples && *runlim.samples == 0);
    if (runlim.time && (sampled || !reading.time)) run.time = runlim.time;
    if (runlim.real) run.wall = runlim.real;
    if (runlim.space && sampled) run.memoryMb = runlim.space;
    if (runlim.limit && (!run.printedLimit || *runlim.limit > *run.printedLimit)) run.printedLimit = runlim.limit;
}

}  // namespace

extern const WrapperEntry runlimWrapper{
    .name = "runlim",
    .line = runlimLine,
    .keywords = keywords,
    .sideFiles = {},
    .sideLine = nullptr,
    .program = runlimProgram,
    .finish = endRunlimRun,
};
