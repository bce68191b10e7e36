// Feeds arbitrary bytes as a results table to quorvex-report's table sources:
// as an earlier report's runs.csv (read in pieces on one worker and on four)
// and as a wide table of one column per solver. A crash, or a runs.csv whose
// runs depend on the number of workers, is a finding.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "memory_log.hpp"
#include "run_text.hpp"
#include "table_source.hpp"

namespace {

std::string readAs(TableKind kind, unsigned threads) {
    CampaignSource source;
    source.label = "table";
    source.directory = memoryLog().path();
    source.table = kind;
    TableSettings settings;
    settings.limit = 5;
    settings.threads = threads;
    std::vector<Campaign> campaigns;
    Report report;
    std::vector<std::string> warnings;
    std::string error;
    const bool read = readTable(source, settings, campaigns, report, warnings, error);
    std::string text = read ? "read\n" : "refused: " + error + "\n";
    for (const Campaign& campaign : campaigns) {
        text += "campaign " + campaign.label + "\n";
        for (const Run& run : campaign.runs) text += fuzz::comparable(run) + "\n";
    }
    for (const std::string& warning : warnings) text += warning + "\n";
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    setMemoryLog(data, size);
    const std::string one = readAs(TableKind::Runs, 1), four = readAs(TableKind::Runs, 4);
    if (one != four) {
        std::fprintf(stderr, "the workers change the runs\n%s\n---\n%s\n", one.c_str(), four.c_str());
        std::abort();
    }
    readAs(TableKind::Wide, 1);
    return 0;
}
