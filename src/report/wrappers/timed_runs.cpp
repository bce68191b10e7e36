// What GNU time and bash's time share: their durations, and how a run they
// timed ends.
#include <algorithm>
#include <charconv>
#include <iterator>
#include <cmath>

#include "linescan.hpp"
#include "wrappers.hpp"

namespace {

using linescan::digit;

std::string_view scanTrim(std::string_view text) {
    const std::size_t start = text.find_first_not_of(" \t");
    return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

// Digits, with at most one point between digits: a non-negative decimal.
std::optional<double> decimal(std::string_view text) {
    if (text.empty() || !digit(text.front()) || !digit(text.back())) return std::nullopt;
    int points = 0;
    for (const char c : text)
        if (c == '.')
            ++points;
        else if (!digit(c))
            return std::nullopt;
    if (points > 1) return std::nullopt;
    double value = 0;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (failure != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Digits only: the hours and minutes before a colon or an 'm'.
std::optional<double> whole(std::string_view text) {
    if (text.empty() || text.find('.') != std::string_view::npos) return std::nullopt;
    return decimal(text);
}

}  // namespace

std::optional<double> runnerSeconds(std::string_view text) {
    // bash: "0m5.006s", minutes as many as there are.
    if (text.size() > 2 && text.back() == 's') {
        const std::size_t m = text.find('m');
        if (m == std::string_view::npos) return std::nullopt;
        const auto minutes = whole(text.substr(0, m));
        const auto seconds = decimal(text.substr(m + 1, text.size() - m - 2));
        if (!minutes || !seconds || *seconds >= 60) return std::nullopt;
        return *minutes * 60 + *seconds;
    }
    // GNU time: "1:02:03" (h:mm:ss) from an hour on, "0:05.00" (m:ss.ss) below it.
    const std::size_t first = text.find(':');
    if (first == std::string_view::npos) return decimal(text);  // POSIX time -p: "5.00"
    const std::size_t second = text.find(':', first + 1);
    if (second == std::string_view::npos) {
        const auto minutes = whole(text.substr(0, first));
        const std::string_view rest = text.substr(first + 1);
        const auto seconds = decimal(rest);
        if (!minutes || !seconds || *seconds >= 60 || rest.find('.') > 2 || rest.find('.') < 2) return std::nullopt;
        return *minutes * 60 + *seconds;
    }
    const auto hours = whole(text.substr(0, first));
    const std::string_view mm = text.substr(first + 1, second - first - 1), ss = text.substr(second + 1);
    const auto minutes = whole(mm);
    const auto seconds = whole(ss);
    if (!hours || !minutes || !seconds || mm.size() != 2 || ss.size() != 2 || *minutes >= 60 || *seconds >= 60)
        return std::nullopt;
    return *hours * 3600 + *minutes * 60 + *seconds;
}

std::string timedProgram(std::string_view command) {
    // The launchers, and those of their options that take the next word as their value.
    static constexpr struct {
        std::string_view name, valued;  // valued: options of one letter that take a value, as "sk" for -s and -k
        bool operand;                   // a word after the options that is the launcher's own (timeout's duration, taskset's mask)
    } launchers[] = {
        {"timeout", "sk", true}, {"stdbuf", "ioe", false}, {"nice", "n", false},
        {"taskset", "", true},   {"env", "uSC", false},
    };
    while (true) {
        command = scanTrim(command);
        const std::size_t end = command.find_first_of(" \t");
        const std::string_view word = command.substr(0, end);
        if (word.empty()) return "";
        command.remove_prefix(word.size());
        const std::size_t slash = word.rfind('/');
        const std::string_view name = slash == std::string_view::npos ? word : word.substr(slash + 1);
        const auto launcher = std::find_if(std::begin(launchers), std::end(launchers),
                                           [&](const auto& entry) { return entry.name == name; });
        if (launcher == std::end(launchers)) {
            // A shell runs a script; a run-limiting wrapper names the solver it runs itself.
            for (const std::string_view other : {"sh", "bash", "dash", "zsh", "runlim", "runsolver", "runexec"})
                if (name == other) return "";
            return std::string(name);
        }
        // Its options and operand, up to the program it runs.
        bool operand = launcher->operand;
        while (true) {
            command = scanTrim(command);
            const std::size_t stop = command.find_first_of(" \t");
            const std::string_view next = command.substr(0, stop);
            if (next.empty()) return "";
            const bool option = next.size() > 1 && next.front() == '-';
            const bool assignment = launcher->name == "env" && next.find('=') != std::string_view::npos;
            if (!option && !assignment && !operand) break;
            command.remove_prefix(next.size());
            if (option && next.size() == 2 && launcher->valued.find(next[1]) != std::string_view::npos) {
                command = scanTrim(command);
                command.remove_prefix(std::min(command.size(), command.find_first_of(" \t")));
            } else if (!option && !assignment) {
                operand = false;
            }
        }
    }
}

void endTimedRun(const TimeReport& report, Run& run) {
    // The solver's own times and memory stand where it states them, so that a
    // run reads the same timed or not; the runner's fill what it leaves out.
    if (!run.time && report.user && report.system) {
        // Rounded to the printed decimals: 0.02 + 0.01 is 0.03, not a hair over it.
        const double scale = std::pow(10.0, report.decimals);
        run.time = std::round((*report.user + *report.system) * scale) / scale;
    }
    if (!run.wall && report.elapsed) run.wall = report.elapsed;
    if (!run.memoryMb && report.memoryKb) run.memoryMb = *report.memoryKb / 1024.0;
    if (report.exitStatus && *report.exitStatus >= 0 && *report.exitStatus <= 255)
        run.end.exitStatus = static_cast<unsigned char>(*report.exitStatus);
    if (report.signal && !run.end.signal) run.end.signal = report.signal;
}
