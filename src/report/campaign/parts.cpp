// Where a log's run sits in its campaign, and adding a read run to it.
#include "parts.hpp"

#include <ostream>

#include "text.hpp"

// The result is a view into the caller's text: "a/b/x.log" gives "a/b", while "x.log" gives an
// empty view.
std::string_view directoryOf(std::string_view relative) {
    const std::size_t slash = relative.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : relative.substr(0, slash);
}

std::string_view fileNameOf(std::string_view relative) {
    const std::size_t slash = relative.rfind('/');
    return slash == std::string_view::npos ? relative : relative.substr(slash + 1);
}

// Names are kept as their bytes: two files whose names are not UTF-8 are two instances.
std::string instanceOf(std::string_view relative) { return instanceName(fileNameOf(relative)); }

void placeRun(std::string_view relative, Run& run, std::size_t level) {
    // Above level 0, the path up to the instance's folder places the run.
    const std::string_view named = instancePath(relative, level);
    run.instance = level == 0 ? instanceOf(named) : instanceFolderName(fileNameOf(named));
    if (const std::size_t top = named.find('/'); top != std::string_view::npos)
        run.family = named.substr(0, top);
}

bool formulaChecks(const Report& report, const std::string& instance) {
    return report.keepModels && report.formulas.count(instance) > 0;
}

void admitRun(Report& report, Run& run, const std::string& unreadable, std::ostream& err) {
    if (!run.end.readError.empty()) {
        ++report.unreadable;
        err << "quorvex-report: cannot read " << terminalText(unreadable) << '\n';
    }
    // Only a SAT claim has a model to check.
    if (run.claim() != Status::Sat || !formulaChecks(report, run.instance)) run.model.reset();
}

void addRun(Report& report, Campaign& campaign, Run&& run, const std::string& unreadable, std::ostream& err) {
    admitRun(report, run, unreadable, err);
    campaign.runs.push_back(std::move(run));
}
