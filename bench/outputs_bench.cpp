// Each output of the report folder timed alone on one scored report: the
// campaigns are read and scored once, as quorvex-report does, then each
// output is made some times and its median and size printed. Outputs that
// are made from column lists must stay as fast as they were at 10^6 runs.
//
//   outputs_bench [quorvex-report's options] CAMPAIGN... (e.g. -t 300 runs.csv)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "campaign.hpp"
#include "check.hpp"
#include "fields.hpp"
#include "formats.hpp"
#include "joining.hpp"
#include "options.hpp"
#include "output.hpp"
#include "page.hpp"
#include "paper.hpp"
#include "pipeline.hpp"
#include "ranking.hpp"
#include "ranking_tables.hpp"
#include "summary.hpp"

int main(int argc, char** argv) {
    Options options;
    std::string error;
    if (parseOptions(argc, argv, options, error) != Parsed::Run) {
        std::cerr << "outputs_bench: " << error << '\n';
        return 2;
    }
    Report report;
    report.clock = options.clock;
    useFields(options.fields);
    readModels(false);
    const unsigned threads = threadCount();
    TableSettings tables;
    tables.limit = options.timeout;
    tables.clock = options.clock;
    const Metadata metadata;
    tables.metadata = &metadata;
    std::vector<std::string> warnings;
    if (!readCampaigns(options.campaigns, threads, false, report, std::cerr, error, "", tables)) {
        std::cerr << "outputs_bench: " << error << '\n';
        return 1;
    }
    judgeCampaigns(report, options.timeout, &warnings);
    checkAnswers(report, false, metadata, threads, warnings);
    joinTables(report);
    tally(report, warnings);
    rankCampaigns(report, {options.resamples, options.seed, threads, !options.resamplesGiven});

    const std::vector<std::pair<const char*, std::function<std::string()>>> outputs = {
        {"runs.csv", [&] { return runsCsv(report); }},
        {"summary.csv", [&] { return summaryCsv(report); }},
        {"ranking.csv", [&] { return rankingCsv(report); }},
        {"pairs.csv", [&] { return pairsCsv(report); }},
        {"families.csv", [&] { return familiesCsv(report); }},
        {"instances.csv", [&] { return instancesCsv(report); }},
        {"summary.tex", [&] { return summaryTex(report); }},
        {"summary.md", [&] { return summaryMarkdown(report); }},
        {"families.tex", [&] { return familiesTex(report); }},
        {"families.md", [&] { return familiesMarkdown(report); }},
        {"page data", [&] { return renderPageData(report); }},
        {"index.html", [&] { return renderPage(report, {}, ".", ""); }},
    };
    // OUTPUTS_BENCH_ONLY names the one output to time, OUTPUTS_BENCH_RUNS how often (7).
    const char* only = std::getenv("OUTPUTS_BENCH_ONLY");
    const int runs = std::getenv("OUTPUTS_BENCH_RUNS") ? std::max(1, std::atoi(std::getenv("OUTPUTS_BENCH_RUNS"))) : 7;
    std::printf("%-14s %12s %12s\n", "output", "median ms", "bytes");
    for (const auto& [name, make] : outputs) {
        if (only && std::string(only) != name) continue;
        std::vector<double> times;
        std::size_t bytes = 0;
        for (int run = 0; run < runs; ++run) {
            const auto start = std::chrono::steady_clock::now();
            bytes = make().size();
            times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        std::sort(times.begin(), times.end());
        std::printf("%-14s %12.3f %12zu\n", name, times[times.size() / 2], bytes);
    }
    return 0;
}
