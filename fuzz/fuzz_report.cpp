// Feeds arbitrary bytes as one log to quorvex-report's solver formats, read in
// blocks whose size the input picks and in one large block; any difference in
// the run, or any crash, is a finding.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "campaign.hpp"
#include "memory_log.hpp"

namespace {

Run readOnce(std::size_t blockSize) {
    LogReader reader(blockSize);
    LogFile file;
    openMemoryLog(file);
    Run run;
    readRun(reader, file, run);
    return run;
}

// Every field as text, so that NaN values compare equal to themselves.
std::string shown(const Run& run) {
    auto number = [](const auto& value) {
        if (!value) return std::string("-");
        char text[64];
        std::snprintf(text, sizeof text, "%.17g", static_cast<double>(*value));
        return std::string(text);
    };
    return run.solver + "|" + statusName(run.status) + "|" + number(run.time) + "|" + number(run.wall) + "|" +
           number(run.memoryMb) + "|" + number(run.conflicts) + "|" + number(run.decisions) + "|" +
           number(run.propagations) + "|" + number(run.printedLimit);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    setMemoryLog(data, size);
    const std::size_t blockSize = size > 0 ? 1 + data[0] % 97 : 1;
    const std::string small = shown(readOnce(blockSize)), large = shown(readOnce(1 << 17));
    if (small != large) {
        std::fprintf(stderr, "block size changes the run\n  %s\n  %s\n", small.c_str(), large.c_str());
        std::abort();
    }
    return 0;
}
