// MapleLCMDistChronoBT, of the MapleSAT family: "c This is
// MapleLCMDistChronoBT.", no version; glucose's MiniSat-style statistics with
// "c " in front ("c CPU time : 0.017 s"). Named as itself, not as glucose.
#include "formats.hpp"

namespace {

bool recogniseChronoBt(std::string_view line, Reading&) { return line.starts_with("c This is MapleLCMDistChronoBT."); }

void parseChronoBt(std::string_view line, Reading& reading) {
    if (line.size() > 2 && line[0] == 'c' && line[1] == ' ') parseMinisatStatistics(line.substr(2), reading);
}

constexpr std::string_view banners[] = {"c This is MapleLCMDistChronoBT."};
constexpr std::string_view keywords[] = {
    "CPU time", "Memory used",
};

}  // namespace

extern const FormatEntry maplelcmdistchronobtFormat{
    .name = "MapleLCMDistChronoBT",
    .opening = "c T",
    .recognise = recogniseChronoBt,
    .banners = banners,
    .parse = parseChronoBt,
    .keywords = keywords,
    .searchCounts = true,
};
