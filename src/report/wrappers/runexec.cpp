// runexec's result lines ("key=value") and its log lines, in a file beside
// the log or inside it.
#include "formats.hpp"

namespace {

using namespace scan;

// MB as the solvers and runlim print them: 2^20 bytes.
constexpr double bytesPerMb = 1024.0 * 1024.0;

}  // namespace

bool parseRunexec(std::string_view line, WrapperState& wrapper) {
    if (line.empty() || !((line.front() >= 'a' && line.front() <= 'z') || (line.front() >= '0' && line.front() <= '9')))
        return false;
    // Its log lines ("2026-12-22 06:32:03,569 - INFO - Starting command ...")
    // are its own, but say nothing of the run: its result lines name it.
    if (line.size() > 24 && line[4] == '-' && line[7] == '-' && line[10] == ' ' && line.substr(23, 3) == " - ")
        return true;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return false;
    const std::string_view key = line.substr(0, equals);
    const std::string_view value = line.substr(equals + 1);
    if (key == "terminationreason") {
        if (value == "cputime" || value == "walltime")
            wrapper.status = Status::Timeout;
        else if (value == "memory")
            wrapper.status = Status::Memout;
        else
            wrapper.failure = std::string(value);
    } else if (key == "cputime")
        wrapper.time = number(value);
    else if (key == "walltime")
        wrapper.real = number(value);
    else if (key == "memory") {
        if (const auto bytes = number(value)) wrapper.memoryMb = *bytes / bytesPerMb;
    } else if (key == "exitsignal") {
        if (const auto signal = count(value)) wrapper.signal = static_cast<int>(*signal);
    } else if (key != "returnvalue" && key != "starttime" && !key.starts_with("cputime-") && !key.starts_with("blkio-") &&
               !key.starts_with("energy-") && !key.starts_with("pressure-"))
        return false;
    wrapper.name = "runexec";
    return true;
}

// The keys parseRunexec takes (their "=" where a key may start another's name).
std::span<const std::string_view> runexecKeywords() {
    static constexpr std::string_view keywords[] = {
        "terminationreason=", "cputime", "walltime=", "memory=", "exitsignal=", "returnvalue=", "starttime=",
        "blkio-", "energy-", "pressure-",
    };
    return keywords;
}
