// The checkers' records and the reading of their output.
#include "verdicts.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <istream>
#include <optional>

#include "archive.hpp"
#include "logreader.hpp"

namespace {

using enum ProofVerdict;

// drat-trim and the checkers made from it (dpr-trim, lpr-check) print the same lines.
constexpr VerdictLine dratTrimLines[] = {
    {"s VERIFIED", Verified},
    {"s NOT VERIFIED", Rejected},
    {"s TIMEOUT", Timeout},
    // Every lemma checked, but no empty clause: no refutation, so it certifies nothing.
    {"s DERIVATION", Rejected},
    {"c MEMOUT", Memout, true},
};
constexpr std::string_view dratTrimMarks[] = {"c parsing input formula with", "c turning on binary mode checking"};
constexpr VerdictLine lratCheckLines[] = {{"c VERIFIED", Verified}, {"c NOT VERIFIED", Rejected}};
constexpr std::string_view lratCheckMarks[] = {"c parsed a formula with"};
constexpr VerdictLine lratTrimLines[] = {{"s VERIFIED", Verified}};
constexpr VerdictLine verifiedUnsatLines[] = {{"s VERIFIED UNSAT", Verified}};
constexpr VerdictLine veripbLines[] = {
    {"s VERIFIED UNSATISFIABLE", Verified},
    {"Verification succeeded.", Verified},
    {"Verification failed", Rejected, true},
};

constexpr CheckerEntry dratTrim{"drat-trim", dratTrimMarks, dratTrimLines};
constexpr CheckerEntry dprTrim{"dpr-trim", {}, dratTrimLines};
constexpr CheckerEntry lprCheck{"lpr-check", {}, dratTrimLines};
constexpr CheckerEntry lratCheck{"lrat-check", lratCheckMarks, lratCheckLines};
constexpr CheckerEntry lratTrim{"lrat-trim", {}, lratTrimLines};
constexpr CheckerEntry cakeLpr{"cake_lpr", {}, verifiedUnsatLines};
constexpr CheckerEntry veripb{"VeriPB", {}, veripbLines};
constexpr CheckerEntry gratchk{"gratchk", {}, verifiedUnsatLines};

constexpr std::array<const CheckerEntry*, 8> registry = {&dratTrim, &dprTrim, &lprCheck, &lratCheck,
                                                         &lratTrim, &cakeLpr,  &veripb,   &gratchk};

// Any checker's memory errors, after its own lines: what the C and C++ runtimes print.
constexpr VerdictLine memoryLines[] = {
    {"std::bad_alloc", Memout},
    {"out of memory", Memout},
    {"Out of memory", Memout},
    {"MEMOUT", Memout},
};

constexpr std::string_view keywords[] = {
    "VERIFIED", "TIMEOUT", "DERIVATION", "MEMOUT", "Verification", "parsing input formula",
    "turning on binary mode checking", "parsed a formula", "bad_alloc", "out of memory", "Out of memory",
};

constexpr int unnamed = 14;  // ProofFact's checker for an output no line names: 1 + this

// A check --check-proofs killed past --proof-limit: its output, cut short,
// tells nothing, so the kill is its verdict, named as the option that did it.
constexpr int killed = 13;  // ProofFact's checker for it: 1 + this
constexpr VerdictLine killedLines[] = {{"killed past --proof-limit", Timeout}};
constexpr CheckerEntry killedCheck{"--check-proofs", {}, killedLines};

bool matches(const VerdictLine& verdict, std::string_view line) {
    return verdict.opening ? line.starts_with(verdict.text) : line == verdict.text;
}

// A memory error stands anywhere in its line ("c ERROR: out of memory").
bool memoryMatches(const VerdictLine& verdict, std::string_view line) {
    return line.find(verdict.text) != std::string_view::npos;
}

std::span<const VerdictLine> linesOf(int checker) {
    if (checker == killed) return killedCheck.verdicts;
    return checker >= 0 && checker < static_cast<int>(registry.size()) ? registry[checker]->verdicts
                                                                       : std::span<const VerdictLine>();
}

// The place of a verdict line among a checker's own, then the memory lines; -1 for none.
int placeOf(int checker, std::string_view line) {
    const auto own = linesOf(checker);
    for (std::size_t i = 0; i < own.size(); ++i)
        if (matches(own[i], line)) return static_cast<int>(i);
    for (std::size_t i = 0; i < std::size(memoryLines); ++i)
        if (memoryMatches(memoryLines[i], line)) return static_cast<int>(own.size() + i);
    return -1;
}

const VerdictLine* lineAt(int checker, int place) {
    const auto own = linesOf(checker);
    if (place < 0) return nullptr;
    if (place < static_cast<int>(own.size())) return &own[place];
    place -= static_cast<int>(own.size());
    return place < static_cast<int>(std::size(memoryLines)) ? &memoryLines[place] : nullptr;
}

int markOf(std::string_view line) {
    for (std::size_t c = 0; c < registry.size(); ++c)
        for (const std::string_view mark : registry[c]->marks)
            if (line.starts_with(mark)) return static_cast<int>(c);
    return -1;
}

// The first checker of the registry with this verdict line of its own; -1 for none.
int ownerOf(std::string_view line) {
    for (std::size_t c = 0; c < registry.size(); ++c)
        for (const VerdictLine& verdict : registry[c]->verdicts)
            if (matches(verdict, line)) return static_cast<int>(c);
    return -1;
}

}  // namespace

std::string_view proofVerdictName(ProofVerdict verdict) {
    switch (verdict) {
        case Verified: return "VERIFIED";
        case Rejected: return "REJECTED";
        case Timeout: return "TIMEOUT";
        case Memout: return "MEMOUT";
        case NoVerdict: break;
    }
    return "NO VERDICT";
}

std::span<const CheckerEntry* const> checkerRegistry() { return registry; }
std::span<const std::string_view> checkerKeywords() { return keywords; }

std::string_view shownCheckerLine(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ' || line.back() == '\t'))
        line.remove_suffix(1);
    if (const std::size_t cr = line.rfind('\r'); cr != std::string_view::npos) line.remove_prefix(cr + 1);
    return line;
}

bool ProofReading::opensOutput(std::string_view raw) {
    // Every banner and verdict line opens so, or with drat-trim's carriage return.
    if (raw.empty() || (raw[0] != 'c' && raw[0] != 's' && raw[0] != 'V' && raw[0] != '\r')) return false;
    const std::string_view line = shownCheckerLine(raw);
    return markOf(line) >= 0 || ownerOf(line) >= 0;
}

void ProofReading::take(std::string_view raw) {
    started_ = true;
    const std::string_view line = shownCheckerLine(raw);
    if (line.empty()) return;
    if (const int mark = markOf(line); mark >= 0 && marked_ < 0) marked_ = mark;
    // A verified check stays only until another verdict: both checks must hold.
    if (checker_ >= 0 || line_ >= 0) {
        const VerdictLine* kept = lineAt(checker_, line_);
        if (kept && kept->verdict != Verified) return;
    }
    int checker = marked_ >= 0 ? marked_ : ownerOf(line);
    int place = placeOf(checker, line);
    if (place < 0 && marked_ >= 0) {
        // A verdict line of another checker than the banner's (two checkers' output in one file).
        checker = ownerOf(line);
        place = placeOf(checker, line);
    }
    if (place < 0) return;
    checker_ = checker;
    line_ = place;
    text_.assign(line);
}

ProofFacts ProofReading::facts() const {
    ProofFacts facts;
    if (!started_) return facts;
    const int checker = line_ >= 0 ? checker_ : marked_;
    facts.fact.checker = static_cast<unsigned char>(1 + (checker >= 0 ? checker : unnamed));
    if (checker >= 0) facts.checker = registry[checker]->name;
    if (const VerdictLine* verdict = lineAt(checker_, line_); verdict && line_ >= 0) {
        facts.verdict = verdict->verdict;
        facts.line = text_;
        facts.fact.line = static_cast<unsigned char>(1 + line_);
    }
    return facts;
}

ProofFacts readCheckerOutput(std::istream& in) {
    ProofReading reading;
    reading.take("");  // an empty output is one still: no verdict
    std::string line;
    while (std::getline(in, line)) reading.take(line);
    return reading.facts();
}

bool readCheckerFile(const std::string& path, ProofFacts& facts, std::string& error) {
    LogFile file;
    if (!file.open(path)) {
        error = std::strerror(errno);
        return false;
    }
    ProofReading reading;
    reading.take("");
    LogReader reader(64 << 10);
    const auto onLine = [&reading](std::string_view line) { reading.take(line); };
    const auto every = []() -> const LineFilter* { return nullptr; };
    int failure = 0;
    if (file.isOpen() && compressedFile(file.fd())) {
        Decompressor decompressor;
        if (!decompressor.open(file.fd())) {
            error = decompressor.error();
            return false;
        }
        failure = reader.forEachLineChosen(decompressor.source(), onLine, every);
        if (failure != 0) {
            error = decompressor.error().empty() ? std::strerror(failure) : decompressor.error();
            return false;
        }
    } else if ((failure = reader.forEachLineChosen(file, onLine, every)) != 0) {
        error = std::strerror(failure);
        return false;
    }
    facts = reading.facts();
    return true;
}

ProofFact proofFactWritten(std::string_view cell, std::string_view reason) {
    ProofFact fact;
    if (cell.empty() || cell == "MISSING") return fact;
    std::optional<ProofVerdict> verdict;
    for (const ProofVerdict v : {Verified, Rejected, Timeout, Memout, NoVerdict})
        if (cell == proofVerdictName(v)) verdict = v;
    if (!verdict) return fact;
    // The reason's piece that names the checker and its line, as proofReason writes it.
    for (std::size_t at = 0; at <= reason.size();) {
        std::size_t next = reason.find("; ", at);
        if (next == std::string_view::npos) next = reason.size();
        const std::string_view piece = reason.substr(at, next - at);
        at = next + 2;
        const std::size_t colon = piece.find(": ");
        if (colon == std::string_view::npos) continue;
        const std::string_view name = piece.substr(0, colon), line = piece.substr(colon + 2);
        int checker = name == "checker" ? unnamed : name == killedCheck.name ? killed : -1;
        for (std::size_t c = 0; c < registry.size(); ++c)
            if (registry[c]->name == name) checker = static_cast<int>(c);
        if (checker < 0) continue;
        if (line == "no verdict line" && verdict == NoVerdict) {
            fact.checker = static_cast<unsigned char>(1 + checker);
            return fact;
        }
        const int place = placeOf(checker, line);
        if (place >= 0 && lineAt(checker, place)->verdict == *verdict) {
            fact.checker = static_cast<unsigned char>(1 + checker);
            fact.line = static_cast<unsigned char>(1 + place);
            return fact;
        }
    }
    // No reason names it: the first checker's line of that verdict, else an output without one.
    for (std::size_t c = 0; c < registry.size() && *verdict != NoVerdict; ++c)
        for (std::size_t i = 0; i < registry[c]->verdicts.size(); ++i)
            if (registry[c]->verdicts[i].verdict == *verdict) {
                fact.checker = static_cast<unsigned char>(1 + c);
                fact.line = static_cast<unsigned char>(1 + i);
                return fact;
            }
    fact.checker = 1 + unnamed;
    if (*verdict == Memout) fact.line = static_cast<unsigned char>(1 + 0);  // the first memory line
    return fact;
}

ProofFact killedPastLimit() {
    ProofFact fact;
    fact.checker = 1 + killed;
    fact.line = 1;
    return fact;
}

std::string_view checkerName(ProofFact fact) {
    const int checker = fact.checker - 1;
    if (checker == killed) return killedCheck.name;
    return checker >= 0 && checker < static_cast<int>(registry.size()) ? registry[checker]->name : std::string_view();
}

ProofVerdict proofVerdict(ProofFact fact) {
    const VerdictLine* verdict = fact.line == 0 ? nullptr : lineAt(fact.checker - 1, fact.line - 1);
    return verdict ? verdict->verdict : NoVerdict;
}

std::string_view verdictLine(ProofFact fact) {
    const VerdictLine* verdict = fact.line == 0 ? nullptr : lineAt(fact.checker - 1, fact.line - 1);
    return verdict ? verdict->text : std::string_view();
}
