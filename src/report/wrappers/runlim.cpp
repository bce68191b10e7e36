// runlim's "[runlim] label:<TABs>value" lines: limits, status and measurements.
#include "formats.hpp"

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
        runlim.time = number(value);
    else if (label == "real")
        runlim.real = number(value);
    else if (label == "space")
        runlim.space = number(value);
    else if (label == "samples")
        runlim.samples = count(value);
    else if (label == "time limit") {
        // runlim without -t prints its default of 3600 days: no limit was set,
        // and scoring against it would make each unsolved run cost 20 years.
        runlim.limit = number(value);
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

// readLine knows runlim's lines by their opening.
std::span<const std::string_view> runlimKeywords() {
    static constexpr std::string_view keywords[] = {"[runlim] "};
    return keywords;
}
