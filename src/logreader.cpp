#include "logreader.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

std::uint16_t pairAt(const unsigned char* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }

}  // namespace

LineFilter::LineFilter(std::vector<std::string> keywords, std::string triggerBytes)
    : keywords_(std::move(keywords)), triggers_(std::move(triggerBytes)) {
    if (keywords_.empty()) return;
    window_ = keywords_.front().size();
    for (const std::string& k : keywords_) window_ = std::min(window_, k.size());
    // Pair search needs two bytes; a one-byte keyword belongs among the trigger bytes.
    if (window_ < 2) {
        for (const std::string& k : keywords_)
            if (k.size() == 1) triggers_ += k;
        keywords_.erase(
            std::remove_if(keywords_.begin(), keywords_.end(), [](const std::string& k) { return k.size() < 2; }),
            keywords_.end());
        if (keywords_.empty()) return;
        window_ = keywords_.front().size();
        for (const std::string& k : keywords_) window_ = std::min(window_, k.size());
    }
    const std::size_t longest = std::min<std::size_t>(window_ - 1, 255);
    shift_.assign(1 << 16, static_cast<std::uint8_t>(longest));
    candidateSlot_.assign(1 << 16, 0);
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

std::size_t LineFilter::nextKeyword(const unsigned char* data, std::size_t from, std::size_t limit,
                                    std::size_t end) const {
    // Window [pos - window_ + 1, pos]; only windows that start before limit matter.
    const std::size_t stopAt = std::min(end, limit + window_ - 1);
    std::size_t pos = from + window_ - 1;
    while (pos < stopAt) {
        std::uint8_t s = shift_[pairAt(data + pos - 1)];
        if (s != 0) {
            pos += s;
            continue;
        }
        std::size_t start = pos + 1 - window_;
        for (std::uint16_t index : candidates_[candidateSlot_[pairAt(data + pos - 1)] - 1]) {
            const std::string& k = keywords_[index];
            if (start + k.size() <= end && std::memcmp(data + start, k.data(), k.size()) == 0) return start;
        }
        ++pos;
    }
    return end;
}

std::size_t LineFilter::next(const char* data, std::size_t from, std::size_t end, Cursor& cursor) const {
    if (passesEveryLine()) return from;
    std::size_t best = end;
    for (std::size_t t = 0; t < triggers_.size(); ++t) {
        std::size_t& at = cursor.trigger[t];
        if (cursor.fresh || at < from) {
            const void* hit = std::memchr(data + from, triggers_[t], end - from);
            at = hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - data) : end;
        }
        best = std::min(best, at);
    }
    cursor.fresh = false;
    if (!keywords_.empty() && from < best)
        best = std::min(best, nextKeyword(reinterpret_cast<const unsigned char*>(data), from, best, end));
    return best;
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
    std::size_t from = 0;
    LineFilter::Cursor cursor;
    while (from < length) {
        std::size_t hit = filter.next(data, from, length, cursor);
        if (hit >= length) return;
        const void* before = hit > from ? memrchr(data + from, '\n', hit - from) : nullptr;
        std::size_t start = before ? static_cast<const char*>(before) - data + 1 : from;
        const void* after = std::memchr(data + hit, '\n', length - hit);
        std::size_t stop = after ? static_cast<const char*>(after) - data : length;
        line_.assign(data + start, stop - start);
        onLine(line_);
        from = stop + 1;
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
