// Formulas: one streaming pass per file that decompresses (libarchive, told
// by the content), tokenises DIMACS, hashes the clauses (MD5 of their
// canonical text) and checks every model. The three run as a pipeline of
// threads (decompress -> tokenise and check -> hash) handing 1 MB blocks
// around, so a formula costs about as long as its slowest stage: MD5 for a
// plain file, the decompressor for an xz one. A stage whose thread the system
// refuses runs on the thread of the stage before it, with the same outcome.
#include "formula.hpp"

#include <archive.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <thread>
#include <utility>

#include "channel.hpp"
#include "naming.hpp"
#include "pipeline.hpp"
namespace {

// The bits of a model cover this many variables at least, and at most this
// many per literal given: a model naming a few huge variables keeps them in
// its sorted list instead (a "v" line's 2^30 would cost a quarter of a GB).
constexpr std::uint64_t kModelStartVariables = 1 << 16;
constexpr std::uint64_t kModelVariablesPerLiteral = 32;
constexpr std::size_t kBlock = 1 << 20;
constexpr std::size_t kBlocksInFlight = 4;

}  // namespace

void Model::add(long long literal) {
    seen_ = true;
    if (ended_) {
        if (literal != 0 && problem.empty()) {
            problem = "literal ";
            problem += std::to_string(literal);
            problem += " after the closing 0";
        }
        return;
    }
    if (literal == 0) {
        ended_ = true;
        return;
    }
    ++given_;
    const long long variable = literal < 0 ? -literal : literal;
    largest_ = std::max(largest_, variable);
    const auto covered = static_cast<std::uint64_t>(bits_.size()) * 4;
    if (static_cast<std::uint64_t>(variable) >= covered) grow(variable);
    if (static_cast<std::uint64_t>(variable) >= static_cast<std::uint64_t>(bits_.size()) * 4) {
        far_.push_back(static_cast<std::uint64_t>(variable) << 2 | (literal > 0 ? 1u : 2u));
        return;
    }
    setBits(static_cast<std::uint64_t>(variable), literal > 0 ? 1u : 2u);
}

// Gives the variable (covered by the bits) a value: 1 true, 2 false; both is a contradiction.
void Model::setBits(std::uint64_t variable, unsigned value) {
    const int shift = static_cast<int>(variable & 3) * 2;
    std::uint8_t& byte = bits_[static_cast<std::size_t>(variable >> 2)];
    byte = static_cast<std::uint8_t>(byte | (value << shift));
    if (((byte >> shift) & 3) == 3) contradiction(static_cast<long long>(variable));
}

// The bits grow to cover the variable when the literals given so far pay for
// it, doubling so that the list's literals are moved in a few times at most.
void Model::grow(long long variable) {
    const std::uint64_t affordable = std::max(kModelStartVariables, kModelVariablesPerLiteral * given_);
    if (static_cast<std::uint64_t>(variable) >= affordable) return;
    std::uint64_t covered = std::max<std::uint64_t>(static_cast<std::uint64_t>(bits_.size()) * 4, 64);
    while (covered <= static_cast<std::uint64_t>(variable)) covered *= 2;
    covered = std::min(covered, affordable);
    bits_.resize(static_cast<std::size_t>(covered / 4), 0);
    // The list's literals the bits now cover move into them.
    std::vector<std::uint64_t> still;
    for (const std::uint64_t entry : far_) {
        const std::uint64_t v = entry >> 2;
        if (v >= covered) {
            still.push_back(entry);
            continue;
        }
        setBits(v, static_cast<unsigned>(entry & 3));
    }
    far_.swap(still);
}

void Model::contradiction(long long variable) {
    if (!problem.empty()) return;
    problem = "variable ";
    problem += std::to_string(variable);
    problem += " given both values";
}

void Model::seal() {
    if (sealed_) return;
    sealed_ = true;
    std::sort(far_.begin(), far_.end());
    // One entry per variable, its bits joined: both values given is a contradiction.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < far_.size(); ++i) {
        if (kept > 0 && far_[kept - 1] >> 2 == far_[i] >> 2) {
            far_[kept - 1] |= far_[i] & 3;
            if ((far_[kept - 1] & 3) == 3) contradiction(static_cast<long long>(far_[i] >> 2));
            continue;
        }
        far_[kept++] = far_[i];
    }
    far_.resize(kept);
    far_.shrink_to_fit();
}

unsigned Model::farBits(std::uint64_t variable) const {
    if (!sealed_) {
        unsigned bits = 0;
        for (const std::uint64_t entry : far_)
            if (entry >> 2 == variable) bits |= static_cast<unsigned>(entry & 3);
        return bits;
    }
    const auto at = std::lower_bound(far_.begin(), far_.end(), variable << 2);
    return at != far_.end() && *at >> 2 == variable ? static_cast<unsigned>(*at & 3) : 0u;
}

int Model::value(long long variable) const {
    if (variable <= 0) return 0;
    const auto byte = static_cast<unsigned long long>(variable >> 2);
    const unsigned bits = byte < bits_.size() ? (bits_[byte] >> (static_cast<int>(variable & 3) * 2)) & 3
                                              : farBits(static_cast<std::uint64_t>(variable));
    return bits == 1 ? 1 : bits == 2 ? -1 : 0;  // 3: both given, a contradiction
}

namespace {

// Blocks start on a page: the kernel copies a read into an aligned buffer
// markedly faster than into malloc's offset ones.
template <class T>
struct PageAllocator {
    using value_type = T;
    static constexpr std::size_t page = 4096;
    PageAllocator() = default;
    template <class U>
    PageAllocator(const PageAllocator<U>&) {}
    T* allocate(std::size_t n) {
        const std::size_t bytes = (n * sizeof(T) + page - 1) / page * page;
        void* memory = std::aligned_alloc(page, bytes);
        if (memory == nullptr) throw std::bad_alloc();
        return static_cast<T*>(memory);
    }
    void deallocate(T* memory, std::size_t) { std::free(memory); }
    friend bool operator==(const PageAllocator&, const PageAllocator&) { return true; }
};

using Block = std::vector<char, PageAllocator<char>>;

// The pieces of the pipeline: blocks go round between a "full" and a "free"
// channel, so that no block is allocated after the first few. Where the next
// stage has no thread, each block is handed straight to it (direct) and
// comes back at once.
struct Loop {
    Channel<Block> full{kBlocksInFlight}, free{kBlocksInFlight};
    // The next stage on this thread; false from it: it takes no more.
    std::function<bool(const Block&)> direct;
    Block spare;
    bool stopped = false;
    Loop() {
        // Sized at first use: a small formula touches one block, not all of them.
        for (std::size_t i = 0; i < kBlocksInFlight; ++i) free.push(Block());
    }
    void close() {
        full.close();
        free.close();
    }
    // A block to fill; false once the next stage stopped.
    bool take(Block& block) {
        if (!direct) return free.pop(block);
        block = std::move(spare);
        return !stopped;
    }
    // Hands a filled block on; false once the next stage stopped.
    bool give(Block&& block) {
        if (!direct) return full.push(std::move(block));
        stopped = stopped || !direct(block);
        spare = std::move(block);
        return !stopped;
    }
};

// A stage's thread, joined before it goes. What its work throws is kept and
// rethrown by join(), and stop() is called, on that thread or by the
// destructor when the thread is still running, so that the stages it hands
// blocks to or takes them from never wait for it in vain.
class StageThread {
public:
    StageThread() = default;
    ~StageThread() {
        if (!thread_.joinable()) return;
        stop_();
        thread_.join();
    }
    StageThread(const StageThread&) = delete;
    StageThread& operator=(const StageThread&) = delete;

    // False when the system refuses the thread: the work is then not run.
    bool start(std::function<void()> work, std::function<void()> stop) {
        stop_ = std::move(stop);
        return startThread(thread_, [this, work = std::move(work)] {
            try {
                work();
            } catch (...) {
                error_ = std::current_exception();
                stop_();
            }
        });
    }
    bool started() const { return thread_.joinable(); }
    void join() {
        if (thread_.joinable()) thread_.join();
        if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
    }

private:
    std::thread thread_;
    std::function<void()> stop_;
    std::exception_ptr error_;
};

struct ArchiveCloser {
    void operator()(archive* a) const { archive_read_free(a); }
};

// A plain formula's first byte is one that DIMACS text starts with, never a
// compressor's signature: such a file is read as it is, without libarchive's copy.
bool plainText(int fd) {
    char first = 0;
    if (pread(fd, &first, 1, 0) != 1) return false;
    return (first >= '0' && first <= '9') || first == 'c' || first == 'p' || first == '-' || first == '%' ||
           first == ' ' || first == '\t' || first == '\r' || first == '\n';
}

// The plain file in blocks of blockSize bytes, as decompress() hands them on:
// the text before a read error first, then the error.
std::string readPlain(int fd, Loop& input, std::size_t blockSize) {
    for (;;) {
        Block block;
        if (!input.take(block)) return "";  // the reader stopped
        block.resize(blockSize);
        std::size_t got = 0;
        std::string why;
        // Whole blocks, so that every read starts on a page of the file.
        while (got < blockSize) {
            const ssize_t n = ::read(fd, block.data() + got, blockSize - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                why = "cannot read: ";
                why += std::strerror(errno);
                break;
            }
            if (n == 0) break;
            got += static_cast<std::size_t>(n);
        }
        block.resize(got);
        if (got > 0 && !input.give(std::move(block))) return "";
        if (!why.empty() || got < blockSize) return why;
    }
}

// Decompresses the file into input, in blocks of blockSize bytes; the
// outcome is "" (all read, or the reader stopped) or why not. All the text
// before a fault is handed on first (libarchive's blocks as it decodes
// them), so that the tokeniser sees the same text whatever the block size,
// and the fault counts only if it gets that far (readFormula).
std::string decompress(int fd, Loop& input, std::size_t blockSize) {
    if (plainText(fd)) return readPlain(fd, input, blockSize);
    std::unique_ptr<archive, ArchiveCloser> a(archive_read_new());
    archive_read_support_filter_all(a.get());
    archive_read_support_format_raw(a.get());
    archive_read_support_format_empty(a.get());
    auto failed = [&] {
        std::string why = "cannot decompress: ";
        const char* message = archive_error_string(a.get());
        why += message ? message : "unknown error";
        return why;
    };
    if (archive_read_open_fd(a.get(), fd, kBlock) != ARCHIVE_OK) return failed();
    archive_entry* entry = nullptr;
    const int header = archive_read_next_header(a.get(), &entry);
    if (header == ARCHIVE_EOF) return "";  // an empty file
    if (header != ARCHIVE_OK && header != ARCHIVE_WARN) return failed();
    Block block;
    std::size_t filled = 0;
    bool held = false;
    const auto handOn = [&] {
        block.resize(filled);
        held = false;
        return input.give(std::move(block));
    };
    for (;;) {
        const void* data = nullptr;
        std::size_t size = 0;
        la_int64_t offset = 0;
        const int status = archive_read_data_block(a.get(), &data, &size, &offset);
        if (status == ARCHIVE_EOF) break;
        if (status != ARCHIVE_OK && status != ARCHIVE_WARN) {
            if (held && filled > 0 && !handOn()) return "";
            return failed();
        }
        const char* from = static_cast<const char*>(data);
        while (size > 0) {
            if (!held) {
                if (!input.take(block)) return "";  // the reader stopped
                block.resize(blockSize);
                filled = 0;
                held = true;
            }
            const std::size_t taken = std::min(size, blockSize - filled);
            std::memcpy(block.data() + filled, from, taken);
            filled += taken;
            from += taken;
            size -= taken;
            if (filled == blockSize && !handOn()) return "";
        }
    }
    // The last block goes on; a reader that stopped takes nothing more either way.
    if (held && filled > 0) handOn();
    return "";
}

std::string hexDigest(const unsigned char* digest, unsigned length) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned i = 0; i < length; ++i) {
        hex += digits[digest[i] >> 4];
        hex += digits[digest[i] & 15];
    }
    return hex;
}

// Token text for a message: at most 20 characters, unprintable ones as '?'.
std::string shownToken(std::string text) {
    if (text.size() > 20) text = text.substr(0, 20) + "...";
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) c = '?';
    return text;
}

inline bool blank(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }
inline bool space(unsigned char c) { return blank(c) || c == '\n'; }

// The model checker, on a thread of its own beside the tokeniser and the
// hasher (on the tokeniser's when the system refuses one): it is fed the
// literals in batches and checks each batch one model after the other, so
// that the lookups of a batch are independent and overlap rather than each
// waiting for its cache miss.
class Checker {
public:
    explicit Checker(const std::vector<const Model*>& models) {
        wrongAt_.assign(models.size(), 0);
        for (std::size_t i = 0; i < models.size(); ++i)
            if (models[i] && models[i]->seen() && models[i]->problem.empty())
                alive_.push_back({static_cast<int>(i), models[i], models[i]->bits().data(), models[i]->bits().size()});
        if (alive_.empty()) return;
        for (std::size_t i = 1; i < kBlocksInFlight; ++i) free_.push(Batch());
        current_.literals.reserve(kBatchLiterals);
        current_.ends.reserve(kBatchClauses);
        feeding_ = true;
        thread_.start([this] { run(); },
                      [this] {
                          full_.close();
                          free_.close();
                      });
    }
    Checker(const Checker&) = delete;
    Checker& operator=(const Checker&) = delete;

    void literal(long long variable, bool negative) {
        if (!feeding_) return;
        current_.literals.push_back(static_cast<std::uint64_t>(variable) << 1 | (negative ? 1 : 0));
        if (current_.literals.size() >= kBatchLiterals) hand();  // also a clause too long to hold
    }
    void endClause() {
        if (!feeding_) return;
        current_.ends.push_back(static_cast<std::uint32_t>(current_.literals.size()));
        if (current_.ends.size() == kBatchClauses) hand();
    }
    // After the last clause: waits for the checks; wrongAt() holds from then on.
    void finish() {
        if (!thread_.started()) {
            if (feeding_ && (!current_.ends.empty() || !current_.literals.empty())) check(current_);
            feeding_ = false;
            return;
        }
        if (feeding_ && (!current_.ends.empty() || !current_.literals.empty())) full_.push(std::move(current_));
        feeding_ = false;
        full_.finish();
        thread_.join();
    }
    long long wrongAt(std::size_t model) const { return wrongAt_[model]; }

private:
    struct Batch {
        std::vector<std::uint64_t> literals;  // variable << 1 | negative
        std::vector<std::uint32_t> ends;      // per clause of the batch, where its literals end
    };
    // A model not yet wrong, with its bits at hand.
    struct Alive {
        int index;
        const Model* model;
        const std::uint8_t* bits;
        std::size_t size;
        bool open = false;  // it satisfies the literals of the open clause checked so far
    };
    static constexpr std::size_t kBatchClauses = 1 << 15, kBatchLiterals = 1 << 17;

    void hand() {
        if (!thread_.started()) {
            check(current_);
            if (alive_.empty()) feeding_ = false;
            current_.literals.clear();
            current_.ends.clear();
            return;
        }
        // Once every model is wrong, the rest of the formula needs no checking.
        if (done_.load(std::memory_order_relaxed) || !full_.push(std::move(current_)) || !free_.pop(current_)) {
            feeding_ = false;
            return;
        }
        current_.literals.clear();
        current_.ends.clear();
    }
    void run() {
        Batch batch;
        while (full_.pop(batch)) {
            check(batch);
            if (alive_.empty()) done_.store(true, std::memory_order_relaxed);
            if (!free_.push(std::move(batch))) return;
            batch = Batch();
        }
    }
    // The batch's clauses, and the literals of the clause still open after them.
    void check(const Batch& batch) {
        for (Alive& alive : alive_) {
            // Every literal looked up, without a branch on the outcome: whether a
            // random literal satisfies is a coin toss no branch predictor guesses.
            const auto satisfies = [&](std::size_t from, std::size_t to) {
                bool any = false;
                for (std::size_t i = from; i < to; ++i) {
                    const std::uint64_t literal = batch.literals[i];
                    const std::uint64_t variable = literal >> 1;
                    const auto byte = static_cast<std::size_t>(variable >> 2);
                    // Beyond the bits only for the few literals a model keeps in its list.
                    const unsigned bits = byte < alive.size ? alive.bits[byte] : alive.model->farBits(variable) << ((variable & 3) * 2);
                    any |= ((bits >> ((variable & 3) * 2)) & 3) == ((literal & 1) ? 2u : 1u);
                }
                return any;
            };
            std::size_t start = 0;
            bool wrong = false;
            for (std::size_t clause = 0; clause < batch.ends.size(); ++clause) {
                const std::size_t end = batch.ends[clause];
                const bool satisfied = satisfies(start, end) || alive.open;
                alive.open = false;
                if (!satisfied) {
                    wrongAt_[static_cast<std::size_t>(alive.index)] = first_ + static_cast<long long>(clause);
                    wrong = true;
                    break;
                }
                start = end;
            }
            if (!wrong) alive.open = satisfies(start, batch.literals.size()) || alive.open;
        }
        std::erase_if(alive_, [&](const Alive& alive) { return wrongAt_[static_cast<std::size_t>(alive.index)] != 0; });
        first_ += static_cast<long long>(batch.ends.size());
    }

    // The checker thread's, until finish() joins it.
    std::vector<Alive> alive_;
    std::vector<long long> wrongAt_;  // per model, the first clause it leaves unsatisfied
    long long first_ = 1;             // the number of the next batch's first clause
    // The tokeniser's.
    Batch current_;
    bool feeding_ = false;
    Channel<Batch> full_{kBlocksInFlight}, free_{kBlocksInFlight};
    std::atomic<bool> done_{false};
    StageThread thread_;  // last: it goes first, before what it checks with
};

// The tokeniser and model checker: fed blocks of the decompressed text, it
// writes the canonical clause text into blocks for the hasher.
class Cnf {
public:
    Cnf(const std::vector<const Model*>& models, Loop& output, std::size_t outBlock)
        : output_(output), outBlock_(outBlock), checker_(models) {
        nextOut();
    }

    // False once the text turned out not to be CNF (problem()) or ended ('%').
    bool feed(const char* p, const char* end);
    void finish();

    const std::string& problem() const { return problem_; }
    long long largest() const { return largest_; }
    long long clauses() const { return clauses_; }
    const std::optional<long long>& headerVariables() const { return headerVariables_; }
    const std::optional<long long>& headerClauses() const { return headerClauses_; }
    bool headerSeen() const { return headerSeen_; }
    long long wrongAt(std::size_t model) const { return checker_.wrongAt(model); }
    bool outputStopped() const { return outputStopped_; }

private:
    enum class State { LineStart, Between, Number, Junk, Comment, Header, Done };

    void nextOut() {
        if (outputStopped_ || !output_.take(out_)) {
            outputStopped_ = true;
            out_.assign(outBlock_, 0);  // keeps writing harmless
        }
        out_.resize(outBlock_);
        outAt_ = 0;
    }
    void flushOut(bool last = false) {
        out_.resize(outAt_);
        if (!outputStopped_ && !output_.give(std::move(out_))) outputStopped_ = true;
        if (!last) nextOut();
    }
    char* room() {  // space for one token and its separator
        if (outAt_ + 24 > out_.size()) flushOut();
        char* at = out_.data() + outAt_;
        if (written_) *at++ = ' ';
        written_ = true;
        return at;
    }
    void wrote(char* at) { outAt_ = static_cast<std::size_t>(at - out_.data()); }

    // A token that is no number: its text, taken on into the next block when
    // it runs on there, so that the message never depends on where blocks end.
    bool junk(const char* from, const char* end) {
        if (state_ != State::Junk) {
            junkText_ = carry_;
            state_ = State::Junk;
        }
        const char* to = from;
        while (to < end && !space(static_cast<unsigned char>(*to)) && junkText_.size() + (to - from) < kShownJunk) ++to;
        junkText_.append(from, to);
        if (to == end && junkText_.size() < kShownJunk) return true;
        fail("found '" + shownToken(junkText_) + "'");
        return false;
    }
    static constexpr std::size_t kShownJunk = 24;  // more than a message shows
    void fail(const std::string& what) {
        problem_ = "not CNF: line ";
        problem_ += std::to_string(line_);
        problem_ += ": ";
        problem_ += what;
        state_ = State::Done;
    }
    // A complete token: its value, and its text when it lies whole in this block.
    bool token(const char* text, std::size_t length);
    void fast(const char*& p, const char* end);
    void literal(long long variable, bool negative);
    void endClause();
    void header();

    Loop& output_;
    std::size_t outBlock_;
    Checker checker_;
    Block out_;
    std::size_t outAt_ = 0;
    bool written_ = false, outputStopped_ = false;

    State state_ = State::LineStart;
    long long line_ = 1, largest_ = 0, clauses_ = 0;
    bool clauseOpen_ = false, headerSeen_ = false;
    std::optional<long long> headerVariables_, headerClauses_;
    long long limit_ = std::numeric_limits<long long>::max();  // the header's variables
    std::string problem_, headerText_;
    bool headerLong_ = false;  // the header line has words past what is kept of it
    static constexpr std::size_t kHeaderKept = 200;
    // The number being read: across blocks it lives here, with its text so far.
    bool negative_ = false;
    long long value_ = 0;
    int digits_ = 0;
    std::string carry_, junkText_;
};

bool Cnf::feed(const char* p, const char* end) {
    while (p < end) {
        switch (state_) {
        case State::Done:
            return false;
        case State::Comment: {
            const void* newline = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
            if (!newline) return true;
            p = static_cast<const char*>(newline) + 1;
            ++line_;
            state_ = State::LineStart;
            break;
        }
        case State::Header: {
            const void* newline = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
            const char* stop = newline ? static_cast<const char*>(newline) : end;
            // The first 200 characters are kept; a word past them spoils the header, wherever blocks end.
            const std::size_t kept = std::min<std::size_t>(stop - p, kHeaderKept - std::min(headerText_.size(), kHeaderKept));
            headerText_.append(p, kept);
            if (std::any_of(p + kept, stop, [](char c) { return !space(static_cast<unsigned char>(c)); })) headerLong_ = true;
            if (!newline) return true;
            p = stop + 1;
            header();
            if (state_ == State::Done) return false;
            ++line_;
            state_ = State::LineStart;
            break;
        }
        case State::LineStart: {
            const unsigned char c = static_cast<unsigned char>(*p);
            if (blank(c)) {
                ++p;
            } else if (c == '\n') {
                ++p;
                ++line_;
            } else if (c == 'c') {
                state_ = State::Comment;
            } else if (c == 'p') {
                headerText_.clear();
                headerLong_ = false;
                state_ = State::Header;
            } else if (c == '%') {  // SATLIB's end of the clauses: what follows is not read
                state_ = State::Done;
                return false;
            } else {
                state_ = State::Between;
            }
            break;
        }
        case State::Between: {
            fast(p, end);
            if (state_ != State::Between) break;
            while (p < end && blank(static_cast<unsigned char>(*p))) ++p;
            if (p == end) return true;
            if (*p == '\n') {
                ++p;
                ++line_;
                state_ = State::LineStart;
                break;
            }
            negative_ = *p == '-';
            value_ = 0;
            digits_ = 0;
            carry_.clear();
            state_ = State::Number;
            const char* start = p;
            if (negative_) ++p;
            // The common case, a token whole in the block, read here at once.
            long long value = 0;
            int digits = 0;
            while (p < end && static_cast<unsigned>(*p - '0') < 10) {
                if (digits == 18) return junk(start, end);
                value = value * 10 + (*p - '0');
                ++digits;
                ++p;
            }
            value_ = value;
            digits_ = digits;
            if (p == end) {
                carry_.assign(start, p);
                return true;
            }
            if (!space(static_cast<unsigned char>(*p))) return junk(start, end);
            if (!token(start, static_cast<std::size_t>(p - start))) return false;
            state_ = State::Between;
            break;
        }
        case State::Junk:  // a token found no number in an earlier block
            return junk(p, end);
        case State::Number: {  // a token begun in an earlier block
            const char* start = p;
            while (p < end && static_cast<unsigned>(*p - '0') < 10) {
                if (digits_ == 18) return junk(start, end);
                value_ = value_ * 10 + (*p - '0');
                ++digits_;
                ++p;
            }
            if (p == end) {
                carry_.append(start, p);
                return true;
            }
            if (!space(static_cast<unsigned char>(*p))) return junk(start, end);
            carry_.append(start, p);
            if (!token(nullptr, 0)) return false;
            state_ = State::Between;
            break;
        }
        }
    }
    return state_ != State::Done;
}

// The bulk of a formula: tokens well before the block's end read eight bytes
// at a time, with no branch per digit nor on the sign. Anything unusual (a
// line's start, eight digits or more, junk) is left where it is for feed().
void Cnf::fast(const char*& p, const char* end) {
    while (end - p >= 32) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == ' ') {
            ++p;
            continue;
        }
        if (c == '\n') {
            ++p;
            ++line_;
            state_ = State::LineStart;
            return;
        }
        if (blank(c)) {
            ++p;
            continue;
        }
        const bool negative = c == '-';
        const char* digits = p + negative;
        std::uint64_t word;
        std::memcpy(&word, digits, 8);
        // Per byte, less '0': the first byte not a digit has its top bit set
        // (borrows and carries only run upwards, past it).
        const std::uint64_t x = word - 0x3030303030303030ULL;
        const std::uint64_t other = ((x + 0x7676767676767676ULL) | x) & 0x8080808080808080ULL;
        if (other == 0) return;
        const int length = __builtin_ctzll(other) >> 3;
        if (length == 0 || !space(static_cast<unsigned char>(digits[length]))) return;
        std::uint64_t v = x << (64 - 8 * length);  // the digits alone, leading zeros below
        v = ((v & 0x0F0F0F0F0F0F0F0FULL) * 2561) >> 8;
        v = ((v & 0x00FF00FF00FF00FFULL) * 6553601) >> 16;
        v = ((v & 0x0000FFFF0000FFFFULL) * 42949672960001ULL) >> 32;
        const auto value = static_cast<long long>(v);
        if (value == 0) {
            if (negative) return;
            endClause();
        } else {
            if (value > limit_ || digits[0] == '0') return;
            if (outAt_ + 40 > out_.size()) flushOut();
            char* at = out_.data() + outAt_;
            *at = ' ';
            at += written_;
            written_ = true;
            std::memcpy(at, p, 16);  // the literal and what follows; only the literal counts
            wrote(at + negative + length);
            literal(value, negative);
        }
        p = digits + length;
    }
}

bool Cnf::token(const char* text, std::size_t length) {
    if (digits_ == 0 || (negative_ && value_ == 0)) {
        const std::string shown = text ? std::string(text, length) : carry_;
        carry_.clear();
        fail("found '" + shownToken(shown) + "'");
        return false;
    }
    if (value_ == 0) {
        endClause();
        return true;
    }
    if (value_ > limit_) {
        std::string what = "literal ";
        what += negative_ ? "-" : "";
        what += std::to_string(value_);
        what += " beyond the header's ";
        what += std::to_string(*headerVariables_);
        what += " variables";
        fail(what);
        return false;
    }
    char* at = room();
    const char* digits = text ? text + (negative_ ? 1 : 0) : nullptr;
    if (digits && digits[0] != '0') {  // canonical as written: copied
        std::memcpy(at, text, length);
        at += length;
    } else {
        if (negative_) *at++ = '-';
        char reversed[20];
        int n = 0;
        for (long long v = value_; v > 0; v /= 10) reversed[n++] = static_cast<char>('0' + v % 10);
        while (n > 0) *at++ = reversed[--n];
    }
    wrote(at);
    literal(value_, negative_);
    return true;
}

void Cnf::literal(long long variable, bool negative) {
    clauseOpen_ = true;
    if (variable > largest_) largest_ = variable;
    checker_.literal(variable, negative);
}

void Cnf::endClause() {
    char* at = room();
    *at++ = '0';
    wrote(at);
    ++clauses_;
    clauseOpen_ = false;
    checker_.endClause();
}

void Cnf::header() {
    std::vector<std::string> words;
    std::string word;
    for (char c : headerText_) {
        if (space(static_cast<unsigned char>(c))) {
            if (!word.empty()) words.push_back(std::move(word));
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    auto headerCount = [](const std::string& text) -> std::optional<long long> {
        if (text.empty() || text.size() > 18 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        return std::stoll(text);
    };
    if (headerSeen_) return fail("a second header");
    if (clauses_ > 0 || clauseOpen_) return fail("the header after clauses");
    std::optional<long long> variables, clauses;
    if (words.size() == 4 && words[0] == "p" && words[1] == "cnf") variables = headerCount(words[2]), clauses = headerCount(words[3]);
    if (!variables || !clauses || headerLong_) return fail("a header other than 'p cnf VARIABLES CLAUSES': '" + shownToken(headerText_) + "'");
    headerSeen_ = true;
    limit_ = *variables;
    headerVariables_ = variables;
    headerClauses_ = clauses;
}

void Cnf::finish() {
    if (state_ == State::Junk) {
        fail("found '" + shownToken(junkText_) + "'");
        return;
    }
    if (state_ == State::Number) {
        if (!token(nullptr, 0)) return;
    } else if (state_ == State::Header) {
        header();
    }
    if (!problem_.empty()) return;
    if (clauseOpen_) endClause();  // a last clause without its 0
    if (!headerSeen_ && clauses_ == 0) {
        problem_ = "empty (no header, no clauses)";
        return;
    }
    checker_.finish();
    flushOut(true);
}

// The MD5 of the blocks added; "" when the digest cannot be made.
class Md5 {
public:
    Md5() : context_(EVP_MD_CTX_new(), EVP_MD_CTX_free) {
        usable_ = context_ && EVP_DigestInit_ex(context_.get(), EVP_md5(), nullptr) == 1;
    }
    void add(const Block& block) {
        if (usable_) EVP_DigestUpdate(context_.get(), block.data(), block.size());
    }
    std::string digest() {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned length = 0;
        if (!usable_ || EVP_DigestFinal_ex(context_.get(), digest, &length) != 1) return "";
        return hexDigest(digest, length);
    }

private:
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context_;
    bool usable_ = false;
};

// Hashes what the tokeniser hands over until it finishes or stops.
void hashBlocks(Loop& output, Md5& md5) {
    Block block;
    while (output.full.pop(block)) {
        md5.add(block);
        if (!output.free.push(std::move(block))) return;
    }
}

std::string beyond(long long variable, long long variables) {
    std::string reason = "model sets variable ";
    reason += std::to_string(variable);
    reason += ", the formula has ";
    reason += std::to_string(variables);
    return reason;
}

}  // namespace

Formula readFormula(const std::string& path, const std::vector<const Model*>& models, std::vector<ModelCheck>& checks) {
    return readFormula(path, models, checks, kBlock);
}

Formula readFormula(const std::string& path, const std::vector<const Model*>& models, std::vector<ModelCheck>& checks,
                    std::size_t blockSize) {
    blockSize = std::clamp<std::size_t>(blockSize, 1, kBlock);
    Formula formula;
    formula.path = path;
    checks.clear();
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        formula.problem = "not found";
        return formula;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        formula.problem = "cannot read: ";
        formula.problem += std::strerror(errno);
        return formula;
    }
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd);
        formula.problem = "cannot read: ";
        formula.problem += std::strerror(EISDIR);
        return formula;
    }

    // Closed once the reader is done with it, however the function ends.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    Loop input, output;
    std::string decompressed;
    Md5 md5;
    // Started before the tokeniser is made, so that decompressing begins at once.
    StageThread reader, hasher;
    reader.start(
        [&] {
            decompressed = decompress(fd, input, blockSize);
            input.full.finish();
        },
        [&] { input.close(); });
    if (!hasher.start([&] { hashBlocks(output, md5); }, [&] { output.close(); }))
        output.direct = [&md5](const Block& block) {
            md5.add(block);
            return true;
        };
    // The hasher's blocks follow the text's, never below room for a few tokens.
    Cnf cnf(models, output, std::max<std::size_t>(blockSize, 256));
    bool reading = true;
    if (reader.started()) {
        Block block;
        while (reading && input.full.pop(block)) {
            reading = cnf.feed(block.data(), block.data() + block.size());
            // Sized again by the decompressor: growing it here would clear it needlessly.
            if (!input.free.push(std::move(block))) break;
        }
        input.close();  // stops the decompressor when the text ended early ('%', not CNF)
        reader.join();
    } else {
        input.direct = [&](const Block& block) {
            reading = cnf.feed(block.data(), block.data() + block.size());
            return reading;
        };
        decompressed = decompress(fd, input, blockSize);
    }
    // A fault past the text's end ('%') or past a fault of the text itself is
    // not read: whether the decompressor got there first never shows.
    if (!reading) decompressed.clear();
    if (decompressed.empty() && cnf.problem().empty()) cnf.finish();
    if (!decompressed.empty() || !cnf.problem().empty()) output.close();
    output.full.finish();
    hasher.join();

    if (!decompressed.empty()) {
        formula.problem = decompressed;
        return formula;
    }
    if (!cnf.problem().empty()) {
        formula.problem = cnf.problem();
        return formula;
    }
    formula.hash = md5.digest();
    formula.variables = cnf.largest();
    formula.clauses = cnf.clauses();
    if (!cnf.headerSeen()) {
        formula.note = "no 'p cnf' header";
    } else {
        auto add = [&](const char* what, long long declared, long long found, const char* verb) {
            if (!formula.note.empty()) formula.note += "; ";
            formula.note += "the header declares ";
            formula.note += std::to_string(declared);
            formula.note += what;
            formula.note += verb;
            formula.note += std::to_string(found);
        };
        if (*cnf.headerVariables() != cnf.largest()) add(" variables", *cnf.headerVariables(), cnf.largest(), ", the largest used is ");
        if (*cnf.headerClauses() != cnf.clauses()) add(" clauses", *cnf.headerClauses(), cnf.clauses(), ", there are ");
    }

    // Declared but unused variables are the formula's too: solvers print them.
    const long long variables = std::max(cnf.largest(), cnf.headerVariables().value_or(0));
    checks.resize(models.size());
    for (std::size_t i = 0; i < models.size(); ++i) {
        const Model* model = models[i];
        ModelCheck& check = checks[i];
        check.verdict = ModelVerdict::Missing;
        if (!model || !model->seen()) {
            check.reason = "no model (no v lines)";
        } else if (!model->problem.empty()) {
            check.reason = model->problem;
        } else if (model->largest() > variables) {
            check.reason = beyond(model->largest(), variables);
        } else if (cnf.wrongAt(i) != 0) {
            std::string clause = "clause ";
            clause += std::to_string(cnf.wrongAt(i));
            clause += " unsatisfied";
            if (model->ended()) {
                check.verdict = ModelVerdict::Wrong;
                check.reason = clause;
            } else {  // cut short, most likely by the run's end: not a wrong answer
                check.reason = "model without its closing 0, ";
                check.reason += clause;
            }
        } else {
            check.verdict = ModelVerdict::Verified;
        }
    }
    return formula;
}

std::map<std::string, std::string> findFormulas(const std::vector<std::string>& folders, std::vector<std::string>& warnings) {
    namespace fs = std::filesystem;
    std::map<std::string, std::vector<std::string>> candidates;
    for (const std::string& folder : folders) {
        std::error_code error;
        // Links to folders are not followed: no cycles, and no formula reached twice.
        fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error), done;
        if (error) {
            std::string warning = "cannot read the formula folder ";
            warning += folder;
            warning += ": ";
            warning += error.message();
            warnings.push_back(std::move(warning));
            continue;
        }
        for (; it != done; it.increment(error)) {
            if (error) {
                std::string warning = "cannot read all of the formula folder ";
                warning += folder;
                warning += ": ";
                warning += error.message();
                warnings.push_back(std::move(warning));
                break;
            }
            const std::string name = it->path().filename().string();
            if (name.empty() || name[0] == '.') {
                if (it->is_directory(error)) it.disable_recursion_pending();
                continue;
            }
            if (it->is_directory(error)) continue;
            if (const auto instance = formulaStem(name)) candidates[std::string(*instance)].push_back(it->path().string());
        }
    }
    std::map<std::string, std::string> formulas;
    for (auto& [instance, paths] : candidates) {
        std::sort(paths.begin(), paths.end());
        paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
        formulas[instance] = paths.front();
        if (paths.size() < 2) continue;
        std::string warning = "instance ";
        warning += instance;
        warning += " has ";
        warning += std::to_string(paths.size());
        warning += " formulas (";
        for (std::size_t i = 0; i < paths.size(); ++i) {
            if (i > 0) warning += ", ";
            warning += paths[i];
        }
        warning += "); ";
        warning += paths.front();
        warning += " is used";
        warnings.push_back(std::move(warning));
    }
    return formulas;
}
