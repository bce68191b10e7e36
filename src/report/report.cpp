// Names of the report's statuses, as runs.csv and the page write them; the
// texts runs share; the campaign a run belongs to.
#include "report.hpp"

#include <array>
#include <functional>
#include <mutex>
#include <ostream>
#include <deque>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t shardCount = 64;

// In shards by hash, so that the workers naming their runs seldom wait for one
// another. A shard keeps its texts in a deque, where they stay put (the runs
// point into it), and finds them by an open-addressed table of pointers: a
// million distinct instance names cost some fifty bytes each beyond their text.
class TextShard {
public:
    std::mutex lock;

    const std::string* find(std::string_view text, std::size_t hash) {
        if (slots_.empty()) slots_.assign(16, nullptr);
        std::size_t at = probe(hash);
        for (; slots_[at]; at = (at + 1) & (slots_.size() - 1))
            if (*slots_[at] == text) return slots_[at];
        // Kept at most half full, so that a miss ends soon.
        if (2 * (texts_.size() + 1) > slots_.size()) {
            grow();
            for (at = probe(hash); slots_[at]; at = (at + 1) & (slots_.size() - 1)) {}
        }
        const std::string* added = &texts_.emplace_back(text);
        slots_[at] = added;
        return added;
    }

private:
    std::size_t probe(std::size_t hash) const { return (hash / shardCount) & (slots_.size() - 1); }
    void grow() {
        std::vector<const std::string*> old(slots_.size() * 2, nullptr);
        old.swap(slots_);
        for (const std::string* text : old)
            if (text) {
                std::size_t at = probe(std::hash<std::string_view>()(*text));
                while (slots_[at]) at = (at + 1) & (slots_.size() - 1);
                slots_[at] = text;
            }
    }
    std::deque<std::string> texts_;
    std::vector<const std::string*> slots_;  // a power of two long
};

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
    const std::size_t hash = std::hash<std::string_view>()(text);
    TextShard& shard = shards()[hash % shardCount];
    const std::string* found;
    {
        const std::lock_guard<std::mutex> held(shard.lock);
        found = shard.find(text, hash);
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
