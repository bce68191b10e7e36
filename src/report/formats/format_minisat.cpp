// minisat 2.2: no banner and no version; its first stdout line and its
// unprefixed statistics block give it away.
#include "formats.hpp"

namespace {

bool recogniseMinisat(std::string_view line, Reading&) {
    // glucose prints the same table with "c " in front, so a bare ruler is minisat's.
    return line.starts_with("WARNING: for repeatability") ||
           (line.starts_with("====") && line.find("[ Problem Statistics ]") != std::string_view::npos);
}

}  // namespace

void parseMinisatStatistics(std::string_view body, Reading& reading) {
    using namespace scan;
    if (readSearchCounts(body, reading)) return;
    std::optional<std::string_view> value;
    switch (body.empty() ? '\0' : body.front()) {
        case 'C':
            if ((value = paddedValue(body, "CPU time"))) reading.time = leadingNumber(*value);
            break;
        case 'M':
            if ((value = paddedValue(body, "Memory used"))) reading.memoryMb = leadingNumber(*value);
            break;
        default:
            break;
    }
}

namespace {

void parseMinisat(std::string_view line, Reading& reading) {
    switch (line.front()) {
        case 'S':
            if (scan::trimBlanks(line) == "SATISFIABLE") answer(reading, Status::Sat);
            break;
        case 'U':
            if (scan::trimBlanks(line) == "UNSATISFIABLE") answer(reading, Status::Unsat);
            break;
        case 'I':
            if (scan::trimBlanks(line) == "INDETERMINATE") answer(reading, Status::Unknown, true);
            break;
        default:
            parseMinisatStatistics(line, reading);
    }
}

constexpr std::string_view banners[] = {"WARNING: for repeatability", "[ Problem Statistics ]"};
constexpr std::string_view keywords[] = {
    "SATISFIABLE", "INDETERMINATE",
    "CPU time", "Memory used",
};

}  // namespace

// Its banner opens with nothing one could test first.
extern const FormatEntry minisatFormat{
    .name = "minisat",
    .opening = "",
    .recognise = recogniseMinisat,
    .banners = banners,
    .parse = parseMinisat,
    .keywords = keywords,
    .searchCounts = true,
};
