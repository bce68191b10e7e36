#include "logreader.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace {

// Byte pairs hashed into a table small enough to stay in the first-level cache,
// which the skip loop hits once per step. Collisions only cost extra checks.
constexpr std::size_t pairSlots = 1 << 12;

std::uint16_t pairAt(const unsigned char* p) {
    return static_cast<std::uint16_t>(((p[0] << 6) ^ p[1]) & (pairSlots - 1));
}

}  // namespace

LineFilter::LineFilter(std::vector<std::string> keywords, std::string triggerBytes)
    : keywords_(std::move(keywords)), triggers_(std::move(triggerBytes)) {
    if (keywords_.empty()) return;
    window_ = keywords_.front().size();
    for (const std::string& k : keywords_) window_ = std::min(window_, k.size());
    const std::size_t longest = std::min<std::size_t>(window_ - 1, 255);
    shift_.assign(pairSlots, static_cast<std::uint8_t>(longest));
    candidateSlot_.assign(pairSlots, 0);
    for (std::size_t index = 0; index < keywords_.size(); ++index) {
        const auto* k = reinterpret_cast<const unsigned char*>(keywords_[index].data());
        for (std::size_t j = 1; j < window_; ++j) {
            std::size_t distance = window_ - 1 - j;
            std::uint16_t pair = pairAt(k + j - 1);
            if (distance < shift_[pair]) shift_[pair] = static_cast<std::uint8_t>(distance);
        }
        std::uint16_t last = pairAt(k + window_ - 2);
        if (candidateSlot_[last] == 0) {
            candidates_.emplace_back();
            candidateSlot_[last] = static_cast<std::uint16_t>(candidates_.size());
        }
        candidates_[candidateSlot_[last] - 1].push_back(static_cast<std::uint16_t>(index));
    }
}

void LineFilter::collectKeywords(const unsigned char* data, std::size_t length, std::vector<std::size_t>& hits) const {
    if (length < window_) return;
    // Each step waits on its own look-up; four lanes over four stretches of the
    // block keep the processor busy meanwhile. Lane k checks the windows that
    // start in its stretch, reading up to window_ - 1 bytes into the next one.
    constexpr int lanes = 4;
    const std::size_t windows = length - window_ + 1;
    const std::size_t stretch = (windows + lanes - 1) / lanes;
    std::size_t pos[lanes], stop[lanes];
    std::vector<std::size_t>* found[lanes];
    std::vector<std::size_t> laneHits[lanes - 1];
    for (int k = 0; k < lanes; ++k) {
        std::size_t first = std::min(windows, k * stretch);
        std::size_t last = std::min(windows, first + stretch);
        pos[k] = first + window_ - 1;
        stop[k] = last + window_ - 1;
        found[k] = k == 0 ? &hits : &laneHits[k - 1];
    }
    auto check = [&](int k) {
        std::size_t start = pos[k] + 1 - window_;
        for (std::uint16_t index : candidates_[candidateSlot_[pairAt(data + pos[k] - 1)] - 1]) {
            const std::string& word = keywords_[index];
            if (start + word.size() <= length && std::memcmp(data + start, word.data(), word.size()) == 0) {
                found[k]->push_back(start);
                break;
            }
        }
        ++pos[k];
    };
    // All four lanes step together; the shift loads are independent, so their
    // latencies overlap. No step moves a lane more than the longest shift, so
    // a run of steps can be sized to stay inside every stretch.
    const std::uint8_t* shift = shift_.data();
    const std::size_t longest = window_ - 1;
    for (;;) {
        std::size_t room = SIZE_MAX;
        for (int k = 0; k < lanes; ++k) room = std::min(room, pos[k] < stop[k] ? stop[k] - pos[k] - 1 : 0);
        std::size_t steps = room / longest + (room > 0 ? 1 : 0);
        if (steps == 0) break;
        std::size_t p0 = pos[0], p1 = pos[1], p2 = pos[2], p3 = pos[3];
        std::size_t s0 = 1, s1 = 1, s2 = 1, s3 = 1;
        for (; steps != 0; --steps) {
            s0 = shift[pairAt(data + p0 - 1)];
            s1 = shift[pairAt(data + p1 - 1)];
            s2 = shift[pairAt(data + p2 - 1)];
            s3 = shift[pairAt(data + p3 - 1)];
            if ((s0 == 0) | (s1 == 0) | (s2 == 0) | (s3 == 0)) break;
            p0 += s0, p1 += s1, p2 += s2, p3 += s3;
        }
        pos[0] = p0, pos[1] = p1, pos[2] = p2, pos[3] = p3;
        if (steps == 0) continue;
        const std::size_t s[lanes] = {s0, s1, s2, s3};
        for (int k = 0; k < lanes; ++k) {
            if (s[k] == 0)
                check(k);
            else
                pos[k] += s[k];
        }
    }
    // Lanes that stopped early because another reached its end finish alone.
    for (int k = 0; k < lanes; ++k) {
        while (pos[k] < stop[k]) {
            std::uint8_t s = shift[pairAt(data + pos[k] - 1)];
            if (s != 0)
                pos[k] += s;
            else
                check(k);
        }
    }
    for (auto& more : laneHits) hits.insert(hits.end(), more.begin(), more.end());
}

void LineFilter::collect(const char* data, std::size_t length, std::vector<std::size_t>& hits) const {
    hits.clear();
    collectKeywords(reinterpret_cast<const unsigned char*>(data), length, hits);
    const std::size_t keywordHits = hits.size();
    for (char trigger : triggers_) {
        const char* at = data;
        const char* end = data + length;
        while ((at = static_cast<const char*>(std::memchr(at, trigger, end - at))) != nullptr)
            hits.push_back(static_cast<std::size_t>(at++ - data));
    }
    if (hits.size() > keywordHits) std::sort(hits.begin(), hits.end());
}

LogInput::LogInput(std::size_t blockSize) : blockSize_(std::max<std::size_t>(blockSize, 1)) {}

LogInput::~LogInput() { close(); }

bool LogInput::open(const std::string& path) {
    close();
    // Non-blocking open so that a FIFO named like a log cannot stall the run;
    // blocking reads again afterwards.
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) return false;
    int flags = fcntl(fd_, F_GETFL);
    if (flags >= 0) fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
    return true;
}

void LogInput::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void LogInput::handBlock(const char* data, std::size_t length, const LineFilter& filter,
                         const std::function<void(const std::string&)>& onLine) {
    auto hand = [&](std::size_t start, std::size_t hit) {
        const void* after = std::memchr(data + hit, '\n', length - hit);
        std::size_t stop = after ? static_cast<std::size_t>(static_cast<const char*>(after) - data) : length;
        line_.assign(data + start, stop - start);
        onLine(line_);
        return stop + 1;
    };
    std::size_t from = 0;
    if (filter.passesEveryLine()) {
        while (from < length) from = hand(from, from);
        return;
    }
    filter.collect(data, length, hits_);
    for (std::size_t hit : hits_) {
        if (hit < from) continue;  // in a line already handed on
        const void* before = hit > from ? memrchr(data + from, '\n', hit - from) : nullptr;
        std::size_t start = before ? static_cast<std::size_t>(static_cast<const char*>(before) - data) + 1 : from;
        from = hand(start, hit);
    }
}

void LogInput::forEachLine(const LineFilter& filter, const std::function<void(const std::string&)>& onLine) {
    if (fd_ < 0) return;
    if (buffer_.size() < blockSize_) buffer_.resize(blockSize_);
    std::size_t held = 0;     // bytes in the buffer
    std::size_t scanned = 0;  // of which known to hold no newline
    for (;;) {
        if (held == buffer_.size()) buffer_.resize(buffer_.size() * 2);  // a line longer than the buffer
        ssize_t got = ::read(fd_, buffer_.data() + held, buffer_.size() - held);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        held += static_cast<std::size_t>(got);
        const void* lastNewline = memrchr(buffer_.data() + scanned, '\n', held - scanned);
        if (lastNewline == nullptr) {
            scanned = held;
            continue;
        }
        std::size_t complete = static_cast<const char*>(lastNewline) - buffer_.data() + 1;
        handBlock(buffer_.data(), complete, filter, onLine);
        std::memmove(buffer_.data(), buffer_.data() + complete, held - complete);
        held -= complete;
        scanned = held;
    }
    if (held > 0) handBlock(buffer_.data(), held, filter, onLine);
    // Give back the room a giant line took, so memory follows the longest line only while it is read.
    if (buffer_.size() > blockSize_) {
        buffer_.resize(blockSize_);
        buffer_.shrink_to_fit();
    }
}
