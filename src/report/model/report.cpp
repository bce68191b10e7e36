// Names of the report's statuses, as runs.csv and the page write them; the
// texts runs share; the campaign a run belongs to.
#include "report.hpp"

#include <array>
#include <atomic>
#include <cstdint>
#include <new>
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

namespace {

// The rare texts' table: slots in chunks that never move, so that a text is
// read without the lock; slots let go are taken again first.
class RareTexts {
public:
    std::uint32_t store(std::string_view text) {
        CompactText held(text);  // made before the lock is taken
        const std::lock_guard<std::mutex> hold(lock_);
        std::uint32_t id;
        if (!free_.empty()) {
            id = free_.back();
            free_.pop_back();
        } else {
            if (next_ >= chunkSize * chunkCount) throw std::bad_alloc();
            id = next_++;
            std::atomic<CompactText*>& chunk = chunks_[id / chunkSize];
            if (!chunk.load(std::memory_order_relaxed)) chunk.store(new CompactText[chunkSize], std::memory_order_release);
        }
        slot(id) = std::move(held);
        return id;
    }
    std::string_view held(std::uint32_t id) { return slot(id).view(); }
    void release(std::uint32_t id) noexcept {
        CompactText gone;
        const std::lock_guard<std::mutex> hold(lock_);
        gone = std::move(slot(id));  // its block is freed after the lock
        try {
            free_.push_back(id);
        } catch (...) {  // the slot is lost, not the text's owner: nothing to undo
        }
    }

private:
    static constexpr std::uint32_t chunkSize = 1u << 12, chunkCount = 1u << 16;
    CompactText& slot(std::uint32_t id) { return chunks_[id / chunkSize].load(std::memory_order_acquire)[id % chunkSize]; }
    std::mutex lock_;
    std::uint32_t next_ = 1;  // 0 is the empty text
    std::vector<std::uint32_t> free_;
    std::array<std::atomic<CompactText*>, chunkCount> chunks_{};
};

RareTexts& rareTexts() {
    static auto* const table = new RareTexts;  // never destroyed: runs may outlive static objects
    return *table;
}

}  // namespace

std::uint32_t RareText::store(std::string_view text) { return text.empty() ? 0 : rareTexts().store(text); }
std::string_view RareText::held(std::uint32_t id) { return rareTexts().held(id); }
void RareText::release(std::uint32_t id) noexcept {
    if (id != 0) rareTexts().release(id);
}
std::ostream& operator<<(std::ostream& out, const RareText& text) { return out << text.view(); }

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
        case Status::Solved: return "SOLVED";
    }
    return "UNKNOWN";
}

namespace {

// In the enum's order, so that a rule indexes its name.
constexpr std::array<std::string_view, 20> ruleNames = {
    "",         "ReadError",  "SolverError", "NotStarted", "Crash",       "TwoAnswers", "WrapperFailure",
    "WrapperVerdict", "OverLimit", "MemoryMessage", "Stopped", "SolverLimit", "AtLimit", "EmptyLog",
    "Unfinished", "OtherSignal", "EndedEarly", "Answer", "NoOutput", "NoAnswer"};
static_assert(static_cast<std::size_t>(Rule::NoAnswer) + 1 == ruleNames.size(), "a name for every rule");

}  // namespace

std::string_view ruleName(Rule rule) {
    const auto at = static_cast<std::size_t>(rule);
    return at < ruleNames.size() ? ruleNames[at] : std::string_view();
}

std::optional<Rule> ruleNamed(std::string_view name) {
    if (name.empty()) return std::nullopt;
    for (std::size_t at = 1; at < ruleNames.size(); ++at)
        if (ruleNames[at] == name) return static_cast<Rule>(at);
    return std::nullopt;
}

const Campaign& campaignOf(const Report& report, const Run& run) {
    const std::less<const Run*> before;
    for (const Campaign& campaign : report.campaigns)
        if (!campaign.runs.empty() && !before(&run, campaign.runs.data()) && before(&run, campaign.runs.data() + campaign.runs.size()))
            return campaign;
    static const Campaign none;
    return none;
}
