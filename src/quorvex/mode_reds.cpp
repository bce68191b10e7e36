// -p: how much a simplifier removed, from the pre/post lines of its table, and the redundancy counts.
#include <climits>
#include <cmath>
#include <cstring>

#include "modes.hpp"
#include "scan.hpp"

namespace {

// Counts saturate at the 64-bit limits: an absurd log gives an absurd but defined number.
long long saturatingAdd(long long a, long long b) {
    long long sum;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? LLONG_MAX : LLONG_MIN;
}

long long saturatingSub(long long a, long long b) {
    long long difference;
    if (!__builtin_sub_overflow(a, b, &difference)) return difference;
    return b < 0 ? LLONG_MAX : LLONG_MIN;
}

// strtoll's reading in base 10, clamped to the limits, of a text that need not end in a NUL.
long long count(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r'))) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    unsigned long long magnitude = 0;
    const unsigned long long limit = negative ? 0ULL - static_cast<unsigned long long>(LLONG_MIN) : LLONG_MAX;
    bool clamped = false;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        unsigned digit = static_cast<unsigned>(text[at] - '0');
        if (clamped || magnitude > (limit - digit) / 10) {
            clamped = true;
            continue;
        }
        magnitude = magnitude * 10 + digit;
    }
    if (clamped) return negative ? LLONG_MIN : LLONG_MAX;
    return negative ? static_cast<long long>(0ULL - magnitude) : static_cast<long long>(magnitude);
}

// A table line of the simplifier: "c |" and a mark, then six numbers of which
// the first, second and sixth are used.
void readTableLine(std::string_view line, TableLineCounts& counts) {
    std::string_view rest = line.size() > 4 ? line.substr(4) : std::string_view();
    eatSpaces(rest);
    counts.variables = getDigitsUntil(rest, ' ');
    eatSpaces(rest);
    counts.clauses = getDigitsUntil(rest, ' ');
    for (int skipped = 0; skipped < 3; ++skipped) {
        eatSpaces(rest);
        eatDigitsUntil(rest, ' ');
    }
    eatSpaces(rest);
    counts.sixthCount = getDigitsUntil(rest, ' ');
}

// The redundancy count behind the first colon (the whole line when it has none).
void takeRedundancyCount(std::string_view line, std::string& count) {
    std::size_t colon = line.find(':');
    std::string_view rest = colon == std::string_view::npos ? line : line.substr(colon + 1);
    eatSpaces(rest);
    count.assign(getDigitsUntil(rest, ' '));
}

bool isPreLine(std::string_view line) {
    return line.size() >= 4 && line[2] == '|' && line[3] == '-' && (line.size() == 4 || line[4] != '-');
}

bool isPostLine(std::string_view line) {
    return line.size() >= 4 && line[2] == '|' && (line[3] == 's' || line[3] == 'v');
}

bool holdsEscape(std::string_view line) { return std::memchr(line.data(), '\x1b', line.size()) != nullptr; }

// The line less the first occurrence of each of three colour codes. Lines
// without an escape byte hold none and are used as they stand.
std::string_view withoutCodes(std::string_view line, const char* first, const char* second, std::string& room) {
    if (!holdsEscape(line)) return line;
    room.assign(line);
    eatString(room, first);
    eatString(room, second);
    eatString(room, resetCode);
    return room;
}

void processPair(ReductionsRecord& log, std::string_view postLine) {
    TableLineCounts pre, post;
    parse_preLine(log.preLine, pre);
    parse_postLine(postLine, post);
    long long preSixth = count(pre.sixthCount);
    long long postSixth = count(post.sixthCount);
    if (postSixth < preSixth) {
        log.preSixthSum = saturatingAdd(log.preSixthSum, preSixth);
        log.postSixthSum = saturatingAdd(log.postSixthSum, postSixth);
    }
    log.variablesRemoved =
        saturatingAdd(log.variablesRemoved, saturatingSub(count(pre.variables), count(post.variables)));
    log.clausesRemoved = saturatingAdd(log.clausesRemoved, saturatingSub(count(pre.clauses), count(post.clauses)));
}

}  // namespace

void parse_preLine(std::string_view line, TableLineCounts& counts) { readTableLine(line, counts); }

void parse_postLine(std::string_view line, TableLineCounts& counts) { readTableLine(line, counts); }

void parse_reds(std::string_view line, ReductionsRecord& log) {
    // The colour codes carry digits that would otherwise be read as numbers.
    thread_local std::string plain;
    if (holdsEscape(line)) {
        plain.assign(line);
        eatEvery(plain, valueColour);
        eatEvery(plain, resetCode);
        line = plain;
    }
    // Every text the rules look for holds an "e"; most table lines hold none
    // and need no search at all.
    if (std::memchr(line.data(), 'e', line.size()) == nullptr) return;
    if (eq(line, "c | Read")) {
        std::string_view rest = line;
        eatNondigits(rest);
        log.originalVariables.assign(getDigitsUntil(rest, ' '));
        eatNondigits(rest);
        log.originalClauses.assign(getDigitsUntil(rest, ' '));
    } else if (eq(line, "Tried redundancies")) {
        takeRedundancyCount(line, log.triedRedundancies);
    } else if (eq(line, "Original redundancies")) {
        takeRedundancyCount(line, log.originalRedundancies);
    } else if (eq(line, "Learnt redundancies")) {
        takeRedundancyCount(line, log.learntRedundancies);
    } else if (isSizeLine(line)) {
        readSizeLine(line, log.originalVariables, log.originalClauses);
    }
}

double lratio(const double& numerator, const double& denominator) {
    return denominator == 0.0 ? 0.0 : numerator / denominator;
}

double percent(const long long& a, const long long& b) {
    return lratio(100.0 * static_cast<double>(a), static_cast<double>(b));
}

const LineFilter& ReductionsTable::lines() {
    // Table lines hold a bar, colour codes an escape byte; the rest need a keyword.
    static const LineFilter filter({"redundancies", "clauses"}, "|\x1b");
    return filter;
}

// Two states: between a pre line and its post line every other line is dropped.
void ReductionsTable::parseLine(std::string_view input, Record& log) {
    thread_local std::string room;
    if (log.waiting) {
        std::string_view line = withoutCodes(input, "\x1b[32m", "\x1b[38;5;125m", room);
        if (!isPostLine(line)) return;
        processPair(log, line);
        log.waiting = false;
        return;
    }
    std::string_view line = withoutCodes(input, "\x1b[38;5;78m", "\x1b[38;5;168m", room);
    if (isPreLine(line)) {
        log.preLine.assign(line);
        log.waiting = true;
        return;
    }
    parse_reds(line, log);
}

bool ReductionsTable::finishLog(Record& log, std::string& row) {
    // A pre line still waiting for its post line is dropped.
    long long originalVariables = count(log.originalVariables);
    long long originalClauses = count(log.originalClauses);
    double variablesPercent = std::ceil(percent(log.variablesRemoved, originalVariables));
    long long sixthReduction = saturatingSub(log.preSixthSum, log.postSixthSum);
    if (sixthReduction < 0) sixthReduction = 0;
    double clausesPercent = std::ceil(
        percent(saturatingAdd(log.clausesRemoved, sixthReduction), saturatingAdd(originalClauses, log.preSixthSum)));
    long long tried = count(log.triedRedundancies);
    double originalPercent = std::ceil(percent(count(log.originalRedundancies), tried));
    double learntPercent = std::ceil(percent(count(log.learntRedundancies), tried));
    ae(row, log.originalVariables);
    ae(row, log.originalClauses);
    ae(row, log.variablesRemoved);
    ae(row, log.clausesRemoved);
    ae(row, variablesPercent);
    ae(row, clausesPercent);
    ae(row, log.triedRedundancies);
    ae(row, log.originalRedundancies);
    ae(row, log.learntRedundancies);
    ae(row, originalPercent);
    ae(row, learntPercent);
    return true;
}
