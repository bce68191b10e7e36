// quorvex-report's run, from parsed options to the written folder and the exit status.
#include "app.hpp"

#include <sched.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>

#include "check.hpp"
#include "checking.hpp"
#include "exhausted.hpp"
#include "findings.hpp"
#include "folder.hpp"
#include "formats.hpp"
#include "baseline.hpp"
#include "exclusion.hpp"
#include "joining.hpp"
#include "output.hpp"
#include "pipeline.hpp"
#include "ranking.hpp"
#include "seed_folders.hpp"
#include "rules.hpp"
#include "summary.hpp"
#include "text.hpp"

namespace {

// More threads than processors only wait, and some thousands cannot even be made.
unsigned cappedJobs(unsigned jobs) {
    constexpr unsigned most = 256;
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    const unsigned available =
        sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? static_cast<unsigned>(CPU_COUNT(&allowed)) : 1;
    return std::clamp(std::min(jobs, available), 1u, most);
}

// Reads each baseline's runs.csv, judges its runs under this run's limit and
// rules, and compares the campaigns it pairs. False, with error, for a label
// that names no campaign on either side.
bool compareBaselines(const Options& options, unsigned threads, Report& report, std::vector<std::string>& warnings,
                      std::string& error) {
    std::map<std::string, Report> read;  // by runs.csv path, each read once
    for (const BaselineSource& source : options.baselines) {
        if (read.count(source.runs) > 0) continue;
        Report& baseline = read[source.runs];
        baseline.clock = options.clock;
        baseline.scoring = options.scoring;
        CampaignSource runs;
        runs.directory = source.runs;
        runs.table = TableKind::Runs;
        std::ostringstream err;
        if (!readCampaigns({runs}, threads, false, baseline, err, error)) return false;
        std::cerr << err.str();  // the baseline's rows left out
        judgeCampaigns(baseline, options.timeout, &warnings);
        // Compared by the same rule: its runs.csv gives its proofs and models' checks again.
        if (options.certified) requireCertificates(baseline);
    }
    // What this report leaves out, its baselines leave out too: an instance left out is no regression.
    for (auto& [runs, baseline] : read)
        leaveOutLike(baseline, report, {options.excludes, false, false});
    const auto labelled = [](const std::vector<Campaign>& campaigns, const std::string& label) -> std::optional<std::size_t> {
        for (std::size_t c = 0; c < campaigns.size(); ++c)
            if (campaigns[c].label == label) return c;
        return std::nullopt;
    };
    std::map<std::string, std::vector<std::pair<std::size_t, std::size_t>>> pairs;
    std::set<std::size_t> paired;
    for (const BaselineSource& source : options.baselines) {
        const Report& baseline = read[source.runs];
        if (source.label.empty()) {
            for (std::size_t c = 0; c < report.campaigns.size(); ++c)
                if (const auto b = labelled(baseline.campaigns, report.campaigns[c].label); b && paired.insert(c).second)
                    pairs[source.runs].emplace_back(c, *b);
            continue;
        }
        const auto c = labelled(report.campaigns, source.label);
        const auto b = labelled(baseline.campaigns, source.baseline);
        if (!c || !b) {
            error = "--baseline " + source.label + "=" + source.runs + ":" + source.baseline + ": " +
                    (!c ? "no campaign " + source.label + " in this report" : "no campaign " + source.baseline + " in " + source.runs);
            return false;
        }
        if (paired.insert(*c).second) pairs[source.runs].emplace_back(*c, *b);
    }
    for (std::size_t c = 0; c < report.campaigns.size(); ++c)
        if (paired.count(c) == 0)
            warnings.push_back("campaign " + report.campaigns[c].label + " has no campaign of its label in the baseline");
    report.baselined = true;
    for (const auto& [runs, campaigns] : pairs) compareWithBaseline(report, read[runs], campaigns);
    return true;
}

// The resamples asked for are drawn or refused, never fewer (a default number
// is lowered to fit): refused when the bootstrap's memory would pass its bound.
int tooManyResamples(std::size_t resamples, std::size_t campaigns) {
    std::cerr << "quorvex-report: --resamples " << resamples << ": for " << campaigns
              << (campaigns == 1 ? " campaign, " : " campaigns, ")
              << bootstrapOverBound(campaigns, resamples) << "; at most " << resamplesWithin(campaigns, kBootstrapMemory)
              << " fit\n";
    return 2;
}

// Fewer resamples drawn than asked (a default number lowered to fit): why.
std::string fewerResamples(std::size_t drawn, std::size_t asked, std::size_t campaigns, std::size_t instances,
                           const std::string& overBound) {
    const std::string fewer = "ranking.csv: " + std::to_string(drawn) + " bootstrap resamples rather than " +
                              std::to_string(asked) + ", for ";
    if (!overBound.empty())
        return fewer + std::to_string(campaigns) + (campaigns == 1 ? " campaign: " : " campaigns: ") + overBound;
    return fewer + std::to_string(instances) + " instances; --resamples " + std::to_string(asked) + " draws them all";
}

// --check-proofs: the checks run into the temporary folder's proofs/, those the
// earlier report at the output kept reused. False when it cannot be written.
bool runProofChecks(const Options& options, const ReportFolder& folder, unsigned threads, const Report& report,
                    CheckOutcomes& outcomes, std::vector<std::string>& warnings) {
    CheckSettings settings;
    settings.command = options.checkCommand;
    settings.words = options.checkWords;
    settings.program = options.checkProgram;
    settings.proofName = options.proofName;
    settings.limit = options.proofLimit;
    settings.jobs = threads;
    settings.recheck = options.recheckProofs;
    settings.folder = folder.temporary();
    std::error_code failure;
    if (std::filesystem::is_directory(options.output + "/proofs", failure)) settings.earlier = options.output;
    onStop(killRunningChecks);
    std::string error;
    if (!checkProofs(report, settings, outcomes, warnings, error)) {
        std::cerr << "quorvex-report: " << terminalText(error) << '\n';
        return false;
    }
    return true;
}

// The checks' verdicts into the runs they checked, over what a side file said.
void takeProofChecks(Report& report, const CheckOutcomes& outcomes, const std::string& folder,
                     std::vector<std::string>& warnings) {
    for (std::size_t c = 0; c < outcomes.size() && c < report.campaigns.size(); ++c)
        for (std::size_t r = 0; r < outcomes[c].size() && r < report.campaigns[c].runs.size(); ++r) {
            if (!outcomes[c][r]) continue;
            std::string error;
            if (const std::optional<ProofFact> proof = checkedProof(*outcomes[c][r], folder, error))
                restateProof(report.campaigns[c].runs[r], *proof);
            else if (!error.empty())
                warnings.push_back("the proof check of " + report.campaigns[c].label + ": " +
                                   report.campaigns[c].runs[r].log.str() + " cannot be read back: " + error);
        }
}

void printWarnings(const std::vector<std::string>& warnings) {
    for (const std::string& warning : warnings) std::cerr << "quorvex-report: warning: " << terminalText(warning) << '\n';
}

int reportInto(const Options& options, ReportFolder& folder, Report& report) {
    std::string error;
    // A campaign a folder or archive: enough of them may refuse the resamples before a log is read.
    if (options.resamplesGiven) {
        const std::size_t folders = static_cast<std::size_t>(std::count_if(
            options.campaigns.begin(), options.campaigns.end(),
            [](const CampaignSource& source) { return source.table == TableKind::None; }));
        if (!bootstrapOverBound(folders, options.resamples).empty()) return tooManyResamples(options.resamples, folders);
    }
    // The metadata is read first: a file that cannot be read stops the run before the logs are.
    Metadata metadata;
    std::vector<std::string> warnings;
    for (const std::string& file : options.metadataFiles)
        if (!readMetadata(file, metadata, warnings, error)) {
            std::cerr << "quorvex-report: " << terminalText(error) << '\n';
            return 1;
        }
    report.clock = options.clock;
    report.scoring = options.scoring;
    report.folder = options.output;
    report.keepModels = !options.formulaFolders.empty();
    // The formulas are found first, so that only a model that has one is kept while the logs are read.
    if (report.keepModels) report.formulas = findFormulas(options.formulaFolders, warnings);
    readModels(report.keepModels);
    useFields(options.fields);
    const unsigned threads = options.jobs != 0 ? cappedJobs(options.jobs) : threadCount();
    TableSettings tables;
    tables.limit = options.timeout;
    tables.clock = options.clock;
    tables.metadata = &metadata;
    if (!readCampaigns(options.campaigns, threads, !options.quiet, report, std::cerr, error, options.output, tables)) {
        std::cerr << "quorvex-report: " << terminalText(error) << '\n';
        return 1;
    }
    for (std::string& warning : fieldWarnings()) warnings.push_back(std::move(warning));
    // Only repeated runs make folders of the same instances seeds: without the
    // option they stay families, as a folder of configurations' folders reads.
    report.replicates = options.replicates;
    if (report.replicates) findSeedFolders(report);
    std::vector<std::pair<std::size_t, std::size_t>> scatters = options.scatters;
    if (!options.scatterLabels.empty()) {
        std::vector<std::string> labels;
        for (const Campaign& campaign : report.campaigns) labels.push_back(campaign.label);
        if (!scatterPairs(options.scatterLabels, labels, scatters, error)) {
            std::cerr << "quorvex-report: " << terminalText(error) << '\n';
            return 2;
        }
    }
    judgeCampaigns(report, options.timeout, &warnings);
    checkAnswers(report, !options.formulaFolders.empty(), metadata, threads, warnings);
    // Each UNSAT run's check, as the runs stand; the kept outputs are read as checker output.
    CheckOutcomes proofChecks;
    if (!options.checkCommand.empty() && !runProofChecks(options, folder, threads, report, proofChecks, warnings))
        return 1;
    takeProofChecks(report, proofChecks, folder.temporary(), warnings);
    joinTables(report);
    // After the models' checks: a SAT answer is certified by its verified model.
    if (options.certified) {
        requireCertificates(report);
        // Without formulas no model is checked: say why every SAT answer went unsolved.
        std::size_t sat = 0;
        for (const Campaign& campaign : report.campaigns)
            for (const Run& run : campaign.runs) sat += run.status == Status::Sat && run.check == Run::Check::Uncertified;
        if (options.formulaFolders.empty() && sat > 0)
            warnings.push_back("--certified without --cnf: " + std::to_string(sat) +
                               (sat == 1 ? " SAT answer counts" : " SAT answers count") +
                               " as unsolved, as no model is checked");
    }
    const LeaveOut leaveOut{options.excludes, !options.formulaFolders.empty() && !options.keepUnchecked,
                            options.keepUnchecked};
    leaveOutInstances(report, leaveOut, warnings);
    tally(report, warnings);
    const std::size_t campaigns = report.campaigns.size();
    const std::string overBound = report.instances.empty() ? "" : bootstrapOverBound(campaigns, options.resamples);
    if (options.resamplesGiven && !overBound.empty()) return tooManyResamples(options.resamples, campaigns);
    // runs.csv, the plots and the page's data on the runs are made while the ranking is.
    OutputsAhead ahead(report, folder.temporary(), scatters);
    const std::size_t resamples = rankCampaigns(report, {options.resamples, options.seed, threads, !options.resamplesGiven});
    // overBound is empty where there are no instances.
    if (resamples < options.resamples && !report.instances.empty())
        warnings.push_back(fewerResamples(resamples, options.resamples, campaigns, report.instances.size(), overBound));
    if (!options.baselines.empty() && !compareBaselines(options, threads, report, warnings, error)) {
        std::cerr << "quorvex-report: " << terminalText(error) << '\n';
        return 2;
    }
    printWarnings(warnings);
    writeFindings(report, std::cerr);

    warnings.clear();
    const bool written = writeReport(report, ahead, warnings, error);
    printWarnings(warnings);
    if (!written) {
        std::cerr << "quorvex-report: " << terminalText(error) << '\n';
        return 1;
    }
    if (const FolderStatus status = folder.commit(error); status != FolderStatus::Ready) {
        std::cerr << "quorvex-report: " << terminalText(error) << '\n';
        return status == FolderStatus::Refused ? 2 : 1;
    }
    if (report.unreadable > 0)
        std::cerr << "quorvex-report: " << report.unreadable << (report.unreadable == 1 ? " log" : " logs")
                  << " could not be read\n";
    if (report.unlisted > 0)
        std::cerr << "quorvex-report: " << report.unlisted << (report.unlisted == 1 ? " directory" : " directories")
                  << " could not be listed\n";
    if (report.unreadable > 0 || report.unlisted > 0) return 1;
    const bool regressed = std::any_of(report.regressions.begin(), report.regressions.end(),
                                       [](const RegressionRow& row) { return row.regression; });
    return options.failOnRegression && regressed ? 3 : 0;
}

// The last run's report, left for the process's end to take back: freeing a
// million runs piece by piece takes longer than the rest of the exit.
Report* finished = nullptr;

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
        std::cerr << "quorvex-report: " << terminalText(error) << '\n';
        return status == FolderStatus::Refused ? 2 : 1;
    }
    // Nothing the run reads may lie where the report goes: replacing it would delete the input.
    std::vector<std::string> inputs = options.formulaFolders;
    inputs.insert(inputs.end(), options.metadataFiles.begin(), options.metadataFiles.end());
    // A campaign folder in it is refused with the folder itself, and the output folder is never read as one.
    for (const CampaignSource& campaign : options.campaigns)
        if (campaign.table != TableKind::None || !std::filesystem::is_directory(campaign.directory))
            inputs.push_back(campaign.directory);
    for (const BaselineSource& baseline : options.baselines) inputs.push_back(baseline.runs);
    if (const FolderStatus status = folder.refuseInputsInside(inputs, error); status != FolderStatus::Ready) {
        std::cerr << "quorvex-report: " << terminalText(error) << '\n';
        return 2;
    }
    // Memory that runs out stops the run like any failure: the temporary folder
    // goes with the folder's end, and an earlier report stays as it was.
    try {
        auto report = std::make_unique<Report>();
        const int status = reportInto(options, folder, *report);
        delete finished;
        finished = report.release();
        return status;
    } catch (const MemoryExhausted& exhausted) {
        std::cerr << "quorvex-report: " << terminalText(exhausted.what()) << '\n';
    } catch (const std::bad_alloc&) {
        std::cerr << "quorvex-report: out of memory\n";
    }
    return 1;
}
