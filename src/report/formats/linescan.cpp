// Line pieces the solver formats share: padded labels, numbers and words.
#include <charconv>

#include "formats.hpp"
#include "linescan.hpp"

namespace scan {

namespace {
using linescan::blank;
}  // namespace

// Returns a view into the caller's text, not a copy, so that text must outlive the result; text of
// blanks alone gives an empty view.
std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

std::optional<std::string_view> after(std::string_view line, std::string_view prefix) {
    if (!line.starts_with(prefix)) return std::nullopt;
    // A line that is the prefix and nothing more gives an empty view, not none, so callers that
    // look at the first character must check for that.
    return line.substr(prefix.size());
}

std::optional<std::string_view> paddedValue(std::string_view line, std::string_view label) {
    if (!line.starts_with(label)) return std::nullopt;
    std::size_t i = label.size();
    while (i < line.size() && line[i] == ' ') ++i;
    // At least one space or the colon right away; "decisions/conflicts" is another label.
    if (i >= line.size() || line[i] != ':') return std::nullopt;
    // Blanks after the colon are left in place; count and leadingNumber trim them.
    return line.substr(i + 1);
}

std::optional<double> leadingNumber(std::string_view text) {
    text = trimBlanks(text);
    // std::from_chars accepts neither leading blanks nor a plus sign, so both are removed before
    // it runs.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data()) return std::nullopt;
    return value;
}

std::optional<long long> count(std::string_view text) {
    text = trimBlanks(text);
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A number too large for long long is reported as an error here and gives none rather than a
    // wrapped value.
    if (error != std::errc() || end == text.data()) return std::nullopt;
    const char* stop = text.data() + text.size();
    // The suffix must touch the digits: "34K" is 34000, while "34 K" is 34.
    if (end < stop && (*end == 'K' || *end == 'k')) return value * 1000;
    if (end < stop && *end == 'M') return value * 1000000;
    if (end < stop && *end == '.') return std::nullopt;  // a rate or a ratio, not a count
    return value;
}

std::optional<double> numberBefore(std::string_view text, std::string_view word) {
    // The last occurrence counts, so an earlier use of the same word in the line does not matter.
    const std::size_t at = text.rfind(word);
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view head = trimBlanks(text.substr(0, at));
    // Only the last word before the match is read: in "2.59 seconds, 11 MB" the head is "2.59
    // seconds, 11" and the number 11. With nothing before the match the head is empty and the
    // result none.
    const std::size_t start = head.find_last_of(" \t");
    return leadingNumber(start == std::string_view::npos ? head : head.substr(start + 1));
}

std::string_view firstWord(std::string_view text) {
    text = trimBlanks(text);
    std::size_t end = 0;
    while (end < text.size() && !blank(text[end])) ++end;
    return text.substr(0, end);
}

void countsBeforeWords(std::string_view text, Reading& reading) {
    // The count stands before its word, so each pass remembers the word it just read. In "194089
    // decisions, 142986 conflicts, 5.0 conflicts/sec", "decisions," finds 194089 and "conflicts,"
    // finds 142986; "conflicts/sec" matches no name, so 5.0 is dropped.
    std::string_view previous;
    while (!(text = trimBlanks(text)).empty()) {
        std::size_t end = 0;
        while (end < text.size() && !blank(text[end])) ++end;
        const std::string_view word = text.substr(0, end);
        text.remove_prefix(end);
        std::optional<long long>* into = word == "conflicts,"      ? &reading.conflicts
                                         : word == "decisions,"    ? &reading.decisions
                                         : word == "propagations," ? &reading.propagations
                                                                   : nullptr;
        if (into) {
            // A word with no readable count before it leaves the value read earlier as it was.
            if (const auto value = count(previous)) *into = value;
        }
        previous = word;
    }
}

std::string_view skipColours(std::string_view text) {
    // Blanks and codes may alternate, so both are tried again after each code until the text
    // starts with neither.
    for (;;) {
        while (!text.empty() && blank(text.front())) text.remove_prefix(1);
        if (text.size() < 2 || text[0] != '\x1b' || text[1] != '[') return text;
        const std::size_t m = text.find('m');
        // A code without its closing 'm' is handed back as it stands, which also ends the loop.
        if (m == std::string_view::npos) return text;
        text.remove_prefix(m + 1);
    }
}

}  // namespace scan

namespace {
// The label, then blanks or the colon (paddedValue).
constexpr std::string_view searchCounts[] = {
    "conflicts:", "conflicts  ", "conflicts :", "decisions:", "decisions  ", "decisions :",
    "propagations:", "propagations  ", "propagations :",
};
}  // namespace
// constinit makes the compiler insist on constant initialisation, so the span is ready before any
// dynamic initialiser in another source file could use it.
constinit const std::span<const std::string_view> searchCountKeywords = searchCounts;

bool readSearchCounts(std::string_view body, Reading& reading) {
    using namespace scan;
    // Asked of every line of a verbose log, so the first letter rules out most.
    const char first = body.empty() ? '\0' : body.front();
    if (first != 'c' && first != 'd' && first != 'p') return false;
    std::optional<std::string_view> value;
    // The padded label: "conflict literals" starts like "conflicts" but is another count.
    if ((value = paddedValue(body, "conflicts")))
        reading.conflicts = count(*value);
    else if ((value = paddedValue(body, "decisions")))
        reading.decisions = count(*value);
    else if ((value = paddedValue(body, "propagations")))
        reading.propagations = count(*value);
    else
        return false;
    // True says that the label matched, even if no count could be read after it; the caller then
    // treats the line as used up. A later line with the same label replaces the earlier value.
    return true;
}

std::optional<std::string_view> statisticsBody(std::string_view line, Reading& reading) {
    // Three bytes at least, so a body that is returned is never empty and callers may look at its
    // first character. The first byte itself is not checked.
    if (line.size() < 3 || line[1] != ' ') return std::nullopt;
    const std::string_view body = line.substr(2);
    // The test also stores: a search count goes into the reading here, and the caller gets none
    // because nothing is left to read.
    if (readSearchCounts(body, reading)) return std::nullopt;
    return body;
}
