// cryptominisat 5: padded "c label : value" statistics, printed twice; counts
// may be rounded with a K or M suffix, memory is in kB.
#include "formats.hpp"

namespace {

// The version is set only once the whole banner prefix has matched, so a refused line leaves
// reading untouched.
bool recogniseCryptominisat(std::string_view line, Reading& reading) {
    const auto rest = scan::after(line, "c CryptoMiniSat version ");
    if (!rest) return false;
    reading.version = scan::firstWord(*rest);
    return true;
}

void parseCryptominisat(std::string_view line, Reading& reading) {
    using namespace scan;
    // Comes before the switch, which calls body.front() and so needs a body that is not empty.
    const std::optional<std::string_view> statistics = statisticsBody(line, reading);
    if (!statistics) return;
    const std::string_view body = *statistics;
    std::optional<std::string_view> value;
    switch (body.front()) {
        case 'T':
            if ((value = paddedValue(body, "Total time (this thread)"))) reading.time = leadingNumber(*value);
            break;
        case 'E':
            // The command line it echoes names the limit option: "--maxtime 5" or "--maxtime=5".
            if ((value = after(body, "Executed with command line:"))) {
                // Tries each occurrence in turn, since the text may also begin a longer option's
                // name.
                for (std::size_t at = value->find("--maxtime"); at != std::string_view::npos;
                     at = value->find("--maxtime", at + 1)) {
                    // Nine is the length of "--maxtime": "--maxtime=5" leaves "=5", and dropping
                    // the separator below gives 5.
                    std::string_view rest = value->substr(at + 9);
                    if (rest.empty() || (rest.front() != ' ' && rest.front() != '=')) continue;
                    statedLimit(reading, leadingNumber(rest.substr(1)));
                }
            }
            break;
        case 'M':
            if ((value = paddedValue(body, "Max Memory (rss) used"))) {
                // From kB to MB: 204800 becomes 200. A value without a number keeps the memory
                // read before.
                if (const auto kilobytes = leadingNumber(*value)) reading.memoryMb = *kilobytes / 1024;
            }
            break;
        default:
            break;
    }
}

constexpr std::string_view banners[] = {"c CryptoMiniSat version "};
// Keep in step with the labels parseCryptominisat tests; the padded ones stand without their
// colon, as blanks may precede it.
constexpr std::string_view keywords[] = {
    "Total time (this thread)",
    "Executed with command line:", "Max Memory (rss) used",
};

}  // namespace
// cadical has the same opening, so the full banner must decide.
extern const FormatEntry cryptominisatFormat{
    .name = "cryptominisat",
    .opening = "c C",
    .recognise = recogniseCryptominisat,
    .banners = banners,
    .parse = parseCryptominisat,
    .keywords = keywords,
    .searchCounts = true,
};
