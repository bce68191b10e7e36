// Feeds arbitrary bytes as one log to every log-reading table mode, once through
// the mode's line filter with a block size taken from the input and once with
// every line, and stops on any difference in the row, the dropping or the trailer.
// Some inputs are read with a line limit of a few bytes, taken from the input
// too: a line cut to it must be filtered on what is kept of it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "memory_log.hpp"
#include "modes.hpp"

namespace {

template <class Mode>
bool readOnce(const LineFilter& lines, std::size_t blockSize, std::size_t lineLimit, typename Mode::Record& record,
              std::string& row) {
    LogReader reader(blockSize, lineLimit);
    LogFile file;
    openMemoryLog(file);
    row = "bench";
    return readLog<Mode>(reader, file, lines, record, row);
}

// Reads the log through the mode's filter and with every line; stops on any difference.
template <class Mode>
void compare(std::size_t blockSize, std::size_t lineLimit) {
    typename Mode::Record filteredRecord, everyRecord;
    std::string rowFiltered, rowEvery;
    bool keptFiltered = readOnce<Mode>(Mode::lines(), blockSize, lineLimit, filteredRecord, rowFiltered);
    bool keptEvery = readOnce<Mode>(LineFilter{}, 4096, lineLimit, everyRecord, rowEvery);
    if (keptFiltered != keptEvery || rowFiltered != rowEvery) {
        std::fprintf(stderr, "%s: filtered row differs\n  %s\n  %s\n", Mode::message, rowFiltered.c_str(),
                     rowEvery.c_str());
        std::abort();
    }
    if (!keptFiltered) return;
    // NaN totals never compare equal; their text does.
    typename Mode::Totals filteredTotals{}, everyTotals{};
    Mode::fold(filteredRecord, filteredTotals);
    Mode::fold(everyRecord, everyTotals);
    if (Mode::trailer(filteredTotals) != Mode::trailer(everyTotals)) {
        std::fprintf(stderr, "%s: trailers differ\n", Mode::message);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    setMemoryLog(data, size);
    const std::size_t blockSize = size > 0 ? 1 + data[0] % 97 : 1;
    const std::size_t lineLimit = size > 1 && data[1] % 4 == 0 ? 1 + data[1] / 4 : LogReader::defaultLineLimit;
    // QUORVEX_FUZZ_MODE=0..3 fuzzes one mode alone (-s, -stats, -bmc, -p).
    static const char* only = std::getenv("QUORVEX_FUZZ_MODE");
    const int mode = only != nullptr ? std::atoi(only) : -1;
    if (mode < 0 || mode == 0) compare<SolverTable>(blockSize, lineLimit);
    if (mode < 0 || mode == 1) compare<StatsTable>(blockSize, lineLimit);
    if (mode < 0 || mode == 2) compare<BmcTable>(blockSize, lineLimit);
    if (mode < 0 || mode == 3) compare<ReductionsTable>(blockSize, lineLimit);
    return 0;
}
