// treengeling: lingeling's lines (lingelingComment), both times on one line
// ("c 3.02 wall clock time, 2.31 process time") and the memory after its jobs'
// seconds ("c     137 100% scheduled jobs     2.59 seconds, 11 MB").
#include "formats.hpp"
#include "linescan.hpp"

namespace {

bool recogniseTreengeling(std::string_view line, Reading&) {
    return line.starts_with("c Treengeling Cube and Conquer SAT Solver");
}

void parseTreengeling(std::string_view line, Reading& reading) {
    using namespace scan;
    // This call already stores the version, signal, errors and counts it knows in the reading;
    // only a comment it did not use comes back for the two cases below.
    const std::optional<std::string_view> comment = lingelingComment(line, reading);
    if (!comment) return;
    const std::string_view body = *comment;
    if (const std::size_t at = body.find(" wall clock time, "); at != std::string_view::npos) {
        reading.wall = leadingNumber(body.substr(0, at));
        // 18 is the length of " wall clock time, ". For "3.02 wall clock time, 2.31 process time"
        // the wall time is 3.02, and "2.31 process time" is left, which gives 2.31.
        reading.time = numberBefore(body.substr(at + 18), "process time");
    } else if (const std::size_t jobs = body.find(" scheduled jobs "); jobs != std::string_view::npos && body.ends_with(" MB")) {
        // The line holds several numbers, so the one next to the last "MB" is taken: "137 100%
        // scheduled jobs     2.59 seconds, 11 MB" gives 11, not 137 or 2.59.
        reading.memoryMb = numberBefore(body, "MB");
    }
}

constexpr std::string_view banners[] = {"c Treengeling Cube and Conquer SAT Solver"};
constexpr std::string_view keywords[] = {
    "Version ",           "CAUGHT SIGNAL ",    "c s ", "*** ", "conflicts,", "decisions,", "propagations,",
    " wall clock time, ", " scheduled jobs ",
};

}  // namespace

extern const FormatEntry treengelingFormat{
    .name = "treengeling",
    .opening = "c T",
    .recognise = recogniseTreengeling,
    .banners = banners,
    .parse = parseTreengeling,
    .keywords = keywords,
};
