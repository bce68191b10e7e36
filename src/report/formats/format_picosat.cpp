// picosat 965: "c <number> <label>" statistics after a banner that only -v
// prints; plain picosat shows nothing but its answer and cannot be recognised.
#include "formats.hpp"

namespace {

bool recognisePicosat(std::string_view line, Reading& reading) {
    const auto rest = scan::after(line, "c PicoSAT SAT Solver");
    if (!rest) return false;
    if (const auto version = scan::after(scan::trimBlanks(*rest), "Version "))
        reading.version = scan::firstWord(*version);
    return true;
}

void parsePicosat(std::string_view line, Reading& reading) {
    using namespace scan;
    if (line.size() < 4 || line[1] != ' ' || line[2] < '0' || line[2] > '9') return;
    const std::string_view body = line.substr(2);
    const std::size_t space = body.find(' ');
    if (space == std::string_view::npos) return;
    const std::string_view value = body.substr(0, space);
    // The whole label, as "c 0.0 seconds in library" and others end alike.
    const std::string_view label = trimBlanks(body.substr(space + 1));
    if (label == "conflicts")
        reading.conflicts = count(value);
    else if (label == "decisions")
        reading.decisions = count(value);
    else if (label == "propagations")
        reading.propagations = count(value);
    else if (label == "seconds total run time")
        reading.time = leadingNumber(value);
    else if (label == "MB maximally allocated")
        reading.memoryMb = leadingNumber(value);
}

constexpr std::string_view banners[] = {"c PicoSAT SAT Solver"};
constexpr std::string_view keywords[] = {
    "conflicts", "decisions", "propagations", "seconds total run time", "MB maximally allocated",
};

}  // namespace
extern const FormatEntry picosatFormat{
    .name = "picosat",
    .opening = "c P",
    .recognise = recognisePicosat,
    .banners = banners,
    .parse = parsePicosat,
    .keywords = keywords,
};
