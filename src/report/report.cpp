// Names of the report's statuses, as runs.csv and the page write them; the
// texts runs share; the campaign a run belongs to.
#include "report.hpp"

#include <array>
#include <functional>
#include <mutex>
#include <ostream>
#include <unordered_set>

namespace {

// In shards by hash, so that the workers naming their runs seldom wait for one another.
struct TextShard {
    std::mutex lock;
    std::unordered_set<std::string> texts;  // nodes stay put: the runs point into them
};
constexpr std::size_t shardCount = 64;

std::array<TextShard, shardCount>& shards() {
    static auto* const pool = new std::array<TextShard, shardCount>;  // never destroyed: runs may outlive static objects
    return *pool;
}

}  // namespace

const std::string* SharedText::intern(std::string_view text) {
    if (text.empty()) return nullptr;
    // Most texts repeat those just seen on the same thread: a few are looked up without a lock.
    thread_local std::array<const std::string*, 8> recent{};
    thread_local std::size_t next = 0;
    for (const std::string* known : recent)
        if (known && *known == text) return known;
    TextShard& shard = shards()[std::hash<std::string_view>()(text) % shardCount];
    const std::string* found;
    {
        const std::lock_guard<std::mutex> held(shard.lock);
        const auto at = shard.texts.find(std::string(text));
        found = at != shard.texts.end() ? &*at : &*shard.texts.emplace(text).first;
    }
    recent[next] = found;
    next = (next + 1) % recent.size();
    return found;
}

const std::string& SharedText::none() {
    static const std::string empty;
    return empty;
}

std::ostream& operator<<(std::ostream& out, const SharedText& text) { return out << text.str(); }
std::ostream& operator<<(std::ostream& out, const CompactText& text) { return out << text.view(); }

const char* statusName(Status status) {
    switch (status) {
        case Status::Sat: return "SAT";
        case Status::Unsat: return "UNSAT";
        case Status::Unknown: return "UNKNOWN";
        case Status::Timeout: return "TIMEOUT";
        case Status::Memout: return "MEMOUT";
        case Status::Error: return "ERROR";
    }
    return "UNKNOWN";
}

const Campaign& campaignOf(const Report& report, const Run& run) {
    const std::less<const Run*> before;
    for (const Campaign& campaign : report.campaigns)
        if (!campaign.runs.empty() && !before(&run, campaign.runs.data()) && before(&run, campaign.runs.data() + campaign.runs.size()))
            return campaign;
    static const Campaign none;
    return none;
}
