// Where a log's run sits in its campaign, and adding a read run to it.
#include "parts.hpp"

#include <ostream>

#include "text.hpp"

std::string_view directoryOf(std::string_view relative) {
    const std::size_t slash = relative.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : relative.substr(0, slash);
}

std::string_view fileNameOf(std::string_view relative) {
    const std::size_t slash = relative.rfind('/');
    return slash == std::string_view::npos ? relative : relative.substr(slash + 1);
}

void placeRun(std::string_view relative, Run& run) {
    run.instance = validUtf8(instanceName(fileNameOf(relative)));
    if (const std::size_t top = relative.find('/'); top != std::string_view::npos)
        run.family = validUtf8(relative.substr(0, top));
}

// A model costs memory until its formula is read: kept only for a SAT claim whose formula was found.
namespace {

bool wantsModel(const Report& report, const Run& run) {
    return report.keepModels && run.claim() == Status::Sat && report.formulas.count(run.instance) > 0;
}

}  // namespace

void addRun(Report& report, Campaign& campaign, Run&& run, const std::string& unreadable, std::ostream& err) {
    if (!run.end.readError.empty()) {
        ++report.unreadable;
        err << "quorvex-report: cannot read " << unreadable << '\n';
    }
    if (!wantsModel(report, run)) run.model.reset();
    campaign.runs.push_back(std::move(run));
}
