// painless: no banner; its first line lists its parameters ("Parameters:
// help: 0; ..."). Its lines carry ANSI colour codes, inside "c" lines too:
// the wall time of the solve ("c\e[32m[0.35] Resolution time: 0.349625 s"),
// its resource report ("CPU Time (User):", "CPU Time (System):", in seconds
// and unpadded microseconds, "Maximum Resident Set Size: 64072 KB") and one row per solver thread of a counts table
// ("| K0 | 4246 | 213984 | 43 | 5919 |": conflicts, propagations, restarts,
// decisions), which add up to the run's.
#include "formats.hpp"
#include "linescan.hpp"

namespace {

// Only as the solver's first line, which the reading keeps (its first 200
// bytes): "Parameters: " further on in another solver's log names nothing.
bool recognisePainless(std::string_view line, Reading& reading) {
    return line.starts_with("Parameters: ") && line.substr(0, 200) == reading.quorvex.banner;
}

// The value after a label, behind colour codes and blanks.
std::optional<std::string_view> afterLabel(std::string_view line, std::string_view label) {
    const std::size_t at = line.find(label);
    if (at == std::string_view::npos) return std::nullopt;
    return scan::skipColours(line.substr(at + label.size()));
}

void addSeconds(std::optional<double>& total, std::optional<double> value) {
    if (value) total = total.value_or(0) + *value;
}

// Its resource report prints seconds and microseconds as "S.U" without
// padding the microseconds: "0.75852s" is 0.075852 s (the CPU time the run
// was measured to take says so), "2.301564s" 2.301564 s.
std::optional<double> secondsAndMicroseconds(std::string_view text) {
    const std::size_t point = text.find('.');
    if (point == std::string_view::npos) return scan::leadingNumber(text);
    const auto seconds = scan::count(text.substr(0, point));
    std::size_t end = point + 1;
    while (end < text.size() && linescan::digit(text[end])) ++end;
    if (!seconds || end == point + 1 || end - point - 1 > 6) return scan::leadingNumber(text);
    const auto micro = scan::count(text.substr(point + 1, end - point - 1));
    if (!micro) return std::nullopt;
    return static_cast<double>(*seconds) + static_cast<double>(*micro) / 1e6;
}

void addCount(std::optional<long long>& total, std::optional<long long> value) {
    if (value) total = total.value_or(0) + *value;
}

// "| K0           | 4246              | 213984            | 43             | 5919              |"
void threadRow(std::string_view row, Reading& reading) {
    std::optional<long long> cells[4];
    row.remove_prefix(1);
    const std::size_t id = row.find('|');
    if (id == std::string_view::npos || scan::count(row.substr(0, id))) return;  // a header, or no row
    row.remove_prefix(id + 1);
    for (auto& cell : cells) {
        const std::size_t bar = row.find('|');
        if (bar == std::string_view::npos) return;
        cell = scan::count(row.substr(0, bar));
        if (!cell) return;
        row.remove_prefix(bar + 1);
    }
    addCount(reading.conflicts, cells[0]);
    addCount(reading.propagations, cells[1]);
    addCount(reading.decisions, cells[3]);
}

void parsePainless(std::string_view line, Reading& reading) {
    using namespace scan;
    if (line.front() == '|') return threadRow(line, reading);
    std::optional<std::string_view> value;
    if ((value = afterLabel(line, "Resolution time:")))
        reading.wall = leadingNumber(*value);
    else if ((value = afterLabel(line, "CPU Time (User):")) || (value = afterLabel(line, "CPU Time (System):")))
        addSeconds(reading.time, secondsAndMicroseconds(*value));
    else if ((value = afterLabel(line, "Maximum Resident Set Size:"))) {
        if (const auto kilobytes = leadingNumber(*value); kilobytes && value->find(" KB") != std::string_view::npos)
            reading.memoryMb = *kilobytes / 1024;
    }
}

constexpr std::string_view banners[] = {"Parameters: "};
constexpr std::string_view keywords[] = {
    "Resolution time:", "CPU Time (User):", "CPU Time (System):", "Maximum Resident Set Size:", "| ",
};

}  // namespace

extern const FormatEntry painlessFormat{
    .name = "painless",
    .opening = "P",
    .recognise = recognisePainless,
    .banners = banners,
    .parse = parsePainless,
    .keywords = keywords,
};
