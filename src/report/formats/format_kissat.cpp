// kissat: cadical-like "c label:" lines after a banner that names it; memory
// in bytes, and process-time may carry a rounded duration before its value.
#include "formats.hpp"

namespace {

bool recogniseKissat(std::string_view line, Reading&) { return line.starts_with("c Kissat SAT Solver"); }

void parseKissat(std::string_view line, Reading& reading) {
    using namespace scan;
    const std::optional<std::string_view> statistics = statisticsBody(line, reading);
    if (!statistics) return;
    const std::string_view body = *statistics;
    std::optional<std::string_view> value;
    switch (body.front()) {
        case 'V':
            if ((value = after(body, "Version ")) && reading.version.empty()) reading.version = firstWord(*value);
            break;
        case 'p':
            // "3s               3.00 seconds": the value is the number before "seconds".
            if ((value = after(body, "process-time:"))) reading.time = numberBefore(*value, "seconds");
            break;
        case 'm':
            if ((value = after(body, "maximum-resident-set-size:"))) {
                if (const auto bytes = count(*value)) reading.memoryMb = static_cast<double>(*bytes) / (1 << 20);
            }
            break;
        case 't':
            if ((value = after(body, "time limit set to "))) statedLimit(reading, leadingNumber(*value));
            break;
        default:
            break;
    }
}

constexpr std::string_view banners[] = {"c Kissat SAT Solver"};
constexpr std::string_view keywords[] = {
    "Version ", "process-time:",
    "maximum-resident-set-size:", "time limit set to ",
};

}  // namespace
extern const FormatEntry kissatFormat{
    .name = "kissat",
    .opening = "c K",
    .recognise = recogniseKissat,
    .banners = banners,
    .parse = parseKissat,
    .keywords = keywords,
    .searchCounts = true,
};
