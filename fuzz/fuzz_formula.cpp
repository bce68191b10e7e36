// Feeds arbitrary bytes to quorvex-report's formula reader, with models read
// from solver logs to check against it. The input is
//   FLAGS, the logs' text (logs apart by \x01) up to the first \0, the formula's bytes.
// The formula is read in blocks whose size FLAGS picks and in one large block,
// and, when FLAGS asks, again compressed here (gzip, bzip2, xz, zstd): the
// readings must agree, and agree with a plain reading of the rules (hash,
// variables, clauses, each model's verdict) whenever the text decompresses.
#include <archive.h>
#include <archive_entry.h>
#include <openssl/evp.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "campaign.hpp"
#include "compress.hpp"
#include "formula.hpp"
#include "memory_log.hpp"
#include "run_text.hpp"

namespace {

// Logs past the fourth are ignored, which bounds the work for one input.
constexpr std::size_t kMaxModels = 4;
constexpr std::size_t kMaxText = 1 << 20;  // larger texts (a small bomb) are read but not checked against the rules

// Aborting is what makes the fuzzer record the input; both sides are printed first so the
// difference can be seen.
[[noreturn]] void finding(const char* what, const std::string& first, const std::string& second) {
    std::fprintf(stderr, "%s\n  %s\n  %s\n", what, first.c_str(), second.c_str());
    std::abort();
}

// Flattens everything a reading yields, including the note, the problem and each verdict's reason,
// so that one string comparison covers it all.
std::string shownFormula(const Formula& formula, const std::vector<ModelCheck>& checks) {
    std::string text = formula.hash + "|" + fuzz::number(formula.variables) + "|" + fuzz::number(formula.clauses) +
                       "|" + formula.note + "|" + formula.problem;
    for (const ModelCheck& check : checks) {
        text += "|";
        text += check.verdict == ModelVerdict::Verified ? "VERIFIED"
                : check.verdict == ModelVerdict::Wrong  ? "WRONG"
                                                        : "MISSING";
        text += " " + check.reason;
    }
    return text;
}

struct ArchiveFree {
    void operator()(archive* a) const { archive_read_free(a); }
};

// The text the reader sees: decompressed as it does, told by the content. False when that fails.
bool decompressed(const std::uint8_t* data, std::size_t size, std::string& text) {
    text.clear();
    std::unique_ptr<archive, ArchiveFree> a(archive_read_new());
    archive_read_support_filter_all(a.get());
    archive_read_support_format_raw(a.get());
    // The raw format does not accept zero bytes of input, so the empty format is needed for them;
    // it then reports ARCHIVE_EOF at the first header, which counts as success with empty text.
    archive_read_support_format_empty(a.get());
    if (archive_read_open_memory(a.get(), data, size) != ARCHIVE_OK) return false;
    archive_entry* entry = nullptr;
    const int header = archive_read_next_header(a.get(), &entry);
    if (header == ARCHIVE_EOF) return true;
    if (header != ARCHIVE_OK && header != ARCHIVE_WARN) return false;
    char buffer[16384];
    for (;;) {
        const la_ssize_t got = archive_read_data(a.get(), buffer, sizeof buffer);
        // The size is tested before the end of data, so a true result means at most kMaxText
        // bytes. The text itself may overshoot by one buffer before the loop gives up.
        if (got < 0 || text.size() > kMaxText) return false;
        if (got == 0) return true;
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

std::string md5(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr) != 1) std::abort();
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    // Two lowercase digits per byte, high half first: 0xA5 becomes "a5".
    for (unsigned i = 0; i < length; ++i) {
        hex += digits[digest[i] >> 4];
        hex += digits[digest[i] & 15];
    }
    return hex;
}

// No '\n' here, since lines are split on it beforehand. Counting '\r' as blank makes CRLF files
// read like LF ones.
bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }
bool allDigits(std::string_view text) {
    // Empty text is no number, which is how a lone "-" gets refused once its sign is removed.
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// The formula as the rules read it, line by line, with no regard for speed.
struct Plain {
    // When false, the other fields hold only what was read before the offending word and must not
    // be used.
    bool ok = true;
    std::string canonical;  // "1 -2 0 3 0"
    std::vector<std::vector<long long>> clauses;
    // The largest variable that occurs in a clause; the header's count is kept apart.
    long long largest = 0;
    // Unset when there is no header. The header's clause count is checked for form only and not
    // kept.
    std::optional<long long> headerVariables;
};

std::vector<std::string_view> words(std::string_view text) {
    // The views point into text, so they are valid only as long as its characters are. No empty
    // word is ever returned, which lets readPlain call front() unchecked.
    std::vector<std::string_view> found;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && blank(text[i])) ++i;
        const std::size_t start = i;
        while (i < text.size() && !blank(text[i])) ++i;
        if (i > start) found.push_back(text.substr(start, i - start));
    }
    return found;
}

Plain readPlain(std::string_view text) {
    Plain plain;
    // open is true while a clause has literals but no closing 0 yet; it survives line ends, so a
    // clause may span lines.
    bool headerSeen = false, open = false;
    // Without a header, only the 18-digit rule below bounds a variable.
    long long limit = std::numeric_limits<long long>::max();
    std::vector<long long> clause;
    auto close = [&] {
        if (!plain.canonical.empty()) plain.canonical += ' ';
        plain.canonical += '0';
        plain.clauses.push_back(std::move(clause));
        // A moved-from vector has an unspecified content, so it is cleared before the next clause
        // uses it.
        clause.clear();
        open = false;
    };
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t newline = text.find('\n', at);
        if (newline == std::string_view::npos) newline = text.size();
        std::string_view line = text.substr(at, newline - at);
        // For a last line without a newline this goes one past the end, which stops the loop.
        at = newline + 1;
        std::size_t first = 0;
        while (first < line.size() && blank(line[first])) ++first;
        // Any line whose first non-blank character is 'c' is a comment, even between the literals
        // of one clause.
        if (first == line.size() || line[first] == 'c') continue;
        // Everything from a '%' line on is ignored. Some benchmark files end in "%" and then "0",
        // and that 0 would otherwise count as an empty clause, which nothing satisfies.
        if (line[first] == '%') break;
        if (line[first] == 'p') {
            // A header is read from its first 200 characters: a word past them makes it no header.
            const std::string_view whole = line.substr(first);
            const auto header = words(whole.substr(0, 200));
            const bool beyond = whole.size() > 200 && !words(whole.substr(200)).empty();
            // A header is valid once, and only before the first literal or clause. Eighteen digits
            // always fit a long long, so the stoll calls can't overflow.
            if (beyond || headerSeen || open || !plain.clauses.empty() || header.size() != 4 || header[0] != "p" ||
                header[1] != "cnf" || !allDigits(header[2]) || header[2].size() > 18 || !allDigits(header[3]) ||
                header[3].size() > 18) {
                plain.ok = false;
                return plain;
            }
            headerSeen = true;
            limit = std::stoll(std::string(header[2]));
            plain.headerVariables = limit;
            continue;
        }
        for (const std::string_view word : words(line.substr(first))) {
            const bool negative = word.front() == '-';
            const std::string_view digits = word.substr(negative ? 1 : 0);
            // The length counts leading zeros too, so a 19-digit spelling of 1 is refused.
            if (!allDigits(digits) || digits.size() > 18) {
                plain.ok = false;
                return plain;
            }
            const long long value = std::stoll(std::string(digits));
            if (value == 0) {
                // "-0" is not a clause end; it makes the text invalid.
                if (negative) {
                    plain.ok = false;
                    return plain;
                }
                close();
                continue;
            }
            // After "p cnf 3 2", a literal 4 or -4 makes the text invalid.
            if (value > limit) {
                plain.ok = false;
                return plain;
            }
            if (!plain.canonical.empty()) plain.canonical += ' ';
            if (negative) plain.canonical += '-';
            // Written from the number, not the word, so "007" is hashed as "7" and spacing or
            // comments leave the hash unchanged.
            plain.canonical += std::to_string(value);
            clause.push_back(negative ? -value : value);
            plain.largest = std::max(plain.largest, value);
            open = true;
        }
    }
    // A last clause without its 0 is accepted and closed: "1 2" gives "1 2 0".
    if (open) close();
    // A header alone is a valid formula with no clauses, but a text with neither header nor
    // clause, such as an empty file, is not.
    if (!headerSeen && plain.clauses.empty()) plain.ok = false;
    return plain;
}

// What the rules say of one model against the formula.
std::string plainVerdict(const Plain& plain, const Model* model) {
    // The header's count wins when it is the larger, so a model may set declared variables that no
    // clause uses.
    const long long variables = std::max(plain.largest, plain.headerVariables.value_or(0));
    // The order of these tests matters, and the wording too: compareWithRules compares the result
    // character by character with the reader's reason.
    if (model == nullptr || !model->seen()) return "MISSING no model (no v lines)";
    if (!model->problem.empty()) return "MISSING " + model->problem;
    if (model->largest() > variables)
        return "MISSING model sets variable " + std::to_string(model->largest()) + ", the formula has " +
               std::to_string(variables);
    // The first unsatisfied clause in file order is the one named, counted from 1. An empty clause
    // is never satisfied, and a formula without clauses is verified by any model that gets this
    // far.
    for (std::size_t index = 0; index < plain.clauses.size(); ++index) {
        bool satisfied = false;
        for (const long long literal : plain.clauses[index])
            if (model->value(literal < 0 ? -literal : literal) == (literal < 0 ? -1 : 1)) {
                satisfied = true;
                break;
            }
        if (!satisfied) {
            const std::string clause = "clause " + std::to_string(index + 1) + " unsatisfied";
            // A model without its closing 0 may have been cut off, so an unsatisfied clause does
            // not prove it wrong.
            return model->ended() ? "WRONG " + clause : "MISSING model without its closing 0, " + clause;
        }
    }
    return "VERIFIED";
}

std::string verdictText(const ModelCheck& check) {
    // The reason is left out for a verified model, matching the bare word plainVerdict returns.
    if (check.verdict == ModelVerdict::Verified) return "VERIFIED";
    return (check.verdict == ModelVerdict::Missing ? "MISSING " : "WRONG ") + check.reason;
}

void compareWithRules(const std::string& text, const Formula& formula, const std::vector<const Model*>& models,
                      const std::vector<ModelCheck>& checks) {
    const Plain plain = readPlain(text);
    // First both sides must agree on whether this is CNF at all; the hash, counts and verdicts are
    // compared only for a text both accept.
    if (plain.ok != formula.problem.empty())
        finding("the reader and the rules disagree on whether this is CNF", formula.problem,
                plain.ok ? "CNF" : "not CNF");
    if (!plain.ok) return;
    const std::string expected =
        md5(plain.canonical) + " " + std::to_string(plain.largest) + " " + std::to_string(plain.clauses.size());
    const std::string got = formula.hash + " " + fuzz::number(formula.variables) + " " + fuzz::number(formula.clauses);
    if (expected != got)
        finding("hash, variables or clauses differ from the rules", got,
                expected + " of " + plain.canonical.substr(0, 200));
    // Checked before the loop, which indexes checks by the position in models.
    if (checks.size() != models.size())
        finding("a verdict per model", std::to_string(checks.size()), std::to_string(models.size()));
    for (std::size_t i = 0; i < models.size(); ++i) {
        const std::string want = plainVerdict(plain, models[i]);
        const std::string have = verdictText(checks[i]);
        if (want != have) finding("a model's verdict differs from the rules", have, want);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The in-memory files are made once and refilled for each input.
    static const MemoryFile formulaFile("fuzz-formula"), logFile("fuzz-model-log");
    if (size == 0) return 0;
    const std::uint8_t flags = data[0];
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t split = rest.find('\0');
    const std::string_view logs = rest.substr(0, split);
    // Without a \0 the whole rest is logs and the formula is empty.
    const std::string_view formulaBytes = split == std::string_view::npos ? std::string_view() : rest.substr(split + 1);

    // The models: the "v" lines of each log, read as a campaign's logs are.
    std::vector<Run> runs;
    // The "<=" lets an empty log count: no log text still gives one run, and "a\x01" gives two,
    // the second empty.
    for (std::size_t at = 0; at <= logs.size() && runs.size() < kMaxModels;) {
        std::size_t end = logs.find('\x01', at);
        if (end == std::string_view::npos) end = logs.size();
        logFile.set(logs.data() + at, end - at);
        static LogReader reader;
        LogFile file;
        logFile.open(file);
        readRun(reader, file, runs.emplace_back());
        at = end + 1;
    }
    std::vector<const Model*> models;
    // Taken only after the loop, once runs has stopped growing. The runs own the models, so runs
    // must outlive these pointers; plainVerdict handles a null one.
    for (const Run& run : runs) models.push_back(run.model.get());

    formulaFile.set(formulaBytes.data(), formulaBytes.size());
    // Tiny blocks cut every token somewhere; larger ones keep long inputs quick.
    const std::size_t blockSize = (flags & 0x20) != 0 ? 1 + (flags & 0x1f) : 33 + (flags & 0x1f) * 67;
    std::vector<ModelCheck> smallChecks, largeChecks;
    const Formula small = readFormula(formulaFile.path(), models, smallChecks, blockSize);
    // Larger than nearly every input, and quicker to allocate than the default 1 MB.
    const Formula large = readFormula(formulaFile.path(), models, largeChecks, 1 << 16);
    const std::string smallText = shownFormula(small, smallChecks), largeText = shownFormula(large, largeChecks);
    // From here on the large reading stands for both, so only it is compared with the rules and
    // the compressed reading.
    if (smallText != largeText) finding("block size changes the formula", smallText, largeText);

    std::string text;
    const bool plainText =
        decompressed(reinterpret_cast<const std::uint8_t*>(formulaBytes.data()), formulaBytes.size(), text);
    // Skipped for input that fails to decompress or exceeds kMaxText; for those only the two block
    // sizes are compared.
    if (plainText) compareWithRules(text, large, models, largeChecks);

    // The same text compressed here reads alike.
    if ((flags & 0x40) != 0 && plainText) {
        // The top flag bit is the low bit of the kind and the last input byte's lowest bit the
        // high one: flags 0xC0 with an odd last byte gives 1 | 2 = 3, zstd, and with an even one
        // 1, bzip2.
        const std::string packed = fuzz::compressed(text, flags >> 7 | ((data[size - 1] & 1) << 1));
        // Empty means the compressor could not produce output, so there is nothing to compare.
        if (!packed.empty()) {
            formulaFile.set(packed.data(), packed.size());
            std::vector<ModelCheck> packedChecks;
            // Read with the input's own block size, so the compressed bytes may be cut at small
            // steps too.
            const Formula again = readFormula(formulaFile.path(), models, packedChecks, blockSize);
            const std::string packedText = shownFormula(again, packedChecks);
            if (packedText != largeText) finding("compression changes the formula", packedText, largeText);
        }
    }
    return 0;
}
