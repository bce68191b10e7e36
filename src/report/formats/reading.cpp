// One log's lines: the wrappers', the answer and error lines every solver shares,
// recognising the solver by its banner, then its own format's lines.
#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "fields.hpp"
#include "formats.hpp"
#include "formula.hpp"
#include "linescan.hpp"
#include "wrappers.hpp"

namespace {

using linescan::digit;

std::atomic<bool> modelsWanted{true};

// "FILE:LINE: message", the GNU form of a diagnostic (picosat's parse errors).
bool fileLineMessage(std::string_view line) {
    const std::size_t colon = line.find(':');
    if (colon == 0 || colon == std::string_view::npos) return false;
    if (line.substr(0, colon).find_first_of(" \t") != std::string_view::npos) return false;
    std::size_t i = colon + 1;
    const std::size_t digits = i;
    while (i < line.size() && digit(line[i])) ++i;
    return i > digits && i + 1 < line.size() && line[i] == ':' && line[i + 1] == ' ';
}

// A solver's own error message: minisat, glucose and cryptominisat print
// "PARSE ERROR!", cadical and kissat "<name>: error: ...", picosat "FILE:LINE: ...".
bool errorMessage(std::string_view line) {
    if (line.starts_with("PARSE ERROR") || line.starts_with("ERROR!")) return true;
    const std::size_t colon = line.find(": error:");
    if (colon != std::string_view::npos && line.substr(0, colon).find(' ') == std::string_view::npos) return true;
    return fileLineMessage(line);
}

void answerLine(std::string_view word, Reading& reading) {
    word = scan::trimBlanks(word);
    if (word == "SATISFIABLE")
        answer(reading, Status::Sat);
    else if (word == "UNSATISFIABLE")
        answer(reading, Status::Unsat);
    else if (word == "UNKNOWN" || word == "INDETERMINATE")
        answer(reading, Status::Unknown, word == "INDETERMINATE");
}

bool contains(std::string_view line, std::string_view text) { return line.find(text) != std::string_view::npos; }

// Where "caught signal " stands in a line, or npos. Asked of every comment
// line, so sixteen places are tried at once on its two g's, six bytes apart,
// which other text seldom has; find would stop at each 'c' of the line.
std::size_t caughtSignal(std::string_view line) {
    constexpr std::string_view needle = "caught signal ";
    if (line.size() < needle.size()) return std::string_view::npos;
    const std::size_t last = line.size() - needle.size();  // the last place it may start
#if defined(__SSE2__)
    if (line.size() >= 9 + 16) {
        const __m128i g = _mm_set1_epi8('g');
        const auto placesAt = [&](std::size_t i) {
            const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + i + 3));
            const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + i + 9));
            return static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(first, g), _mm_cmpeq_epi8(second, g))));
        };
        // The last sixteen places overlap the ones before rather than be tried one by one.
        const std::size_t end = line.size() - 9 - 16;
        for (std::size_t i = 0;; i = std::min(i + 16, end)) {
            for (unsigned mask = placesAt(i); mask != 0; mask &= mask - 1) {
                const std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(mask));
                if (at <= last && line.substr(at, needle.size()) == needle) return at;
            }
            if (i == end) return std::string_view::npos;
        }
    }
#endif
    for (std::size_t at = 0; at <= last; ++at)
        if (line[at + 3] == 'g' && line[at + 9] == 'g' && line.substr(at, needle.size()) == needle) return at;
    return std::string_view::npos;
}

// Pairs of bytes of which every message outsideLine looks for holds one (": error:"
// "rr"), save picosat's FILE:LINE: form: a line with none of them and not of
// that form holds no message, and most lines hold none.
constexpr std::array<std::string_view, 8> messagePairs = {
    "rr",  // "error while loading shared libraries", "Bus error"
    "mm",  // "command not found"
    "ry",  // "out of memory"
    "gm",  // "Segmentation fault"
    "Ab",  // "Aborted"
    "RR",  // "PARSE ERROR", "ERROR!"
    "UT",  // "TIMEOUT", "MEMOUT"
    "::",  // "std::bad_alloc"
};

bool pairAt(std::string_view line, std::size_t i) {
    for (const std::string_view pair : messagePairs)
        if (line[i] == pair[0] && line[i + 1] == pair[1]) return true;
    return false;
}

// False only for a line that holds none of outsideLine's messages.
bool mayHoldMessage(std::string_view line) {
    // FILE:LINE: has no blank before its first colon, and a digit after it.
    for (std::size_t i = 0; i + 1 < line.size() && line[i] != ' ' && line[i] != '\t'; ++i)
        if (line[i] == ':') {
            if (digit(line[i + 1])) return true;
            break;
        }
    std::size_t i = 0;
#if defined(__SSE2__)
    // Sixteen places at a time: each pair's first byte here, its second one further.
    for (; i + 17 <= line.size(); i += 16) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + i));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + i + 1));
        __m128i hit = _mm_setzero_si128();
        for (const std::string_view pair : messagePairs)
            hit = _mm_or_si128(hit, _mm_and_si128(_mm_cmpeq_epi8(here, _mm_set1_epi8(pair[0])),
                                                  _mm_cmpeq_epi8(next, _mm_set1_epi8(pair[1]))));
        if (_mm_movemask_epi8(hit) != 0) return true;
    }
#endif
    for (; i + 1 < line.size(); ++i)
        if (pairAt(line, i)) return true;
    return false;
}

// A line the solver did not print as a comment: messages of the loader, the
// C++ runtime and the shell about how the run ended, and the solver's own.
void outsideLine(std::string_view line, Reading& reading) {
    if (!mayHoldMessage(line)) return;
    RunEnd& end = reading.end;
    if (contains(line, "error while loading shared libraries") || contains(line, "command not found"))
        end.notStarted = true;
    else if (contains(line, "std::bad_alloc"))
        end.memoryError = "std::bad_alloc";
    else if (contains(line, "out of memory") || contains(line, "Out of memory"))
        end.memoryError = "out of memory";
    else if (contains(line, "Segmentation fault") || contains(line, "segmentation fault"))
        end.crash = "segmentation fault";
    else if (contains(line, "Bus error") || contains(line, "bus error"))
        end.crash = "bus error";
    else if (line.starts_with("Aborted") || contains(line, " Aborted"))
        end.crash = "aborted";
    else if (errorMessage(line)) {
        // A few words, not the message: it names paths and spans a line.
        if (end.solverError.empty() || end.solverError == "solver error")
            end.solverError = contains(line, "parse error") || contains(line, "PARSE ERROR") || fileLineMessage(line)
                                  ? "parse error"
                                  : "solver error";
    } else if (line.starts_with("TIMEOUT"))
        end.solverTimeout = true;
    else if (line.starts_with("MEMOUT"))
        end.solverMemout = true;
}

void recognise(std::string_view line, Reading& reading) {
    for (const FormatEntry* entry : formatRegistry())
        if (line.starts_with(entry->opening) && entry->recognise(line, reading)) {
            reading.format = entry;
            return;
        }
}

// runexec's output file opens with the command line, then a line of 80 dashes.
bool runexecRule(std::string_view line) { return line.size() == 80 && line.find_first_not_of('-') == std::string_view::npos; }

void readLogLine(std::string_view line, Reading& reading);

}  // namespace

void readLine(std::string_view line, Reading& reading) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) return;
    reading.anyLine = true;
    if (!reading.headerChecked) {
        // The first line waits for the second: with runexec's rule after it, both are runexec's.
        if (!reading.firstLine) {
            reading.firstLine = std::string(line);
            return;
        }
        reading.headerChecked = true;
        const std::string held = std::move(*reading.firstLine);
        reading.firstLine.reset();
        if (runexecRule(line)) return;
        readLogLine(held, reading);
    }
    readLogLine(line, reading);
}

namespace {

void readLogLine(std::string_view line, Reading& reading) {
    if (fieldsAsked()) matchFields(line, reading.fields);  // every line as the log has it
    // The wrappers' own lines; one may cut its prefix off the solver's line and hand the rest on.
    for (const WrapperEntry* wrapper : wrapperRegistry()) {
        const Took took = wrapper->line(line, reading);
        if (took == Took::Line) return;
        if (took == Took::Prefix) break;
    }
    const char first = line.front();
    if (first == 'v' && (line.size() == 1 || line[1] == ' ' || line[1] == '\t') && !reading.checkerInLog) {  // the model: most of a SAT log
        if (modelsWanted.load(std::memory_order_relaxed)) readModelLine(line.substr(1), reading);
        return;
    }
    // A proof checker's output after the solver's answer: from its first line
    // on, every line is the checker's (its "s TIMEOUT" is not the solver's).
    if (reading.checkerInLog || (reading.end.answer && ProofReading::opensOutput(line))) {
        reading.checkerInLog = true;
        reading.proof.take(line);
        return;
    }
    if (!reading.firstLineSeen) {
        reading.firstLineSeen = true;
        reading.quorvex.banner = std::string(line.substr(0, 200));
    }
    if (first == 's' && line.size() > 1 && line[1] == ' ') {
        answerLine(line.substr(2), reading);
        return;
    }
    // Comments ("c ...") and minisat's table rows hold no error message; "cadical: error:" does.
    const bool comment = first == 'c' && (line.size() == 1 || line[1] == ' ');
    if (!comment && first != '|') {
        outsideLine(line, reading);
    } else if (comment) {
        // cadical and kissat: "c caught signal 11 (SIGSEGV)".
        const std::size_t at = caughtSignal(line);
        if (at != std::string_view::npos) {
            if (const auto signal = scan::count(line.substr(at + 14))) reading.end.signal = static_cast<int>(*signal);
        }
    }
    if (!reading.format) {
        recognise(line, reading);
        if (!reading.format) return;
    }
    reading.format->parse(line, reading);
}

}  // namespace

void finishReading(const Reading& whole, Run& run) {
    // A log of one line: that line is still held.
    std::optional<Reading> flushed;
    if (whole.firstLine) {
        flushed = whole;
        flushed->firstLine.reset();
        flushed->headerChecked = true;
        readLogLine(*whole.firstLine, *flushed);
    }
    const Reading& reading = flushed ? *flushed : whole;
    const auto wrappers = wrapperRegistry();
    if (reading.format && reading.format->solverName)
        run.solver = reading.format->solverName(reading);
    else if (reading.format) {
        run.solver = reading.format->name;
        if (!reading.version.empty()) run.solver += " " + reading.version;
    } else {
        // No banner (the solver's output was lost): the program the innermost wrapper ran.
        for (auto entry = wrappers.rbegin(); entry != wrappers.rend(); ++entry) {
            const std::string_view program = (*entry)->program ? (*entry)->program(reading) : std::string_view();
            if (program.empty()) continue;
            const std::size_t slash = program.rfind('/');
            run.solver = slash == std::string_view::npos ? program : program.substr(slash + 1);
            break;
        }
    }

    run.end = reading.end;
    run.end.noOutput = !reading.firstLineSeen && !reading.end.answer;
    run.end.empty = !reading.anyLine;
    run.end.recognised = reading.format && reading.format->endsWithAnswer;
    run.time = reading.time;
    run.wall = reading.wall;
    run.memoryMb = reading.memoryMb;
    run.conflicts = reading.conflicts;
    run.decisions = reading.decisions;
    run.propagations = reading.propagations;
    run.printedLimit = reading.printedLimit;
    if (reading.model) reading.model->seal();
    run.model = reading.model;
    for (const WrapperEntry* wrapper : wrappers)
        if (wrapper->finish) wrapper->finish(reading, run);
    if (fieldsAsked()) finishFields(reading.fields, run);  // after the log's and the wrappers' own values
    if (reading.proof.started()) run.proof = reading.proof.facts().fact;
}

void readModels(bool wanted) { modelsWanted.store(wanted, std::memory_order_relaxed); }

namespace {

// What readLine and outsideLine look for in any log, whatever its solver.
constexpr std::string_view sharedKeywords[] = {
    // answer lines
    "SATISFIABLE", "UNKNOWN", "INDETERMINATE",
    // a comment's signal
    "caught signal ",
    // outsideLine's messages; picosat's "FILE:LINE: message" by the colon and a digit
    "error while loading shared libraries", "command not found", "std::bad_alloc", "out of memory", "Out of memory",
    "Segmentation fault", "segmentation fault", "Bus error", "bus error", "Aborted", "PARSE ERROR", "ERROR!", ": error:",
    "TIMEOUT", "MEMOUT", ":0", ":1", ":2", ":3", ":4", ":5", ":6", ":7", ":8", ":9",
};

// The filter of one format's logs once its banner was read; for none, the
// filter of every format's banners.
LineFilter makeLinesWanted(const FormatEntry* format) {
    std::vector<std::string> keywords;
    const auto add = [&keywords](std::span<const std::string_view> more) {
        for (const std::string_view keyword : more) keywords.emplace_back(keyword);
    };
    add(sharedKeywords);
    add(checkerKeywords());
    for (const WrapperEntry* wrapper : wrapperRegistry()) add(wrapper->keywords);
    addFieldKeywords(keywords);
    if (format == nullptr) {
        for (const FormatEntry* entry : formatRegistry()) add(entry->banners);
    } else {
        add(format->keywords);
        if (format->searchCounts) add(searchCountKeywords);
    }
    std::sort(keywords.begin(), keywords.end());
    keywords.erase(std::unique(keywords.begin(), keywords.end()), keywords.end());
    return LineFilter(std::move(keywords), "");
}

// Each filter is compiled at its first use: a campaign of one solver needs two.
class LinesWanted {
public:
    LinesWanted() : formats_(formatRegistry()), slots_(formats_.size() + 1) {}
    const LineFilter& get(const FormatEntry* format) {
        std::size_t index = 0;
        while (index < formats_.size() && formats_[index] != format) ++index;
        Slot& slot = slots_[index];  // the last for none
        std::call_once(slot.once, [&] { slot.filter = makeLinesWanted(format); });
        return slot.filter;
    }

private:
    struct Slot {
        std::once_flag once;
        LineFilter filter;
    };
    std::span<const FormatEntry* const> formats_;
    std::vector<Slot> slots_;
};

// Made again when the fields change, before any log is read.
std::atomic<LinesWanted*>& linesWantedSlot() {
    static std::atomic<LinesWanted*> slot{new LinesWanted};  // never destroyed: reading threads may outlive it
    return slot;
}

LinesWanted& linesWantedCache() { return *linesWantedSlot().load(std::memory_order_acquire); }

}  // namespace

void remakeLinesWanted() { delete linesWantedSlot().exchange(new LinesWanted, std::memory_order_acq_rel); }

const LineFilter* linesWanted(const Reading& reading) {
    if (!reading.headerChecked || !reading.firstLineSeen || modelsWanted.load(std::memory_order_relaxed)) return nullptr;
    return &linesWantedCache().get(reading.format);
}

std::vector<const LineFilter*> everyLinesWanted() {
    std::vector<const LineFilter*> filters = {&linesWantedCache().get(nullptr)};
    for (const FormatEntry* format : formatRegistry()) filters.push_back(&linesWantedCache().get(format));
    return filters;
}

void readModelLine(std::string_view literals, Reading& reading) {
    if (!reading.model) reading.model = std::make_shared<Model>();
    Model& model = *reading.model;
    model.markSeen();
    std::size_t i = 0;
    while (i < literals.size()) {
        while (i < literals.size() && (literals[i] == ' ' || literals[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < literals.size() && literals[i] != ' ' && literals[i] != '\t') ++i;
        if (start == i) break;
        const std::string_view token = literals.substr(start, i - start);
        long long literal = 0;
        const char* begin = token.data();
        const char* end = begin + token.size();
        // from_chars takes no '+', and a sign alone or "1x" is no literal either.
        const auto [stop, failure] = std::from_chars(begin, end, literal);
        if (failure != std::errc() || stop != end || literal == std::numeric_limits<long long>::min()) {
            if (model.problem.empty()) {
                model.problem = "not a literal in the v lines: '";
                model.problem += std::string(token.substr(0, 20));
                model.problem += "'";
            }
            continue;
        }
        model.add(literal);
    }
}

void answer(Reading& reading, Status status, bool indeterminate) {
    RunEnd& end = reading.end;
    if (solved(status) && end.answer && solved(*end.answer) && *end.answer != status) end.twoAnswers = true;
    // An UNKNOWN after SAT does not undo the claim.
    if (solved(status) || !end.answer || !solved(*end.answer)) {
        end.answer = status;
        end.indeterminate = indeterminate;
    }
}

void statedLimit(Reading& reading, std::optional<double> seconds) {
    reading.end.limitStated = true;
    if (seconds && *seconds > 0 && (!reading.printedLimit || *seconds > *reading.printedLimit))
        reading.printedLimit = seconds;
}
