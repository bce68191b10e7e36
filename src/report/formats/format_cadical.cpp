// CaDiCaL: "c label:" statistics and resources after a banner that names it.
// kissat's lines look alike; the banner alone tells the two apart.
#include "formats.hpp"

namespace {

bool recogniseCadical(std::string_view line, Reading&) { return line.starts_with("c CaDiCaL "); }

void parseCadical(std::string_view line, Reading& reading) {
    using namespace scan;
    const std::optional<std::string_view> statistics = statisticsBody(line, reading);
    if (!statistics) return;
    const std::string_view body = *statistics;  // indented ("c   backtracked:") lines are sub-counts
    std::optional<std::string_view> value;
    switch (body.front()) {
        case 'V':
            if ((value = after(body, "Version ")) && reading.version.empty()) reading.version = firstWord(*value);
            break;
        case 't':
            if ((value = after(body, "total process time since initialization:")))
                reading.time = leadingNumber(*value);
            else if ((value = after(body, "total real time since initialization:")))
                reading.wall = leadingNumber(*value);
            break;
        case 'm':
            if ((value = after(body, "maximum resident set size of process:"))) reading.memoryMb = leadingNumber(*value);
            break;
        case 's':
            // "setting time limit to 5 seconds real time (due to '-t 5')"
            if ((value = after(body, "setting time limit to "))) statedLimit(reading, leadingNumber(*value));
            break;
        default:
            break;
    }
}

constexpr std::string_view banners[] = {"c CaDiCaL "};
constexpr std::string_view keywords[] = {
    "Version ", "total process time since initialization:",
    "total real time since initialization:", "maximum resident set size of process:", "setting time limit to ",
};

}  // namespace
extern const FormatEntry cadicalFormat{
    .name = "cadical",
    .opening = "c C",
    .recognise = recogniseCadical,
    .banners = banners,
    .parse = parseCadical,
    .keywords = keywords,
    .searchCounts = true,
};
