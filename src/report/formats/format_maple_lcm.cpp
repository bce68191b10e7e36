// Maple_LCM (MapleSAT with learnt clause minimisation): its banner names the
// solver it is built on ("c This is COMiniSatPS."), no version; its statistics
// are glucose's MiniSat-style lines with "c " in front ("c CPU time : 0.50 s").
// Named as itself, never as glucose or minisat.
#include "formats.hpp"

namespace {

bool recogniseMapleLcm(std::string_view line, Reading&) { return line.starts_with("c This is COMiniSatPS."); }

void parseMapleLcm(std::string_view line, Reading& reading) {
    if (line.size() > 2 && line[0] == 'c' && line[1] == ' ') parseMinisatStatistics(line.substr(2), reading);
}

constexpr std::string_view banners[] = {"c This is COMiniSatPS."};
constexpr std::string_view keywords[] = {
    "CPU time", "Memory used",
};

}  // namespace

extern const FormatEntry maple_lcmFormat{
    .name = "Maple_LCM",
    .opening = "c T",
    .recognise = recogniseMapleLcm,
    .banners = banners,
    .parse = parseMapleLcm,
    .keywords = keywords,
    .searchCounts = true,
};
