// clasp (as Debian ships it) on DIMACS: "c clasp version 3.3.5", then padded
// "c Label : value" lines: "c Time : 0.084s (Solving: ...)" the wall time,
// "c CPU Time : 0.084s", with --stats "c Choices" (the decisions) and "c
// Conflicts". Its errors are "*** ERROR: (clasp): parse error in line 4: ...".
#include "formats.hpp"

namespace {

bool recogniseClasp(std::string_view line, Reading& reading) {
    const auto rest = scan::after(line, "c clasp version ");
    if (!rest) return false;
    reading.version = scan::firstWord(*rest);
    return true;
}

void parseClasp(std::string_view line, Reading& reading) {
    using namespace scan;
    if (line.starts_with("*** ERROR: ")) {
        RunEnd& end = reading.end;
        if (line.find("parse error") != std::string_view::npos)
            end.solverError = "parse error";
        else if (end.solverError.empty())
            end.solverError = "solver error";
        return;
    }
    if (line.size() < 3 || line[0] != 'c' || line[1] != ' ') return;
    const std::string_view body = line.substr(2);
    std::optional<std::string_view> value;
    switch (body.front()) {
        case 'T':
            if ((value = paddedValue(body, "Time"))) reading.wall = leadingNumber(*value);
            break;
        case 'C':
            if ((value = paddedValue(body, "CPU Time")))
                reading.time = leadingNumber(*value);
            else if ((value = paddedValue(body, "Choices")))
                reading.decisions = count(*value);
            else if ((value = paddedValue(body, "Conflicts")))
                reading.conflicts = count(*value);
            break;
        default:
            break;
    }
}

constexpr std::string_view banners[] = {"c clasp version "};
// The labels alone: a padded value may follow them with no blank before its colon.
constexpr std::string_view keywords[] = {
    "Time", "Choices", "Conflicts", "*** ERROR: ",
};

}  // namespace

extern const FormatEntry claspFormat{
    .name = "clasp",
    .opening = "c c",
    .recognise = recogniseClasp,
    .banners = banners,
    .parse = parseClasp,
    .keywords = keywords,
};
