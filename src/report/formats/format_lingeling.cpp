// lingeling: "c 0.7 seconds, 2.7 MB" (process time) at its end, the search
// counts before their words ("c 113410 conflicts, 49419.8 confs/sec"), and on
// a stop "c CAUGHT SIGNAL 15 SIGTERM" then "c s UNKNOWN". plingeling and
// treengeling share these lines (lingelingComment) and state their times their own way.
#include "formats.hpp"
#include "linescan.hpp"

namespace {

bool recogniseLingeling(std::string_view line, Reading&) { return line.starts_with("c Lingeling SAT Solver"); }

// "c 0.7 seconds, 2.7 MB": the number before "seconds," and the one before "MB".
void secondsAndMegabytes(std::string_view body, std::optional<double>& seconds, Reading& reading) {
    const std::size_t comma = body.find(" seconds, ");
    if (comma == std::string_view::npos || !body.ends_with(" MB")) return;
    seconds = scan::leadingNumber(body.substr(0, comma));
    reading.memoryMb = scan::leadingNumber(body.substr(comma + 10));
}

void parseLingeling(std::string_view line, Reading& reading) {
    const std::optional<std::string_view> body = lingelingComment(line, reading);
    if (body && linescan::digit(body->front())) secondsAndMegabytes(*body, reading.time, reading);
}

constexpr std::string_view banners[] = {"c Lingeling SAT Solver"};
constexpr std::string_view keywords[] = {
    "Version ", "CAUGHT SIGNAL ", "c s ", "*** ", "conflicts,", "decisions,", "propagations,", " seconds, ",
};

// A shared line's body, less "c "; true when it was one.
bool readLingelingLine(std::string_view body, Reading& reading) {
    using namespace scan;
    std::optional<std::string_view> value;
    switch (body.front()) {
        case 'V':
            if ((value = after(body, "Version ")) && reading.version.empty()) reading.version = firstWord(*value);
            return bool(value);
        case 'C':
            if ((value = after(body, "CAUGHT SIGNAL "))) {
                if (const auto signal = count(*value)) reading.end.signal = static_cast<int>(*signal);
            }
            return bool(value);
        case 's':
            // Its answer after a stop stands in a comment: "c s UNKNOWN".
            if ((value = after(body, "s "))) {
                const std::string_view word = trimBlanks(*value);
                if (word == "UNKNOWN") answer(reading, Status::Unknown);
            }
            return bool(value);
        case '*':
            // "*** plingeling error: parse error: ...", "*** parse error in '...' at line 4: ..."
            if (body.starts_with("*** ") && body.find("error") != std::string_view::npos) {
                RunEnd& end = reading.end;
                if (end.solverError.empty() || end.solverError == "solver error")
                    end.solverError = body.find("parse error") != std::string_view::npos ? "parse error" : "solver error";
                return true;
            }
            return false;
        default:
            break;
    }
    const std::string_view counts = trimBlanks(body);  // "prun: 5 decisions, ..." is one worker's
    if (counts.empty() || !linescan::digit(counts.front()) || counts.find(',') == std::string_view::npos) return false;
    const std::optional<long long> conflicts = reading.conflicts, decisions = reading.decisions,
                                   propagations = reading.propagations;
    countsBeforeWords(counts, reading);
    return reading.conflicts != conflicts || reading.decisions != decisions || reading.propagations != propagations;
}

}  // namespace

std::optional<std::string_view> lingelingComment(std::string_view line, Reading& reading) {
    if (line.starts_with("*** ")) {  // an error without "c " in front
        readLingelingLine(line, reading);
        return std::nullopt;
    }
    if (line.size() < 3 || line[0] != 'c' || line[1] != ' ') return std::nullopt;
    const std::string_view body = line.substr(2);
    if (readLingelingLine(body, reading)) return std::nullopt;
    return body;
}

extern const FormatEntry lingelingFormat{
    .name = "lingeling",
    .opening = "c L",
    .recognise = recogniseLingeling,
    .banners = banners,
    .parse = parseLingeling,
    .keywords = keywords,
};
