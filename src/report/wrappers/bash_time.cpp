// bash's time keyword: "real<TAB>0m5.006s", "user ...", "sys ..." once the
// command has ended; POSIX time -p prints "real 5.00" and the like.
#include <algorithm>

#include "formats.hpp"
#include "wrappers.hpp"

namespace {

// Each label comes with a tab and with a blank, the two gaps durationAfter accepts.
constexpr std::string_view keywords[] = {"real\t", "user\t", "sys\t", "real ", "user ", "sys "};

// The label, a tab or a blank, then the duration and nothing else.
std::optional<double> durationAfter(std::string_view line, std::string_view label, int& decimals) {
    // At least one character must follow the gap, so a bare "real" and its tab are turned down
    // before text.back() is read.
    if (line.size() <= label.size() + 1 || !line.starts_with(label)) return std::nullopt;
    const char gap = line[label.size()];
    if (gap != '\t' && gap != ' ') return std::nullopt;
    const std::string_view text = line.substr(label.size() + 1);
    const auto seconds = runnerSeconds(text);
    if (seconds) {
        const std::size_t point = text.find('.');
        if (point != std::string_view::npos) {
            // A closing "s" is no decimal: "0m5.006s" has its point at 3 and end at 7, giving 3;
            // "5.00" gives 2.
            const std::size_t end = text.back() == 's' ? text.size() - 1 : text.size();
            decimals = std::max(decimals, static_cast<int>(end - point - 1));
        }
    }
    return seconds;
}

// The line must not be empty, since its first letter picks the field; durationAfter then checks
// the whole label.
Took bashTimeLine(std::string_view& line, Reading& reading) {
    TimeReport& report = reading.bashTime;
    std::optional<double>* into = nullptr;
    std::string_view label;
    switch (line.front()) {
        case 'r':
            into = &report.elapsed, label = "real";
            break;
        case 'u':
            into = &report.user, label = "user";
            break;
        case 's':
            into = &report.system, label = "sys";
            break;
        default:
            return Took::No;
    }
    // Starts from the count so far, so the report keeps the most decimals of its lines.
    int decimals = report.decimals;
    const auto seconds = durationAfter(line, label, decimals);
    // A line without a duration leaves earlier values standing; a later valid one replaces them.
    if (!seconds) return Took::No;
    *into = seconds;
    report.decimals = decimals;
    return Took::Line;
}

void endBashTimeRun(const Reading& reading, Run& run) { endTimedRun(reading.bashTime, run); }

}  // namespace

extern const WrapperEntry bashTimeWrapper{
    .name = "bash time",
    .line = bashTimeLine,
    .keywords = keywords,
    .sideFiles = {},
    .sideLine = nullptr,
    .program = nullptr,
    .finish = endBashTimeRun,
};
