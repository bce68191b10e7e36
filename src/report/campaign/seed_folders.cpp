// Telling seeds' folders from families' folders.
#include "seed_folders.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <string_view>

#include "naming.hpp"

namespace {

std::string_view topFolder(std::string_view log) {
    const std::size_t slash = log.find('/');
    return slash == std::string_view::npos ? std::string_view() : log.substr(0, slash);
}

// The family of a run under its seed's folder: the next folder down, unless
// that folder is the instance's own (X/stdout.txt).
std::string_view familyUnderSeed(std::string_view log, std::string_view instance) {
    const std::size_t top = log.find('/');
    const std::string_view rest = log.substr(top + 1);
    const std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return {};
    const std::string_view folder = rest.substr(0, slash);
    return instanceFolderName(folder) == instance ? std::string_view() : folder;
}

}  // namespace

void findSeedFolders(Report& report) {
    for (Campaign& campaign : report.campaigns) {
        if (campaign.kind != CampaignKind::Logs || campaign.runs.empty()) continue;
        std::map<std::string_view, std::set<std::string_view>> held;
        bool everyInOne = true;
        for (const Run& run : campaign.runs) {
            const std::string_view top = topFolder(run.log.view());
            if (top.empty()) {
                everyInOne = false;
                break;
            }
            held[top].insert(run.instance.str());
        }
        if (!everyInOne || held.size() < 2) continue;
        // Families never share an instance; seeds' folders share them all, but for a few
        // runs lost: each shares more than half of its instances, and of the first's, with the first.
        const std::set<std::string_view>& first = held.begin()->second;
        const auto seedsAlike = [&first](const auto& folder) {
            const std::set<std::string_view>& own = folder.second;
            std::size_t shared = 0;
            for (const std::string_view instance : own) shared += first.count(instance);
            return 2 * shared > own.size() && 2 * shared > first.size();
        };
        if (!std::all_of(held.begin(), held.end(), seedsAlike)) continue;
        campaign.seedFolders = true;
        for (Run& run : campaign.runs) run.family = familyUnderSeed(run.log.view(), run.instance.str());
    }
}

