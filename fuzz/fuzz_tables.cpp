// Feeds arbitrary bytes as a results table to quorvex-report's table sources:
// as an earlier report's runs.csv (read in pieces on one worker and on four),
// as a wide table of one column per solver and as a BenchExec result file,
// whose XML is also read in blocks of a few bytes and whole. A crash, runs
// that depend on the number of workers, or elements that depend on the
// blocks, is a finding.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "memory_log.hpp"
#include "run_text.hpp"
#include "table_source.hpp"
#include "xml_reader.hpp"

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

// The elements of an XML text fed in blocks of the size, and its fault.
struct Elements : XmlReader::Handler {
    std::string text;
    bool start(std::string_view name, const std::vector<XmlReader::Attribute>& attributes, std::size_t depth) override {
        text += std::to_string(depth) + "<" + std::string(name);
        for (const XmlReader::Attribute& a : attributes) text += " " + std::string(a.name) + "=" + std::string(a.value);
        text += "\n";
        return true;
    }
    bool end(std::string_view name, std::size_t depth) override {
        text += std::to_string(depth) + "/" + std::string(name) + "\n";
        return true;
    }
};

std::string xmlIn(const std::uint8_t* data, std::size_t size, std::size_t block) {
    Elements elements;
    XmlReader reader(elements, 512, 16);
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    bool ok = true;
    for (std::size_t at = 0; ok && at < size; at += block) ok = reader.feed(bytes.substr(at, block));
    if (ok) ok = reader.finish();
    if (!ok) elements.text += "fault " + std::to_string(reader.line()) + ": " + reader.error() + "\n";
    return elements.text;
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
    readAs(TableKind::BenchExec, 1);
    const std::string whole = xmlIn(data, size, size + 1), small = xmlIn(data, size, 3);
    if (whole != small) {
        std::fprintf(stderr, "the blocks change the XML\n%s\n---\n%s\n", whole.c_str(), small.c_str());
        std::abort();
    }
    return 0;
}
