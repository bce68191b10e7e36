// glucose-syrup, glucose's parallel version: its own banner ("c This is
// glucose-syrup 4.2.1"), both times ("c real time : 2.8 s", "c cpu time  :
// 9.1 s"), the peak memory ("c Total Memory so far : 301.46Mb") and the
// counts in the Total column of its final table ("c | Conflicts | 435365 | ...").
#include "formats.hpp"

namespace {

bool recogniseGlucoseSyrup(std::string_view line, Reading& reading) {
    const auto rest = scan::after(line, "c This is glucose-syrup ");
    if (!rest) return false;
    reading.version = scan::firstWord(*rest);
    return true;
}

// "| Conflicts     |          435365 |     130288 | ...": the cell after the label's.
std::optional<long long> totalCell(std::string_view row, std::string_view label) {
    const auto rest = scan::after(row, label);
    if (!rest) return std::nullopt;
    const std::size_t bar = rest->find('|');
    if (bar == std::string_view::npos || !scan::trimBlanks(rest->substr(0, bar)).empty()) return std::nullopt;
    const std::string_view cells = rest->substr(bar + 1);
    return scan::count(cells.substr(0, cells.find('|')));
}

void parseGlucoseSyrup(std::string_view line, Reading& reading) {
    using namespace scan;
    if (line.size() < 3 || line[0] != 'c' || line[1] != ' ') return;
    const std::string_view body = line.substr(2);
    std::optional<std::string_view> value;
    switch (body.front()) {
        case 'r':
            if ((value = paddedValue(body, "real time"))) reading.wall = leadingNumber(*value);
            break;
        case 'c':
            if ((value = paddedValue(body, "cpu time"))) reading.time = leadingNumber(*value);
            break;
        case 'T':
            if ((value = paddedValue(body, "Total Memory so far"))) reading.memoryMb = leadingNumber(*value);
            break;
        case '|': {
            std::optional<long long> cell;
            if ((cell = totalCell(body, "| Conflicts ")))
                reading.conflicts = cell;
            else if ((cell = totalCell(body, "| Decisions ")))
                reading.decisions = cell;
            else if ((cell = totalCell(body, "| Propagations ")))
                reading.propagations = cell;
            break;
        }
        default:
            break;
    }
}

constexpr std::string_view banners[] = {"c This is glucose-syrup "};
constexpr std::string_view keywords[] = {
    "real time", "cpu time", "Total Memory so far", "| Conflicts ", "| Decisions ", "| Propagations ",
};

}  // namespace

extern const FormatEntry glucose_syrupFormat{
    .name = "glucose-syrup",
    .opening = "c T",
    .recognise = recogniseGlucoseSyrup,
    .banners = banners,
    .parse = parseGlucoseSyrup,
    .keywords = keywords,
};
