// Block reading and the keyword search over each block (Hyperscan's
// multi-literal matcher, SIMD on every processor it supports).
#include "logreader.hpp"

#include <fcntl.h>
#include <hs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

LineFilter::LineFilter(std::vector<std::string> keywords, std::string triggerBytes) {
    if (keywords.empty() && triggerBytes.empty()) return;
    for (const std::string& keyword : keywords)
        if (keyword.empty()) return;  // matches everywhere: every line passes
    triggers_ = std::move(triggerBytes);
    everyLine_ = false;
    if (keywords.empty()) return;
    std::vector<const char*> texts;
    std::vector<std::size_t> lengths;
    std::vector<unsigned> flags(keywords.size(), 0), ids(keywords.size(), 0);
    for (const std::string& keyword : keywords) {
        texts.push_back(keyword.data());
        lengths.push_back(keyword.size());
    }
    hs_database_t* database = nullptr;
    hs_compile_error_t* error = nullptr;
    if (hs_valid_platform() != HS_SUCCESS ||
        hs_compile_lit_multi(texts.data(), flags.data(), ids.data(), lengths.data(),
                             static_cast<unsigned>(keywords.size()), HS_MODE_BLOCK, nullptr, &database,
                             &error) != HS_SUCCESS) {
        if (error != nullptr) hs_free_compile_error(error);
        everyLine_ = true;
        return;
    }
    database_.reset(database, hs_free_database);
}

LogFile& LogFile::operator=(LogFile&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

bool LogFile::open(const std::string& path) {
    close();
    // Non-blocking open so that a FIFO named like a log cannot stall the run;
    // blocking reads again afterwards.
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) return false;
    int flags = fcntl(fd_, F_GETFL);
    if (flags >= 0) fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
    return true;
}

bool LogFile::open(const std::string& path, const std::function<void()>& freeDescriptors) {
    if (open(path)) return true;
    if ((errno != EMFILE && errno != ENFILE) || !freeDescriptors) return false;
    freeDescriptors();
    return open(path);
}

bool LogFile::openAt(int directoryFd, const char* name, bool regular) {
    close();
    fd_ = ::openat(directoryFd, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) return false;
    regular_ = regular;
    // O_NONBLOCK changes nothing for a regular file, so only others need it off.
    if (!regular) {
        int flags = fcntl(fd_, F_GETFL);
        if (flags >= 0) fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
    }
    return true;
}

void LogFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    regular_ = false;
}

bool DescriptorGate::openAt(LogFile& file, int directoryFd, const char* name, bool regular) {
    // Counted before the open, so that an open waiting to be alone never
    // misses one that is under way (both sides read what the other wrote first).
    for (;;) {
        holders_.fetch_add(1);
        if (!alone_.load()) break;
        leave();
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !alone_.load(); });
    }
    if (file.openAt(directoryFd, name, regular)) return true;
    const int error = errno;
    leave();
    if (error != EMFILE && error != ENFILE) {
        errno = error;
        return false;
    }
    std::lock_guard one(aloneMutex_);
    alone_.store(true);
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return holders_.load() == 0; });
    }
    const bool opened = file.openAt(directoryFd, name, regular);
    const int again = errno;
    if (opened) holders_.fetch_add(1);
    {
        std::lock_guard lock(mutex_);
        alone_.store(false);
    }
    changed_.notify_all();
    errno = again;
    return opened;
}

void DescriptorGate::close(LogFile& file) {
    if (!file.isOpen()) return;
    file.close();
    leave();
}

void DescriptorGate::leave() {
    holders_.fetch_sub(1);
    if (!alone_.load()) return;
    // Taken after the count fell, so the waiting open cannot miss the wakeup.
    { std::lock_guard lock(mutex_); }
    changed_.notify_all();
}

LogReader::LogReader(std::size_t blockSize, std::size_t lineLimit)
    : blockSize_(std::max<std::size_t>(blockSize, 1)), lineLimit_(std::max<std::size_t>(lineLimit, 1)) {}

LogReader::~LogReader() {
    if (scratch_ != nullptr) hs_free_scratch(scratch_);
}

namespace {

constexpr std::size_t carryRoom = 16 << 10;
constexpr std::size_t firstFileRead = 16 << 10;
constexpr std::size_t pageSize = 4096;

}  // namespace

void LogReader::Buffer::resize(std::size_t size) {
    void* resized = std::realloc(data_, size);
    if (resized == nullptr) throw std::bad_alloc();
    data_ = static_cast<char*>(resized);
    size_ = size;
}

void LogReader::Buffer::release() {
    std::free(data_);
    data_ = nullptr;
    size_ = 0;
}

void LogReader::fitBuffer(std::size_t size) {
    buffer_.resize(size);
    const auto address = reinterpret_cast<std::uintptr_t>(buffer_.data()) + carryRoom;
    readAt_ = carryRoom + (pageSize - address % pageSize) % pageSize;
}

void LogReader::start(const LineFilter& filter) {
    const std::size_t size = carryRoom + pageSize + blockSize_;
    if (buffer_.size() != size) fitBuffer(size);
    begin_ = end_ = consumed_ = readAt_;
    ended_ = false;
    readError_ = 0;
    bytesRead_ = 0;
    cutLines_ = 0;
    lastByte_ = '\n';
    lent_ = nullptr;
    lentLeft_ = 0;
    carried_ = 0;
    carryGiven_ = carryCut_ = false;
    fitScratch(filter);
}

void LogReader::fitScratch(const LineFilter& filter) {
    // Grows the scratch when this filter needs more than an earlier one; the
    // check costs enough to be skipped for the filters it was made for.
    const std::shared_ptr<hs_database>& database = filter.database_;
    if (!database || std::find(scratchFor_.begin(), scratchFor_.end(), database) != scratchFor_.end()) return;
    // Out of memory is the caller's to report; any other failure is a fault of the database.
    const hs_error_t made = hs_alloc_scratch(database.get(), &scratch_);
    if (made == HS_NOMEM) throw std::bad_alloc();
    if (made != HS_SUCCESS) std::abort();
    scratchFor_.push_back(database);
}

std::size_t LogReader::lineEnd(std::string_view block, std::size_t at) {
    const std::size_t end = block.find('\n', at);
    return end == std::string_view::npos ? block.size() : end;
}

namespace {

ssize_t readFd(void* context, char* buffer, std::size_t size) {
    return ::read(static_cast<int>(reinterpret_cast<std::intptr_t>(context)), buffer, size);
}

}  // namespace

BlockSource LogReader::fileSource(const LogFile& file) {
    return {readFd, reinterpret_cast<void*>(static_cast<std::intptr_t>(file.fd()))};
}

bool LogReader::gave(ssize_t got) {
    if (got > 0) {
        bytesRead_ += static_cast<std::uint64_t>(got);
        return true;
    }
    // A directory reads as an empty log.
    if (got < 0 && errno != EISDIR) readError_ = errno;
    ended_ = true;
    return false;
}

bool LogReader::nextBlock(const BlockSource& source, std::string_view& block) {
    // The unfinished line goes right before the read position, or to the front
    // when it is longer than the room there. Of one past the limit only the
    // limit's worth is kept, and reads go on behind it until the line ends.
    std::size_t carried = end_ - consumed_;
    bool cutting = false;
    if (carried > lineLimit_) {
        ++cutLines_;
        carried = lineLimit_;
        cutting = true;
    }
    begin_ = carried <= readAt_ ? readAt_ - carried : 0;
    std::memmove(buffer_.data() + begin_, buffer_.data() + consumed_, carried);
    end_ = consumed_ = begin_ + carried;
    while (!ended_) {
        if (end_ == buffer_.size() || (cutting && buffer_.size() - end_ < blockSize_)) grow(cutting);
        std::size_t room = end_ == readAt_ ? blockSize_ : buffer_.size() - end_;
        // A file's first read is small: the kernel reads ahead synchronously in
        // proportion to it, so from a cold cache a large one waits for far more
        // than it needs before any of it is searched; 16 KB still takes most
        // small logs whole.
        if (fromFile_ && bytesRead_ == 0) room = std::min(room, firstFileRead);
        const ssize_t got = source.read(source.context, buffer_.data() + end_, room);
        if (got < 0 && errno == EINTR) continue;
        if (!gave(got)) break;
        if (shortReadEnds_ && static_cast<std::size_t>(got) < room) ended_ = true;
        // Bytes held from before hold no newline, so only the new ones are searched.
        const std::size_t fresh = end_;
        end_ += static_cast<std::size_t>(got);
        lastByte_ = buffer_.data()[end_ - 1];
        const void* lastNewline = memrchr(buffer_.data() + fresh, '\n', end_ - fresh);
        if (lastNewline == nullptr) {
            if (end_ - begin_ > lineLimit_) {
                if (!cutting) ++cutLines_;
                cutting = true;
                end_ = begin_ + lineLimit_;  // what was read past the limit is read over
            }
            continue;
        }
        if (cutting) {
            // The kept part moves up to the newline that ends its line, over what was read past it.
            const auto* lineEnd = static_cast<const char*>(std::memchr(buffer_.data() + fresh, '\n', end_ - fresh));
            const auto newBegin = static_cast<std::size_t>(lineEnd - buffer_.data()) - lineLimit_;
            std::memmove(buffer_.data() + newBegin, buffer_.data() + begin_, lineLimit_);
            begin_ = newBegin;
        }
        consumed_ = static_cast<std::size_t>(static_cast<const char*>(lastNewline) - buffer_.data()) + 1;
        block = std::string_view(buffer_.data() + begin_, consumed_ - begin_);
        return true;
    }
    if (end_ == begin_) return false;
    consumed_ = end_;  // the last line, without its newline
    block = std::string_view(buffer_.data() + begin_, end_ - begin_);
    return true;
}

void LogReader::grow(bool cutting) {
    const std::size_t most = begin_ + lineLimit_ + blockSize_;
    buffer_.resize(cutting ? most : std::min(buffer_.size() * 2, most));
}

void LogReader::carry(const char* from, std::size_t length) {
    const std::size_t room = lineLimit_ - carried_;
    if (length > room) {
        if (!carryCut_) ++cutLines_;
        carryCut_ = true;
        length = room;
    }
    if (carried_ + length > buffer_.size())
        buffer_.resize(std::min(std::max(carried_ + length, buffer_.size() * 2), lineLimit_));
    std::memcpy(buffer_.data() + carried_, from, length);
    carried_ += length;
}

bool LogReader::nextLentBlock(const BlockSource& source, std::string_view& block) {
    if (carryGiven_) {
        carried_ = 0;
        carryGiven_ = carryCut_ = false;
    }
    for (;;) {
        if (lentLeft_ == 0) {
            if (ended_) break;
            const char* lent = nullptr;
            const ssize_t got = source.lend(source.context, &lent);
            if (got < 0 && errno == EINTR) continue;
            if (!gave(got)) break;
            lent_ = lent;
            lentLeft_ = static_cast<std::size_t>(got);
            lastByte_ = lent[got - 1];
        }
        if (carried_ > 0) {
            // The line begun in an earlier block ends at this one's first
            // newline; it is handed on without it, as a block's last line.
            const void* newline = std::memchr(lent_, '\n', lentLeft_);
            const std::size_t text = newline ? static_cast<std::size_t>(static_cast<const char*>(newline) - lent_) : lentLeft_;
            carry(lent_, text);
            const std::size_t take = newline ? text + 1 : text;
            lent_ += take;
            lentLeft_ -= take;
            if (newline == nullptr) continue;
            block = std::string_view(buffer_.data(), carried_);
            carryGiven_ = true;
            return true;
        }
        const void* lastNewline = memrchr(lent_, '\n', lentLeft_);
        if (lastNewline == nullptr) {
            // The start of a line the next block ends: kept, as the block will not be.
            carry(lent_, lentLeft_);
            lentLeft_ = 0;
            continue;
        }
        const std::size_t whole = static_cast<std::size_t>(static_cast<const char*>(lastNewline) - lent_) + 1;
        block = std::string_view(lent_, whole);
        lent_ += whole;
        lentLeft_ -= whole;
        return true;
    }
    if (carried_ == 0) return false;
    block = std::string_view(buffer_.data(), carried_);  // the last line, without its newline
    carryGiven_ = true;
    return true;
}

namespace {

std::size_t lineEndFrom(const char* data, std::size_t length, std::size_t from) {
    const void* newline = std::memchr(data + from, '\n', length - from);
    return newline ? static_cast<std::size_t>(static_cast<const char*>(newline) - data) : length;
}

std::size_t lineStartBefore(const char* data, std::size_t floor, std::size_t at) {
    const void* newline = at > floor ? memrchr(data + floor, '\n', at - floor) : nullptr;
    return newline ? static_cast<std::size_t>(static_cast<const char*>(newline) - data) + 1 : floor;
}

// The first byte at or after from that is one of the set's; length when none.
// from may lie past the end: a search goes on behind a last line without its newline.
std::size_t findAnyOf(const char* data, std::size_t length, std::size_t from, const std::string& set) {
    if (from >= length) return length;
    if (set.size() == 1) {
        const void* at = std::memchr(data + from, set[0], length - from);
        return at ? static_cast<std::size_t>(static_cast<const char*>(at) - data) : length;
    }
#if defined(__SSE2__)
    if (set.size() <= 4) {
        __m128i needles[4];
        for (std::size_t k = 0; k < 4; ++k) needles[k] = _mm_set1_epi8(set[k < set.size() ? k : 0]);
        for (; from + 16 <= length; from += 16) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from));
            const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, needles[0]), _mm_cmpeq_epi8(chunk, needles[1])),
                                             _mm_or_si128(_mm_cmpeq_epi8(chunk, needles[2]), _mm_cmpeq_epi8(chunk, needles[3])));
            if (const int mask = _mm_movemask_epi8(hit)) return from + static_cast<std::size_t>(__builtin_ctz(mask));
        }
    }
#endif
    for (; from < length; ++from)
        if (set.find(data[from]) != std::string::npos) return from;
    return length;
}

}  // namespace

void LogReader::selectKeywords(const LineFilter& filter, std::string_view block, std::vector<Span>& spans) {
    const char* data = block.data();
    const std::size_t length = block.size();
    struct Search {
        const char* data;
        std::size_t length;
        std::vector<Span>& spans;
        std::vector<std::size_t> late;  // matches reported behind an earlier one
        std::size_t nextLine = 0;       // start of the first line not yet taken
        unsigned long long lastEnd = 0;
    } state{data, length, spans, {}};
    auto onMatch = [](unsigned, unsigned long long, unsigned long long to, unsigned, void* context) -> int {
        auto& s = *static_cast<Search*>(context);
        const std::size_t last = static_cast<std::size_t>(to) - 1;  // the match's last byte
        if (to < s.lastEnd) s.late.push_back(last);
        s.lastEnd = std::max(s.lastEnd, to);
        if (last < s.nextLine) return 0;  // in a line already taken
        std::size_t start = lineStartBefore(s.data, s.nextLine, last);
        std::size_t end = lineEndFrom(s.data, s.length, static_cast<std::size_t>(to));
        s.spans.push_back({start, end - start});
        s.nextLine = end + 1;
        return 0;
    };
    if (hs_scan(filter.database_.get(), data, static_cast<unsigned>(length), 0, scratch_, onMatch, &state) !=
        HS_SUCCESS)
        std::abort();
    if (state.late.empty()) return;
    // The matcher reports in end order; should it not, the late lines are put in place.
    for (std::size_t at : state.late) {
        std::size_t start = lineStartBefore(data, 0, at);
        spans.push_back({start, lineEndFrom(data, length, at) - start});
    }
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.start < b.start; });
    spans.erase(std::unique(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.start == b.start; }),
                spans.end());
}

void LogReader::select(const LineFilter& filter, std::string_view block) {
    lines_.clear();
    const char* data = block.data();
    const std::size_t length = block.size();
    // A block past the matcher's 32-bit lengths (one giant line) passes every line.
    if (filter.everyLine_ || length > 0x7fffffffu) {
        std::size_t from = 0;
#if defined(__SSE2__)
        // Log lines are short: sixteen bytes tested at a time beat a call per line.
        const __m128i newline = _mm_set1_epi8('\n');
        for (std::size_t at = 0; at + 16 <= length; at += 16) {
            auto mask = static_cast<unsigned>(
                _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at)), newline)));
            for (; mask != 0; mask &= mask - 1) {
                const std::size_t end = at + static_cast<std::size_t>(__builtin_ctz(mask));
                lines_.push_back({from, end - from});
                from = end + 1;
            }
        }
#endif
        while (from < length) {
            std::size_t end = lineEndFrom(data, length, from);
            lines_.push_back({from, end - from});
            from = end + 1;
        }
        return;
    }
    keywordLines_.clear();
    triggerLines_.clear();
    if (filter.database_) selectKeywords(filter, block, keywordLines_);
    if (!filter.triggers_.empty()) {
        // Each search goes on from the end of the line it took, past the line's other triggers.
        for (std::size_t from = 0, next = 0; (from = findAnyOf(data, length, from, filter.triggers_)) < length;) {
            std::size_t start = lineStartBefore(data, next, from);
            std::size_t end = lineEndFrom(data, length, from);
            triggerLines_.push_back({start, end - start});
            from = next = end + 1;
        }
    }
    // Both lists are in line order; a line named by both is passed once.
    std::merge(keywordLines_.begin(), keywordLines_.end(), triggerLines_.begin(), triggerLines_.end(),
               std::back_inserter(lines_), [](const Span& a, const Span& b) { return a.start < b.start; });
    lines_.erase(std::unique(lines_.begin(), lines_.end(), [](const Span& a, const Span& b) { return a.start == b.start; }),
                 lines_.end());
}

const LineFilter& LogReader::everyLineFilter() {
    static const LineFilter every;
    return every;
}

void LogReader::selectCut(const LineFilter& filter, std::string_view block, bool countCuts) {
    lines_.clear();
    const char* data = block.data();
    const std::size_t length = block.size();
    for (std::size_t from = 0; from < length;) {
        const std::size_t end = lineEndFrom(data, length, from);
        std::size_t kept = end - from;
        if (kept > lineLimit_) {
            if (countCuts) ++cutLines_;
            kept = lineLimit_;
        }
        if (passes(filter, std::string_view(data + from, kept))) lines_.push_back({from, kept});
        from = end + 1;
    }
}

bool LogReader::passes(const LineFilter& filter, std::string_view line) {
    if (filter.everyLine_ || line.size() > 0x7fffffffu) return true;
    // Not findAnyOf: select's trigger search stays inlined where every block meets it.
    if (!filter.triggers_.empty() && line.find_first_of(filter.triggers_) != std::string_view::npos) return true;
    if (!filter.database_) return false;
    // The first match ends the search.
    const auto onMatch = [](unsigned, unsigned long long, unsigned long long, unsigned, void*) -> int { return 1; };
    const hs_error_t result = hs_scan(filter.database_.get(), line.data(), static_cast<unsigned>(line.size()), 0,
                                      scratch_, onMatch, nullptr);
    if (result != HS_SUCCESS && result != HS_SCAN_TERMINATED) std::abort();
    return result == HS_SCAN_TERMINATED;
}

void LogReader::finish() {
    // Give back the room a giant line took, so memory follows the longest line only while it is read.
    const std::size_t size = carryRoom + pageSize + blockSize_;
    if (buffer_.size() > size) {
        buffer_.release();
        fitBuffer(size);
    }
    begin_ = end_ = consumed_ = readAt_;
}
