// Leaving instances out of every score: the one step after the joining where
// an instance's runs leave the campaigns' scored runs.
#include "exclusion.hpp"

#include <fnmatch.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string_view>

namespace {

// The family an instance is tallied under: that of the first campaign, in command-line order, with a log of it.
std::map<std::string, std::string, std::less<>> familiesOf(const Report& report) {
    std::map<std::string, std::string, std::less<>> families;
    for (const Campaign& campaign : report.campaigns)
        for (const Run& run : campaign.runs) families.try_emplace(run.instance.str(), run.family.str());
    return families;
}

// The first pattern that names the instance (by name, or by family after "family:"); none for no pattern.
const std::string* patternOf(const std::vector<std::string>& patterns, const std::string& instance,
                             const std::string& family) {
    constexpr std::string_view byFamily = "family:";
    for (const std::string& pattern : patterns) {
        const bool onFamily = pattern.starts_with(byFamily);
        const std::string glob = onFamily ? pattern.substr(byFamily.size()) : pattern;
        if (fnmatch(glob.c_str(), (onFamily ? family : instance).c_str(), 0) == 0) return &pattern;
    }
    return nullptr;
}

// Moves the runs of the instances why names a cause for into each campaign's leftOut.
void moveOut(Report& report, const std::function<const std::string*(const std::string&)>& why) {
    for (Campaign& campaign : report.campaigns) {
        std::vector<Run> kept;
        kept.reserve(campaign.runs.size());
        for (std::size_t r = 0; r < campaign.runs.size(); ++r) {
            Run& run = campaign.runs[r];
            if (why(run.instance.str()))
                campaign.leftOut.emplace_back(r, std::move(run));
            else
                kept.push_back(std::move(run));
        }
        campaign.runs = std::move(kept);
    }
}

// Why an earlier report left an instance out, as its runs.csv says; none for no such report.
const std::string* leftBefore(const Report& report, const std::string& instance) {
    for (const Campaign& campaign : report.campaigns)
        if (const auto found = campaign.leftBefore.find(instance); found != campaign.leftBefore.end()) return &found->second;
    return nullptr;
}

bool formulaCause(std::string_view why) { return why == "not CNF" || why == "formula unreadable"; }

}  // namespace

void leaveOutInstances(Report& report, const LeaveOut& asked, std::vector<std::string>& warnings) {
    bool before = false;
    for (const Campaign& campaign : report.campaigns) before = before || !campaign.leftBefore.empty();
    if (asked.patterns.empty() && !asked.unchecked && !before) return;
    std::map<std::string, std::size_t> byPattern;
    std::size_t notCnf = 0;
    std::vector<std::pair<std::string, std::size_t>> earlier;  // by the earlier reports' causes, in the order first met
    for (const auto& [instance, family] : familiesOf(report)) {
        if (const std::string* pattern = patternOf(asked.patterns, instance, family)) {
            report.leftOut.emplace(instance, "--exclude " + *pattern);
            ++byPattern[*pattern];
            continue;
        }
        // A formula found but not read whole: nothing its runs answered can be checked against it.
        const auto check = report.checks.find(instance);
        if (asked.unchecked && check != report.checks.end() && !check->second.formula.empty() &&
            !check->second.problem.empty()) {
            const std::string& problem = check->second.problem;
            const bool cnf = !problem.starts_with("not CNF") && !problem.starts_with("empty");
            report.leftOut.emplace(instance, cnf ? "formula unreadable" : "not CNF");
            ++notCnf;
            continue;
        }
        const std::string* why = leftBefore(report, instance);
        if (!why || (asked.keepUnchecked && formulaCause(*why))) continue;
        report.leftOut.emplace(instance, *why);
        const std::string cause = formulaCause(*why) ? "formula not CNF or unreadable" : *why;
        auto at = std::find_if(earlier.begin(), earlier.end(), [&](const auto& seen) { return seen.first == cause; });
        if (at == earlier.end()) at = earlier.insert(earlier.end(), {cause, 0});
        ++at->second;
    }
    if (report.leftOut.empty() && asked.patterns.empty()) return;
    moveOut(report, [&](const std::string& instance) -> const std::string* {
        const auto found = report.leftOut.find(instance);
        return found == report.leftOut.end() ? nullptr : &found->second;
    });
    const auto instances = [](std::size_t n) { return std::to_string(n) + (n == 1 ? " instance" : " instances"); };
    if (!asked.patterns.empty()) {
        std::size_t total = 0;
        std::string each;
        for (const std::string& pattern : asked.patterns) {
            if (report.leftOutBy.size() > 0 && std::any_of(report.leftOutBy.begin(), report.leftOutBy.end(),
                                                           [&](const auto& cause) { return cause.first == "--exclude " + pattern; }))
                continue;  // a pattern given twice leaves out what it did the first time
            const std::size_t n = byPattern[pattern];
            total += n;
            report.leftOutBy.emplace_back("--exclude " + pattern, n);
            each += (each.empty() ? "" : ", ") + std::to_string(n) + " by " + pattern;
        }
        warnings.push_back("--exclude left out " + instances(total) + " of every score and table (" + each +
                           "); runs.csv keeps their runs");
    }
    if (!earlier.empty()) {
        std::size_t total = 0;
        std::string each;
        for (const auto& [cause, n] : earlier) {
            total += n;
            each += (each.empty() ? "" : ", ") + std::to_string(n) + " by " + cause;
        }
        report.leftOutBy.emplace_back("as an earlier report", total);
        warnings.push_back(instances(total) + " left out of every score as the earlier report that wrote their runs left " +
                           (total == 1 ? "it" : "them") + " out (" + each + ")");
    }
    if (notCnf > 0) {
        report.leftOutBy.emplace_back("formula not CNF or unreadable", notCnf);
        warnings.push_back(instances(notCnf) + " left out of every score: " + (notCnf == 1 ? "its formula is" : "their formulas are") +
                           " not CNF or cannot be read (runs.csv keeps the runs, its check column says why; "
                           "--keep-unchecked counts them)");
    }
}

void leaveOutLike(Report& baseline, const Report& report, const LeaveOut& asked) {
    if (report.leftOut.empty() && asked.patterns.empty()) return;
    const auto families = familiesOf(baseline);
    moveOut(baseline, [&](const std::string& instance) -> const std::string* {
        if (const auto found = report.leftOut.find(instance); found != report.leftOut.end()) return &found->second;
        const auto family = families.find(instance);
        return patternOf(asked.patterns, instance, family == families.end() ? std::string() : family->second);
    });
}
