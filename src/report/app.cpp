// quorvex-report's run, from parsed options to the written folder and the exit status.
#include "app.hpp"

#include <iostream>

#include "output.hpp"
#include "pipeline.hpp"
#include "summary.hpp"

namespace {

std::string joined(const std::vector<std::string>& labels) {
    std::string text;
    for (const std::string& label : labels) text += (text.empty() ? "" : ", ") + label;
    return text;
}

}  // namespace

int runReport(const Options& options) {
    Report report;
    std::string error;
    const unsigned threads = options.jobs != 0 ? options.jobs : threadCount();
    if (!readCampaigns(options.campaigns, threads, !options.quiet, report, std::cerr, error)) {
        std::cerr << "quorvex-report: " << validUtf8(error) << '\n';
        return 1;
    }
    std::vector<std::string> warnings;
    summarise(report, options.timeout, warnings);
    for (const std::string& warning : warnings) std::cerr << "quorvex-report: warning: " << validUtf8(warning) << '\n';
    // Two answers to one instance mean a solver is wrong.
    for (const Disagreement& disagreement : report.disagreements)
        std::cerr << "quorvex-report: disagreement on " << validUtf8(disagreement.instance) << ": SAT by "
                  << validUtf8(joined(disagreement.satCampaigns)) << ", UNSAT by "
                  << validUtf8(joined(disagreement.unsatCampaigns)) << '\n';

    warnings.clear();
    const bool written = writeReport(report, options.output, warnings, error);
    for (const std::string& warning : warnings) std::cerr << "quorvex-report: warning: " << validUtf8(warning) << '\n';
    if (!written) {
        std::cerr << "quorvex-report: " << validUtf8(error) << '\n';
        return 1;
    }
    if (report.unreadable > 0) {
        std::cerr << "quorvex-report: " << report.unreadable << (report.unreadable == 1 ? " log" : " logs")
                  << " could not be read\n";
        return 1;
    }
    return 0;
}
