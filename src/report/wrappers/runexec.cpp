// runexec's result lines ("key=value") and its log lines, in a file beside
// the log or inside it.
#include "formats.hpp"
#include "linescan.hpp"
#include "wrappers.hpp"

namespace {

using namespace scan;

// MB as the solvers and runlim print them: 2^20 bytes.
constexpr double bytesPerMb = 1024.0 * 1024.0;

// Whether parseRunexec may take a line that opens with a small letter: only
// with an '=' in it, and its keys hold no blank, so a blank before any '=' rules
// the line out (save its dated log lines, which it checks first).
bool runexecCandidate(std::string_view line) {
    if (line.size() > 24 && line[4] == '-' && line[7] == '-' && line[10] == ' ')
        return line.find('=') != std::string_view::npos;
    for (const char c : line) {
        if (c == '=') return true;
        if (c == ' ') return false;
    }
    return false;
}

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
        wrapper.time = leadingNumber(value);
    else if (key == "walltime")
        wrapper.real = leadingNumber(value);
    else if (key == "memory") {
        if (const auto bytes = leadingNumber(value)) wrapper.memoryMb = *bytes / bytesPerMb;
    } else if (key == "exitsignal") {
        if (const auto signal = count(value)) wrapper.signal = static_cast<int>(*signal);
    } else if (key != "returnvalue" && key != "starttime" && !key.starts_with("cputime-") && !key.starts_with("blkio-") &&
               !key.starts_with("energy-") && !key.starts_with("pressure-"))
        return false;
    wrapper.name = "runexec";
    return true;
}

namespace {

// The keys parseRunexec takes (their "=" where a key may start another's name).
constexpr std::string_view keywords[] = {
    "terminationreason=", "cputime", "walltime=", "memory=", "exitsignal=", "returnvalue=", "starttime=",
    "blkio-", "energy-", "pressure-",
};

constexpr SideSuffix sideFiles[] = {
    {".runexec.txt", SideFile::Runexec},
    {".runexec", SideFile::Runexec},
};

Took runexecLine(std::string_view& line, Reading& reading) {
    const char first = line.front();
    if (linescan::digit(first)) return parseRunexec(line, reading.wrapper) ? Took::Line : Took::No;
    if (reading.wrapper.inLog || first < 'a' || first > 'z') return Took::No;  // runsolver's report shares the log
    return runexecCandidate(line) && parseRunexec(line, reading.wrapper) ? Took::Line : Took::No;
}

void runexecSideLine(std::string_view line, SideFile, Reading& reading) { parseRunexec(line, reading.wrapper); }

void endRunexecRun(const Reading& reading, Run& run) {
    if (reading.wrapper.name == "runexec") endWrappedRun(reading.wrapper, run);
}

}  // namespace

extern const WrapperEntry runexecWrapper{
    .name = "runexec",
    .line = runexecLine,
    .keywords = keywords,
    .sideFiles = sideFiles,
    .sideLine = runexecSideLine,
    .program = nullptr,
    .finish = endRunexecRun,
};
