// plingeling: lingeling's lines (lingelingComment), its process time on a
// line of its own ("c 2.6 process time, 24% utilization") and the wall time
// with the memory at its end ("c 2.8 seconds, 19.6 MB").
#include "formats.hpp"
#include "linescan.hpp"

namespace {

bool recognisePlingeling(std::string_view line, Reading&) {
    return line.starts_with("c Plingeling Parallel SAT Solver");
}

void parsePlingeling(std::string_view line, Reading& reading) {
    using namespace scan;
    const std::optional<std::string_view> comment = lingelingComment(line, reading);
    if (!comment || !linescan::digit(comment->front())) return;
    const std::string_view body = *comment;
    if (const std::size_t at = body.find(" process time"); at != std::string_view::npos) {
        reading.time = leadingNumber(body.substr(0, at));
    } else if (const std::size_t comma = body.find(" seconds, "); comma != std::string_view::npos && body.ends_with(" MB")) {
        reading.wall = leadingNumber(body.substr(0, comma));
        reading.memoryMb = leadingNumber(body.substr(comma + 10));
    }
}

constexpr std::string_view banners[] = {"c Plingeling Parallel SAT Solver"};
constexpr std::string_view keywords[] = {
    "Version ",   "CAUGHT SIGNAL ", "c s ", "*** ", "conflicts,", "decisions,", "propagations,",
    " seconds, ", " process time",
};

}  // namespace

extern const FormatEntry plingelingFormat{
    .name = "plingeling",
    .opening = "c P",
    .recognise = recognisePlingeling,
    .banners = banners,
    .parse = parsePlingeling,
    .keywords = keywords,
};
