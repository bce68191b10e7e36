// SAT4J (its command-line solver): "c SAT4J: a SATisfiability library for
// Java", "c version 2.3.4.v20130419", search counts with tabs before their
// colon ("c conflicts\t\t: 11") and, at its end, the only time it states:
// "c Total wall clock time (in seconds) : 0.157". No CPU time, no memory peak.
#include "formats.hpp"

namespace {

bool recogniseSat4j(std::string_view line, Reading&) { return line.starts_with("c SAT4J: "); }

// "conflicts\t\t: 11": the label, tabs or blanks, a colon.
std::optional<long long> tabbedCount(std::string_view body, std::string_view label) {
    const auto rest = scan::after(body, label);
    if (!rest) return std::nullopt;
    std::size_t i = 0;
    while (i < rest->size() && ((*rest)[i] == '\t' || (*rest)[i] == ' ')) ++i;
    if (i == 0 || i >= rest->size() || (*rest)[i] != ':') return std::nullopt;
    return scan::count(rest->substr(i + 1));
}

void parseSat4j(std::string_view line, Reading& reading) {
    using namespace scan;
    if (line.size() < 3 || line[0] != 'c' || line[1] != ' ') return;
    const std::string_view body = line.substr(2);
    std::optional<std::string_view> value;
    std::optional<long long> counted;
    switch (body.front()) {
        case 'v':
            if ((value = after(body, "version ")) && reading.version.empty()) reading.version = firstWord(*value);
            break;
        case 'T':
            if ((value = after(body, "Total wall clock time (in seconds) :"))) reading.wall = leadingNumber(*value);
            break;
        case 'c':
            if ((counted = tabbedCount(body, "conflicts"))) reading.conflicts = counted;
            break;
        case 'd':
            if ((counted = tabbedCount(body, "decisions"))) reading.decisions = counted;
            break;
        case 'p':
            if ((counted = tabbedCount(body, "propagations"))) reading.propagations = counted;
            break;
        default:
            break;
    }
}

constexpr std::string_view banners[] = {"c SAT4J: "};
// The counts' labels alone: blanks may stand where the tabs do.
constexpr std::string_view keywords[] = {
    "version ", "Total wall clock time", "conflicts", "decisions", "propagations",
};

}  // namespace

extern const FormatEntry sat4jFormat{
    .name = "sat4j",
    .opening = "c S",
    .recognise = recogniseSat4j,
    .banners = banners,
    .parse = parseSat4j,
    .keywords = keywords,
};
