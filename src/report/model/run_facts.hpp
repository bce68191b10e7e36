// A run's facts as a log states them: its answer, its end, its measures;
// what the formats and wrappers fill, apart from scoring and the outputs.
#pragma once

#include <bit>
#include <compare>
#include <cstring>
#include <cstdint>
#include <iosfwd>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

class Model;  // formula.hpp: a model as a log prints it

// Solved: solved within the limit, by a results table that gives no answer
// (and no other source does); it counts as solved, but as neither SAT nor UNSAT.
enum class Status : unsigned char { Sat, Unsat, Unknown, Timeout, Memout, Error, Solved };

// "SAT", "UNSAT", "UNKNOWN", "TIMEOUT", "MEMOUT", "ERROR", "SOLVED".
const char* statusName(Status status);

// Each rule of scoring/rules.cpp's table of run statuses, in the order they
// are tried; the first that holds decides. runs.csv names the one that did.
enum class Rule : unsigned char {
    Unjudged,        // not judged yet
    ReadError,       // ERROR: the log (or a side file) cannot be opened or read to its end
    SolverError,     // ERROR: the solver's own error message (parse error)
    NotStarted,      // ERROR: the solver did not start
    Crash,           // ERROR: a crash signal or message, without a memory message
    TwoAnswers,      // ERROR: both SAT and UNSAT answered
    WrapperFailure,  // ERROR: the wrapper failed
    WrapperVerdict,  // TIMEOUT/MEMOUT: the wrapper's verdict
    OverLimit,       // TIMEOUT: its time on the clock scored over the limit, whatever the run answered
    MemoryMessage,   // MEMOUT: a memory message, or the solver's MEMOUT line
    Stopped,         // TIMEOUT or UNKNOWN: stopped from outside by a signal, or timeout's exit status 124/137
    SolverLimit,     // TIMEOUT: no answer under the solver's own stated limit, or its TIMEOUT line
    AtLimit,         // TIMEOUT: no answer, its stated time within 5 % of the limit (see judge)
    EmptyLog,        // UNKNOWN: not a line in the log
    Unfinished,      // UNKNOWN: the wrapper's end lines are missing
    OtherSignal,     // UNKNOWN: no answer, ended by a signal that is neither a crash nor a stop
    EndedEarly,      // TIMEOUT or UNKNOWN: a recognised solver's log ends without an answer line
    Answer,          // SAT/UNSAT: the answer line
    NoOutput,        // UNKNOWN: the solver printed nothing (a wrapper's lines only)
    NoAnswer,        // UNKNOWN: no answer, or an UNKNOWN/INDETERMINATE one
};

// The rule's name as runs.csv's rule column writes it (the enumerator's own
// name; empty for Unjudged), and the rule of such a name (none for another).
std::string_view ruleName(Rule rule);
std::optional<Rule> ruleNamed(std::string_view name);

inline bool solved(Status status) { return status == Status::Sat || status == Status::Unsat || status == Status::Solved; }
inline bool satOrUnsat(Status status) { return status == Status::Sat || status == Status::Unsat; }

// A text held in one block of its own, its length in front: one pointer in
// the run, and no block at all when empty, as most of a run's end is. The
// block may carry a second text behind the first (attach), which copies and
// moves with it: a run's log path carries the run's --field values so, at no
// cost in the run. Giving the text anew lets the second one go.
class CompactText {
public:
    CompactText() = default;
    CompactText(const char* text) { assign(text); }
    CompactText(std::string_view text) { assign(text); }
    CompactText(const std::string& text) { assign(text); }
    CompactText(const CompactText& other) { copy(other); }
    CompactText(CompactText&&) noexcept = default;
    CompactText& operator=(const CompactText& other) {
        if (this != &other) copy(other);
        return *this;
    }
    CompactText& operator=(CompactText&&) noexcept = default;
    CompactText& operator+=(std::string_view more) {
        std::string text(view());  // more may lie in this block
        text += more;
        const std::string second(attached());
        assign(text);
        attach(second);
        return *this;
    }
    bool empty() const { return size() == 0; }
    std::size_t size() const { return view().size(); }
    std::string_view view() const {
        if (!block_) return {};
        return std::string_view(block_.get() + sizeof(std::uint32_t), head() & sizeMask);
    }
    // The second text; empty when none was attached.
    std::string_view attached() const {
        if (!block_ || (head() & attachedBit) == 0) return {};
        const std::size_t at = sizeof(std::uint32_t) + (head() & sizeMask);
        std::uint32_t size;
        std::memcpy(&size, block_.get() + at, sizeof size);
        return std::string_view(block_.get() + at + sizeof size, size);
    }
    // Sets the second text (none for an empty one), keeping the first.
    void attach(std::string_view second) {
        const std::string first(view());
        assign(first, second);
    }
    operator std::string_view() const { return view(); }
    std::string str() const { return std::string(view()); }
    bool operator==(std::string_view other) const { return view() == other; }
    bool operator==(const char* other) const { return view() == other; }
    bool operator==(const std::string& other) const { return view() == other; }
    bool operator==(const CompactText& other) const { return view() == other.view(); }
    friend std::string operator+(std::string text, const CompactText& more) { return text += more.view(); }
    friend std::string operator+(const CompactText& text, std::string_view more) { return text.str() += more; }
    friend std::ostream& operator<<(std::ostream& out, const CompactText& text);

private:
    // The head's top bit says a second text follows the first.
    static constexpr std::uint32_t attachedBit = 0x80000000u, sizeMask = 0x7FFFFFFFu;
    std::uint32_t head() const {
        std::uint32_t head;
        std::memcpy(&head, block_.get(), sizeof head);
        return head;
    }
    void copy(const CompactText& other) {
        const std::string first(other.view()), second(other.attached());
        assign(first, second);
    }
    void assign(std::string_view text, std::string_view second = {}) {
        if (text.empty() && second.empty()) {
            block_.reset();
            return;
        }
        // A line is held up to 64 MiB, a path is shorter: four bytes say any length kept.
        if (text.size() > sizeMask || second.size() > sizeMask) throw std::length_error("text too long");
        const auto size = static_cast<std::uint32_t>(text.size());
        const auto secondSize = static_cast<std::uint32_t>(second.size());
        const std::size_t bytes = sizeof size + text.size() + (second.empty() ? 0 : sizeof secondSize + second.size());
        auto block = std::make_unique_for_overwrite<char[]>(bytes);
        const std::uint32_t head = size | (second.empty() ? 0 : attachedBit);
        std::memcpy(block.get(), &head, sizeof head);
        std::memcpy(block.get() + sizeof size, text.data(), text.size());
        if (!second.empty()) {
            std::memcpy(block.get() + sizeof size + text.size(), &secondSize, sizeof secondSize);
            std::memcpy(block.get() + 2 * sizeof size + text.size(), second.data(), second.size());
        }
        block_ = std::move(block);
    }
    std::unique_ptr<char[]> block_;
};

// A text that is nearly always empty, as most of a run's end is: four bytes
// in the run, naming a slot of one table for the whole program where the
// text is held, and none at all when empty. Safe from any thread.
class RareText {
public:
    RareText() = default;
    RareText(const char* text) : id_(store(text)) {}
    RareText(std::string_view text) : id_(store(text)) {}
    RareText(const std::string& text) : id_(store(text)) {}
    RareText(const RareText& other) : id_(other.id_ ? store(other.view()) : 0) {}
    RareText(RareText&& other) noexcept : id_(std::exchange(other.id_, 0)) {}
    ~RareText() { release(id_); }
    RareText& operator=(const RareText& other) {
        if (this != &other) *this = RareText(other);
        return *this;
    }
    RareText& operator=(RareText&& other) noexcept {
        if (this != &other) {
            release(id_);
            id_ = std::exchange(other.id_, 0);
        }
        return *this;
    }
    RareText& operator+=(std::string_view more) {
        std::string text(view());  // more may lie in this text
        text += more;
        return *this = RareText(text);
    }
    bool empty() const { return id_ == 0; }
    std::size_t size() const { return view().size(); }
    std::string_view view() const { return id_ ? held(id_) : std::string_view(); }
    operator std::string_view() const { return view(); }
    std::string str() const { return std::string(view()); }
    bool operator==(std::string_view other) const { return view() == other; }
    bool operator==(const char* other) const { return view() == other; }
    bool operator==(const std::string& other) const { return view() == other; }
    bool operator==(const RareText& other) const { return view() == other.view(); }
    friend std::string operator+(std::string text, const RareText& more) { return text += more.view(); }
    friend std::string operator+(const RareText& text, std::string_view more) { return text.str() += more; }
    friend std::ostream& operator<<(std::ostream& out, const RareText& text);

private:
    // The slot now holding the text (0 for an empty one), its text, and the slot let go.
    static std::uint32_t store(std::string_view text);
    static std::string_view held(std::uint32_t id);
    static void release(std::uint32_t id) noexcept;
    std::uint32_t id_ = 0;
};

// A text that many runs share, a solver's name or a reason: one pointer to
// the text, kept once for the whole program (valid UTF-8 or not, as given).
class SharedText {
public:
    SharedText() = default;
    SharedText(const char* text) : text_(intern(text)) {}
    SharedText(std::string_view text) : text_(intern(text)) {}
    SharedText(const std::string& text) : text_(intern(text)) {}
    const std::string& str() const { return text_ ? *text_ : none(); }
    operator const std::string&() const { return str(); }
    operator std::string_view() const { return str(); }
    bool empty() const { return !text_; }
    std::size_t size() const { return str().size(); }
    // Read as a string is: a name held this way reads as one held whole.
    const char* data() const { return str().data(); }
    const char* c_str() const { return str().c_str(); }
    std::string::const_iterator begin() const { return str().begin(); }
    std::string::const_iterator end() const { return str().end(); }
    std::size_t find(std::string_view part, std::size_t from = 0) const { return str().find(part, from); }
    std::size_t find(char c, std::size_t from = 0) const { return str().find(c, from); }
    std::string substr(std::size_t from, std::size_t count = std::string::npos) const { return str().substr(from, count); }
    bool starts_with(std::string_view part) const { return str().starts_with(part); }
    bool ends_with(std::string_view part) const { return str().ends_with(part); }
    void clear() { text_ = nullptr; }
    SharedText& operator+=(std::string_view more) {
        std::string text = str();
        text += more;
        text_ = intern(text);
        return *this;
    }
    bool operator==(const SharedText& other) const { return text_ == other.text_; }
    bool operator==(std::string_view other) const { return str() == other; }
    bool operator==(const char* other) const { return str() == other; }
    bool operator==(const std::string& other) const { return str() == other; }
    // In byte order, as the strings themselves.
    std::strong_ordering operator<=>(const SharedText& other) const { return order(other.str()); }
    std::strong_ordering operator<=>(const std::string& other) const { return order(other); }
    std::strong_ordering operator<=>(std::string_view other) const { return order(other); }
    std::strong_ordering operator<=>(const char* other) const { return order(other); }
    friend std::string operator+(std::string text, const SharedText& more) { return text += more.str(); }
    friend std::string operator+(const SharedText& text, std::string_view more) { return std::string(text.str()) += more; }
    friend std::string operator+(const SharedText& text, const char* more) { return std::string(text.str()) += more; }
    friend std::string operator+(char first, const SharedText& more) { return std::string(1, first) += more.str(); }
    friend std::ostream& operator<<(std::ostream& out, const SharedText& text);

private:
    std::strong_ordering order(std::string_view other) const { return std::string_view(str()).compare(other) <=> 0; }
    // The one copy of the text (none for an empty one); safe from any thread.
    static const std::string* intern(std::string_view text);
    static const std::string& none();
    const std::string* text_ = nullptr;
};

// A run's model, shared with the reading that made it: one pointer in the
// run, as most runs keep none (a model is kept only while formulas are to be checked).
class ModelHandle {
public:
    ModelHandle() = default;
    ModelHandle(std::shared_ptr<const Model> model) { *this = std::move(model); }
    ModelHandle(const ModelHandle& other) : ModelHandle(other.shared()) {}
    ModelHandle(ModelHandle&&) noexcept = default;
    ModelHandle& operator=(std::shared_ptr<const Model> model) {
        if (model)
            box_ = std::make_unique<std::shared_ptr<const Model>>(std::move(model));
        else
            box_.reset();
        return *this;
    }
    ModelHandle& operator=(const ModelHandle& other) { return *this = other.shared(); }
    ModelHandle& operator=(ModelHandle&&) noexcept = default;
    void reset() { box_.reset(); }
    const Model* get() const { return box_ ? box_->get() : nullptr; }
    const Model& operator*() const { return **box_; }
    const Model* operator->() const { return get(); }
    explicit operator bool() const { return static_cast<bool>(box_); }
    std::shared_ptr<const Model> shared() const { return box_ ? *box_ : nullptr; }

private:
    std::unique_ptr<std::shared_ptr<const Model>> box_;
};

// A number a log may not state, in the room of the number: none is a NaN
// that no arithmetic and no parse makes, so every value read stays as it is.
class OptionalDouble {
public:
    OptionalDouble() = default;
    OptionalDouble(std::nullopt_t) {}
    OptionalDouble(double value) : bits_(std::bit_cast<std::uint64_t>(value)) {}
    OptionalDouble(const std::optional<double>& value) {
        if (value) bits_ = std::bit_cast<std::uint64_t>(*value);
    }
    bool has_value() const { return bits_ != none; }
    explicit operator bool() const { return has_value(); }
    double operator*() const { return std::bit_cast<double>(bits_); }
    double value_or(double other) const { return has_value() ? **this : other; }
    void reset() { bits_ = none; }
    operator std::optional<double>() const { return has_value() ? std::optional<double>(**this) : std::nullopt; }
    bool operator==(double other) const { return has_value() && **this == other; }
    bool operator==(const std::optional<double>& other) const {
        return has_value() == other.has_value() && (!has_value() || **this == *other);
    }
    bool operator==(const OptionalDouble& other) const { return *this == std::optional<double>(other); }

private:
    // A signalling NaN with a payload: arithmetic quiets NaNs, and strtod and from_chars give quiet ones.
    static constexpr std::uint64_t none = 0x7FF4D1E5C0DE0001ull;
    std::uint64_t bits_ = none;
};

// A count a log may not state, in the room of the count: none is the one
// value no count of a run comes near (the most negative).
class OptionalCount {
public:
    OptionalCount() = default;
    OptionalCount(std::nullopt_t) {}
    OptionalCount(long long value) : value_(value) {}
    OptionalCount(const std::optional<long long>& value) : value_(value.value_or(none)) {}
    bool has_value() const { return value_ != none; }
    explicit operator bool() const { return has_value(); }
    long long operator*() const { return value_; }
    void reset() { value_ = none; }
    operator std::optional<long long>() const { return has_value() ? std::optional<long long>(value_) : std::nullopt; }
    bool operator==(long long other) const { return has_value() && value_ == other; }
    bool operator==(const std::optional<long long>& other) const { return std::optional<long long>(*this) == other; }
    bool operator==(const OptionalCount& other) const { return value_ == other.value_; }

private:
    static constexpr long long none = std::numeric_limits<long long>::min();
    long long value_ = none;
};

// What a proof checker's output beside the run says, in one byte: the
// checker and its verdict line by their places in proofs/verdicts.hpp's
// records, which tell them again (checkerName, proofVerdict, verdictLine).
struct ProofFact {
    unsigned char checker : 4 = 0;  // 0: no checker output read; else 1 + the checker's place (15: none named it)
    unsigned char line : 4 = 0;     // 0: no verdict line in it; else 1 + the line's place among the checker's
    bool present() const { return checker != 0; }
};

// How a log says its run ended, before the campaign's limit is applied; the
// status and its reason are judged from these (scoring).
struct RunEnd {
    // Texts first, then the small values, so that a run holds its end in few bytes.
    RareText wrapper;                 // the wrapper that states wrapperLimit: "runsolver", "runexec"; empty for runlim
    RareText wrapperFailure;          // another runlim status ("signal(11)", ...)
    RareText memoryError;             // "std::bad_alloc", "out of memory"
    RareText crash;                   // a crash message: "segmentation fault", "bus error", "aborted"
    RareText solverError;             // the solver's own error message: "parse error", "solver error"
    RareText readError;               // the log could not be read to its end
    std::optional<int> signal;        // the signal that ended the run, when a line names it (any signal)
    std::optional<Status> answer;     // the last answer line: SAT, UNSAT, or UNKNOWN for UNKNOWN/INDETERMINATE
    std::optional<Status> wrapperLimit;  // the wrapper's "out of time" / "out of memory"
    std::optional<unsigned char> exitStatus;  // the solver's exit status (0-255), as a timing runner states it
    bool twoAnswers : 1 = false;      // both SAT and UNSAT were answered
    bool notStarted : 1 = false;      // the solver could not be started
    bool solverTimeout : 1 = false, solverMemout : 1 = false;  // TIMEOUT / MEMOUT lines
    bool limitStated : 1 = false;     // the solver says it runs under a time limit
    bool noOutput : 1 = false, empty : 1 = false;  // no line of the solver's; no line at all
    bool recognised : 1 = false;      // a SAT solver's banner was recognised (one that ends with an answer line)
    bool unfinished : 1 = false;      // a wrapper's opening lines without its end lines
    bool lineCut : 1 = false;         // a line was longer than the reader keeps, and cut
    bool indeterminate : 1 = false;   // the UNKNOWN answer was worded INDETERMINATE (minisat's)
    bool endedInsideLine : 1 = false;  // the log's last line has no newline
    // Read from an earlier report's runs.csv, whose cells gave these facts
    // (signal, exit_status, wrapper_verdict, limit_s, ended): judged again
    // from its rule and them, its reason never read.
    bool written : 1 = false;
};

// One log, as runs.csv writes it. A value the log does not state stays empty.
struct Run {
    SharedText instance;  // file name less a first "result_"/"simp_" and a final ".txt"/".log"/".out"
    SharedText solver;     // name, and version where the log prints one; empty when not recognised
    OptionalDouble time;      // CPU seconds: runlim's when present, else the solver's own
    OptionalDouble wall;      // wall-clock seconds
    OptionalDouble memoryMb;  // peak memory in MB
    OptionalCount conflicts, decisions, propagations;
    OptionalDouble printedLimit;  // a time limit the log states (runlim's, or the solver's own)
    CompactText log;     // path relative to the campaign directory, as its bytes
    SharedText family;   // the first directory under the campaign directory on the log's path; empty at its top
    SharedText reason;   // why the run got its status, when that is not its answer line
    // Its "v" lines; kept only for a SAT run while formulas are to be checked, else none.
    ModelHandle model;
    // The four-byte values last, so that they share the room the eight-byte ones leave.
    RunEnd end;
    RareText modelCheck;  // VERIFIED, WRONG, MISSING; empty when no formula checked it or the answer is not SAT
    Status status = Status::Unknown;
    Rule rule{};  // the rule that gave the status; none (0) until judged
    // What the model or the metadata says of the answer; Uncertified: under
    // --certified, an answer no checked certificate backs (unsolved, not wrong).
    enum class Check : unsigned char { None, Ok, Wrong, Uncertified } check = Check::None;
    ProofFact proof;  // the proof checker's output beside the log or after its lines; scoring tells its status

    // The answer the log claims, for disagreements: a late answer is still a claim.
    std::optional<Status> claim() const {
        if (end.twoAnswers || !end.answer || !satOrUnsat(*end.answer)) return std::nullopt;
        return end.answer;
    }
};

// A million runs fit in a few hundred megabytes because a run takes 152 bytes
// (docs/architecture.md): a new member must find room in the padding or say
// why the run grows. Measured on x86-64 (GCC and clang, with and without the
// sanitizers, which leave layouts alone); other ABIs pad differently.
#if defined(__x86_64__) && !defined(__ILP32__)
static_assert(sizeof(Run) == 152, "Run's size changed: see docs/architecture.md");
#endif
