// quorvex-report's run, from parsed options to the written folder and the exit status.
#include "app.hpp"

#include <sched.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <iostream>

#include "check.hpp"
#include "exhausted.hpp"
#include "folder.hpp"
#include "formats.hpp"
#include "output.hpp"
#include "pipeline.hpp"
#include "ranking.hpp"
#include "summary.hpp"
#include "text.hpp"

namespace {

std::string joined(const std::vector<std::string>& labels) {
    std::string text;
    for (const std::string& label : labels) text += (text.empty() ? "" : ", ") + label;
    return text;
}

// More threads than processors only wait, and some thousands cannot even be made.
unsigned cappedJobs(unsigned jobs) {
    constexpr unsigned most = 256;
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    const unsigned available =
        sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? static_cast<unsigned>(CPU_COUNT(&allowed)) : 1;
    return std::clamp(std::min(jobs, available), 1u, most);
}

int reportInto(const Options& options, ReportFolder& folder) {
    std::string error;
    // The metadata is read first: a file that cannot be read stops the run before the logs are.
    Metadata metadata;
    std::vector<std::string> warnings;
    for (const std::string& file : options.metadataFiles)
        if (!readMetadata(file, metadata, warnings, error)) {
            std::cerr << "quorvex-report: " << validUtf8(error) << '\n';
            return 1;
        }
    Report report;
    report.keepModels = !options.formulaFolders.empty();
    // The formulas are found first, so that only a model that has one is kept while the logs are read.
    if (report.keepModels) report.formulas = findFormulas(options.formulaFolders, warnings);
    readModels(report.keepModels);
    const unsigned threads = options.jobs != 0 ? cappedJobs(options.jobs) : threadCount();
    if (!readCampaigns(options.campaigns, threads, !options.quiet, report, std::cerr, error, options.output)) {
        std::cerr << "quorvex-report: " << validUtf8(error) << '\n';
        return 1;
    }
    judgeCampaigns(report, options.timeout);
    checkAnswers(report, !options.formulaFolders.empty(), metadata, threads, warnings);
    tally(report, warnings);
    const std::size_t resamples = rankCampaigns(report, {options.resamples, options.seed, threads, !options.resamplesGiven});
    if (resamples < options.resamples && !report.instances.empty())
        warnings.push_back("ranking.csv: " + std::to_string(resamples) + " bootstrap resamples rather than " +
                           std::to_string(options.resamples) + ", for " + std::to_string(report.instances.size()) +
                           " instances; --resamples " + std::to_string(options.resamples) + " draws them all");
    for (const std::string& warning : warnings) std::cerr << "quorvex-report: warning: " << validUtf8(warning) << '\n';
    // Two answers to one instance mean a solver is wrong. A few are named; all are in disagreements.csv.
    std::vector<std::string> disagreements;
    for (const Disagreement& disagreement : report.disagreements)
        disagreements.push_back("disagreement on " + disagreement.instance + ": SAT by " + joined(disagreement.satCampaigns) +
                                ", UNSAT by " + joined(disagreement.unsatCampaigns));
    for (const std::string& line : fewNamed(std::move(disagreements), "instance", "instances", "disagreements.csv"))
        std::cerr << "quorvex-report: " << validUtf8(line) << '\n';
    // A wrong answer is scored as unsolved; a few are named, all are in runs.csv.
    std::vector<std::string> wrong;
    for (const std::string& line : wrongAnswers(report)) wrong.push_back("wrong answer: " + line);
    for (const std::string& line : fewNamed(std::move(wrong), "wrong answer", "wrong answers", "runs.csv"))
        std::cerr << "quorvex-report: " << validUtf8(line) << '\n';

    warnings.clear();
    report.folder = options.output;
    const bool written = writeReport(report, folder.temporary(), warnings, error, options.scatters);
    for (const std::string& warning : warnings) std::cerr << "quorvex-report: warning: " << validUtf8(warning) << '\n';
    if (!written) {
        std::cerr << "quorvex-report: " << validUtf8(error) << '\n';
        return 1;
    }
    if (const FolderStatus status = folder.commit(error); status != FolderStatus::Ready) {
        std::cerr << "quorvex-report: " << validUtf8(error) << '\n';
        return status == FolderStatus::Refused ? 2 : 1;
    }
    if (report.unreadable > 0)
        std::cerr << "quorvex-report: " << report.unreadable << (report.unreadable == 1 ? " log" : " logs")
                  << " could not be read\n";
    if (report.unlisted > 0)
        std::cerr << "quorvex-report: " << report.unlisted << (report.unlisted == 1 ? " directory" : " directories")
                  << " could not be listed\n";
    return report.unreadable > 0 || report.unlisted > 0 ? 1 : 0;
}

}  // namespace

int runReport(const Options& options) {
#ifdef __GLIBC__
    // A block of 128 KiB or more is mapped on its own and goes back to the
    // system when freed. glibc would otherwise raise that bound as such blocks
    // are freed, and the heap would keep the room of every listing, table and
    // page text made: some 40 MB more at a million runs.
    mallopt(M_MMAP_THRESHOLD, 128 << 10);
#endif
    std::string error;
    // The output is checked, and its temporary folder made, before anything is read.
    ReportFolder folder;
    if (const FolderStatus status = folder.prepare(options.output, error); status != FolderStatus::Ready) {
        std::cerr << "quorvex-report: " << validUtf8(error) << '\n';
        return status == FolderStatus::Refused ? 2 : 1;
    }
    // Memory that runs out stops the run like any failure: the temporary folder
    // goes with the folder's end, and an earlier report stays as it was.
    try {
        return reportInto(options, folder);
    } catch (const MemoryExhausted& exhausted) {
        std::cerr << "quorvex-report: " << exhausted.what() << '\n';
    } catch (const std::bad_alloc&) {
        std::cerr << "quorvex-report: out of memory\n";
    }
    return 1;
}
