// gimsatul: kissat-like "c label:" resources ("c process-time:", "c
// wall-clock-time:", "c maximum-resident-set-size: 8.79 MB") and search
// counts per solver thread ("c0 conflicts:", "c1 conflicts:"), which add up
// to the run's; its errors are "gimsatul: parse error: ...".
#include "formats.hpp"
#include "linescan.hpp"

namespace {

bool recogniseGimsatul(std::string_view line, Reading&) { return line.starts_with("c GimSATul SAT Solver"); }

void add(std::optional<long long>& total, std::optional<long long> value) {
    if (value) total = total.value_or(0) + *value;
}

// "c3 propagations:   520062   1.16 millions per second": one thread's count.
void threadCount(std::string_view body, Reading& reading) {
    using namespace scan;
    std::optional<std::string_view> value;
    if ((value = paddedValue(body, "conflicts")))
        add(reading.conflicts, count(*value));
    else if ((value = paddedValue(body, "decisions")))
        add(reading.decisions, count(*value));
    else if ((value = paddedValue(body, "propagations")))
        add(reading.propagations, count(*value));
}

void parseGimsatul(std::string_view line, Reading& reading) {
    using namespace scan;
    if (line.size() < 3) return;
    if (line.starts_with("gimsatul: ")) {
        RunEnd& end = reading.end;
        if (line.find("parse error") != std::string_view::npos)
            end.solverError = "parse error";
        else if (end.solverError.empty() && line.find("error") != std::string_view::npos)
            end.solverError = "solver error";
        return;
    }
    if (line[0] != 'c') return;
    std::size_t i = 1;
    while (i < line.size() && linescan::digit(line[i])) ++i;
    if (i >= line.size() || line[i] != ' ' || i + 1 >= line.size()) return;
    const std::string_view body = line.substr(i + 1);
    if (i > 1) return threadCount(body, reading);
    std::optional<std::string_view> value;
    switch (body.front()) {
        case 'V':
            if ((value = after(body, "Version ")) && reading.version.empty()) reading.version = firstWord(*value);
            break;
        case 'p':
            if ((value = after(body, "process-time:"))) reading.time = numberBefore(*value, "seconds");
            break;
        case 'w':
            if ((value = after(body, "wall-clock-time:"))) reading.wall = numberBefore(*value, "seconds");
            break;
        case 'm':
            if ((value = after(body, "maximum-resident-set-size:"))) reading.memoryMb = numberBefore(*value, "MB");
            break;
        default:
            break;
    }
}

constexpr std::string_view banners[] = {"c GimSATul SAT Solver"};
// A thread's counts by their labels alone: blanks may stand before the colon.
constexpr std::string_view keywords[] = {
    "Version ",     "process-time:", "wall-clock-time:", "maximum-resident-set-size:",
    " conflicts",   " decisions",    " propagations",    "gimsatul: ",
};

}  // namespace

extern const FormatEntry gimsatulFormat{
    .name = "gimsatul",
    .opening = "c G",
    .recognise = recogniseGimsatul,
    .banners = banners,
    .parse = parseGimsatul,
    .keywords = keywords,
};
