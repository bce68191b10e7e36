// Feeds arbitrary bytes as one log to every log-reading table mode, once through
// the mode's line filter with a block size taken from the input and once with
// every line, and stops on any difference in the row, the dropping or the trailer.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "modes.hpp"

namespace {

struct Pair {
    TableMode filtered;
    TableMode everyLine;
};

int logFile() {
    static int fd = memfd_create("fuzz-log", 0);
    return fd;
}

void readOnce(const TableMode& mode, const LineFilter& lines, std::size_t blockSize, bool& kept, std::string& row) {
    LogInput input(blockSize);
    if (!input.open("/proc/self/fd/" + std::to_string(logFile()))) std::abort();
    row = "bench";
    kept = readLog(input, mode, lines, row);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Pair pairs[] = {{solverMode(), solverMode()},
                           {statsMode(), statsMode()},
                           {bmcMode(), bmcMode()},
                           {reductionsMode(), reductionsMode()}};
    int fd = logFile();
    if (fd < 0 || ftruncate(fd, 0) != 0) std::abort();
    if (size > 0 && pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) std::abort();
    const std::size_t blockSize = size > 0 ? 1 + data[0] % 97 : 1;
    // QUORVEX_FUZZ_MODE=0..3 fuzzes one mode alone (-s, -stats, -bmc, -p).
    static const char* only = std::getenv("QUORVEX_FUZZ_MODE");
    for (int index = 0; index < 4; ++index) {
        if (only != nullptr && std::atoi(only) != index) continue;
        Pair& pair = pairs[index];
        bool keptFiltered, keptEvery;
        std::string rowFiltered, rowEvery;
        readOnce(pair.filtered, pair.filtered.lines, blockSize, keptFiltered, rowFiltered);
        readOnce(pair.everyLine, LineFilter{}, 4096, keptEvery, rowEvery);
        if (keptFiltered != keptEvery || rowFiltered != rowEvery) {
            std::fprintf(stderr, "%s: filtered row differs\n  %s\n  %s\n", pair.filtered.message, rowFiltered.c_str(),
                         rowEvery.c_str());
            std::abort();
        }
        // NaN totals never compare equal; their text does.
        if (pair.filtered.trailer && pair.filtered.trailer() != pair.everyLine.trailer()) {
            std::fprintf(stderr, "%s: trailers differ\n", pair.filtered.message);
            std::abort();
        }
    }
    return 0;
}
