// Joining results tables to log campaigns by formula hash, then filling the
// answers a table does not give.
#include "joining.hpp"

#include <algorithm>
#include <map>
#include <set>

#include "rules.hpp"

// Works in passes whose order matters: index the log campaigns by formula hash, rename the table
// rows that match, move the renamed instances' checks, then fill in answers and restore the order.
// Families and answers are looked up by instance name, so they are right only once the renaming is
// done. Without a table campaign nothing changes.
void joinTables(Report& report) {
    bool tables = false;
    for (const Campaign& campaign : report.campaigns) tables = tables || campaign.kind == CampaignKind::Table;
    if (!tables) return;

    // The log instances by their formulas' hashes, and the answer the first campaign that solved each gave.
    std::map<std::string, std::string> logByHash;
    std::map<std::string, Status> logAnswer;
    for (const Campaign& campaign : report.campaigns) {
        if (campaign.kind == CampaignKind::Table) continue;
        for (const Run& run : campaign.runs) {
            if (solvedRight(run) && satOrUnsat(run.status)) logAnswer.try_emplace(run.instance, run.status);
            // Where two log instances share a hash, try_emplace keeps the first met, in campaign
            // and then run order, and matching table rows take that name.
            if (const auto check = report.checks.find(run.instance); check != report.checks.end() && !check->second.hash.empty())
                logByHash.try_emplace(check->second.hash, run.instance);
        }
    }
    // A set, since several tables may rename the same instance while its check can move only once.
    std::set<std::string> renamed;
    for (Campaign& campaign : report.campaigns) {
        if (campaign.kind != CampaignKind::Table) continue;
        for (Run& run : campaign.runs) {
            const auto hash = report.tableHashes.find(run.instance);
            if (hash == report.tableHashes.end()) continue;
            const auto log = logByHash.find(hash->second);
            if (log == logByHash.end() || log->second == run.instance) continue;
            renamed.insert(run.instance);
            run.instance = log->second;
        }
    }
    // A renamed row's instance is the log's: its check and family are the log instance's.
    for (const std::string& name : renamed) {
        const auto old = report.checks.find(name);
        if (old == report.checks.end()) continue;
        // Copied before the erase, which destroys the strings old points to.
        const std::string hash = old->second.hash, family = old->second.family;
        report.checks.erase(old);
        const auto log = logByHash.find(hash);
        if (log == logByHash.end()) continue;
        InstanceCheck& check = report.checks[log->second];
        // The log instance's own family wins; the table's only fills a gap.
        if (check.family.empty()) check.family = family;
    }
    for (Campaign& campaign : report.campaigns) {
        if (campaign.kind != CampaignKind::Table) continue;
        bool moved = false;
        for (std::size_t r = 0; r < campaign.runs.size(); ++r) {
            Run& run = campaign.runs[r];
            // Every rename is already done, so neighbours compare by final names: rows a, b with a
            // renamed to z give z > b, and the campaign is sorted again.
            moved = moved || (r > 0 && campaign.runs[r - 1].instance > run.instance);
            const auto check = report.checks.find(run.instance);
            if (check != report.checks.end() && !check->second.family.empty()) run.family = check->second.family;
            // Comes after the family is set, so unsolved rows and those with an answer get theirs
            // too.
            if (run.status != Status::Solved) continue;
            std::optional<Status> answer;
            if (check != report.checks.end() && check->second.expected) answer = check->second.expected;
            if (const auto log = logAnswer.find(run.instance); !answer && log != logAnswer.end()) answer = log->second;
            if (!answer) continue;
            // Set before judgeRun, so that the run is judged with its answer.
            run.end.answer = *answer;
            judgeRun(run, campaign.limit, report.clock);
        }
        // Still in instance order, as every campaign's runs are.
        if (moved)
            std::stable_sort(campaign.runs.begin(), campaign.runs.end(),
                             [](const Run& a, const Run& b) { return a.instance < b.instance; });
    }
}
