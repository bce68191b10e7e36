// Feeds arbitrary bytes as one log to quorvex-report's solver formats, read in
// blocks whose size the input picks and in one large block, through the
// keyword filter and line by line (models read or not, as the input picks);
// any difference in the run, or any crash, is a finding.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "archive.hpp"
#include "campaign.hpp"
#include "formats.hpp"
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

// Every line to the formats, as if there were no filter.
Run readEveryLine() {
    LogReader reader;
    LogFile file;
    openMemoryLog(file);
    Reading reading;
    const auto onLine = [&](std::string_view line) { readLine(line, reading); };
    if (compressedFile(file.fd())) {
        // As the reading under test does: what the decompressor gives, or nothing when it cannot start.
        Decompressor decompressor;
        if (!decompressor.open(file.fd()))
            reading.end.readError = "read error: " + decompressor.error();
        else if (const int failure = reader.forEachLine(decompressor.source(), LineFilter{}, onLine); failure != 0)
            reading.end.readError =
                "read error: " + (decompressor.error().empty() ? std::string(std::strerror(failure)) : decompressor.error());
    } else
        reader.forEachLine(file, LineFilter{}, onLine);
    Run run;
    finishReading(reading, run);
    return run;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    setMemoryLog(data, size);
    const std::size_t blockSize = size > 0 ? 1 + data[0] % 97 : 1;
    readModels(size > 1 && (data[1] & 1) != 0);
    const std::string small = fuzz::comparable(readOnce(blockSize)), large = fuzz::comparable(readOnce(1 << 17));
    if (small != large) {
        std::fprintf(stderr, "block size changes the run\n  %s\n  %s\n", small.c_str(), large.c_str());
        std::abort();
    }
    const std::string every = fuzz::comparable(readEveryLine());
    if (every != large) {
        std::fprintf(stderr, "the keyword filter changes the run\n  %s\n  %s\n", every.c_str(), large.c_str());
        std::abort();
    }
    return 0;
}
