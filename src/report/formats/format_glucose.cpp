// glucose 4: minisat's statistics with "c " in front, behind a banner that
// names it (and mentions MiniSAT, so it is tested before anything minisat).
#include "formats.hpp"

namespace {

bool recogniseGlucose(std::string_view line, Reading& reading) {
    const auto rest = scan::after(line, "c This is glucose ");
    if (!rest) return false;
    reading.version = scan::firstWord(*rest);
    return true;
}

void parseGlucose(std::string_view line, Reading& reading) {
    if (line.size() > 2 && line[0] == 'c' && line[1] == ' ') parseMinisatStatistics(line.substr(2), reading);
}

// Its statistics are minisat's.
constexpr std::string_view banners[] = {"c This is glucose "};
constexpr std::string_view keywords[] = {
    "CPU time", "Memory used",
};

}  // namespace
extern const FormatEntry glucoseFormat{
    .name = "glucose",
    .opening = "c T",
    .recognise = recogniseGlucose,
    .banners = banners,
    .parse = parseGlucose,
    .keywords = keywords,
    .searchCounts = true,
};
