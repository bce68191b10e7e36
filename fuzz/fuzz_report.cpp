// Feeds arbitrary bytes as one log to quorvex-report's solver formats, read in
// blocks whose size the input picks and in one large block; any difference in
// the run, or any crash, is a finding.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "campaign.hpp"
#include "memory_log.hpp"
#include "run_text.hpp"

namespace {

Run readOnce(std::size_t blockSize) {
    LogReader reader(blockSize);
    LogFile file;
    openMemoryLog(file);
    Run run;
    readRun(reader, file, run);
    return run;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    setMemoryLog(data, size);
    const std::size_t blockSize = size > 0 ? 1 + data[0] % 97 : 1;
    const std::string small = fuzz::comparable(readOnce(blockSize)), large = fuzz::comparable(readOnce(1 << 17));
    if (small != large) {
        std::fprintf(stderr, "block size changes the run\n  %s\n  %s\n", small.c_str(), large.c_str());
        std::abort();
    }
    return 0;
}
