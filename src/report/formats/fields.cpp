// --field NAME=REGEX: the user's patterns, compiled once by PCRE2 (with its
// JIT where the machine has one), matched on the reading threads, each with
// its own match data, under limits so that no pattern hangs a reading.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "fields.hpp"

#include <pcre2.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>

#include "formats.hpp"

namespace {

// Steps of the matcher per start in a line, its backtracking depth, and its
// memory: far above what a pattern that reads a statistics line needs, and
// reached within milliseconds by one that backtracks without end.
constexpr std::uint32_t matchLimit = 1000000, depthLimit = 10000, heapLimitKib = 64 * 1024;
constexpr std::size_t jitStackStart = 32 * 1024, jitStackMost = 4 * 1024 * 1024;

enum class Role { Column, Time, Wall, Memory };

struct Field {
    std::string name, pattern, literal;
    Role role = Role::Column;
    std::size_t column = 0;  // for a column: its place among fieldColumns
    pcre2_code* code = nullptr;
    std::atomic<long long> limitHits{0};  // lines on which the pattern hit a limit
    ~Field() { pcre2_code_free(code); }
};

struct FieldSet {
    std::vector<std::unique_ptr<Field>> fields;
    std::vector<std::string> columns;
    unsigned generation = 0;
};

FieldSet& current() {
    static auto* const set = new FieldSet;  // never destroyed: reading threads may outlive static objects
    return *set;
}
std::atomic<bool> asked{false};
std::atomic<unsigned> generations{0};

bool plainIdentifier(std::string_view name) {
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

Role roleOf(std::string_view name) {
    if (name == "time_s") return Role::Time;
    if (name == "wall_s") return Role::Wall;
    if (name == "memory_mb") return Role::Memory;
    return Role::Column;
}

// The compiled pattern, or none with PCRE2's message and the offset it names.
pcre2_code* compile(const std::string& pattern, std::string& error) {
    int code = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* compiled = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), 0, &code,
                                         &offset, nullptr);
    if (compiled) return compiled;
    PCRE2_UCHAR message[256];
    pcre2_get_error_message(code, message, sizeof message);
    error = std::string(reinterpret_cast<const char*>(message)) + " at offset " + std::to_string(offset);
    return nullptr;
}

std::uint32_t captureGroups(const pcre2_code* code) {
    std::uint32_t groups = 0;
    pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &groups);
    return groups;
}

// What a reading thread matches with: its own match data, and a match context
// with the limits and a JIT stack of its own. Made again when the fields change.
struct Matcher {
    unsigned generation = ~0u;
    pcre2_match_data* data = nullptr;
    pcre2_match_context* context = nullptr;
    pcre2_jit_stack* stack = nullptr;
    ~Matcher() { release(); }
    void release() {
        pcre2_match_data_free(data);
        pcre2_match_context_free(context);
        pcre2_jit_stack_free(stack);
        data = nullptr;
        context = nullptr;
        stack = nullptr;
    }
    void make(unsigned wanted) {
        release();
        generation = wanted;
        data = pcre2_match_data_create(2, nullptr);  // the whole match and the one group
        context = pcre2_match_context_create(nullptr);
        stack = pcre2_jit_stack_create(jitStackStart, jitStackMost, nullptr);
        if (!data || !context) throw std::bad_alloc();
        pcre2_set_match_limit(context, matchLimit);
        pcre2_set_depth_limit(context, depthLimit);
        pcre2_set_heap_limit(context, heapLimitKib);
        if (stack) pcre2_jit_stack_assign(context, nullptr, stack);
    }
};

Matcher& matcher() {
    thread_local Matcher one;
    const unsigned generation = current().generation;
    if (one.generation != generation) one.make(generation);
    return one;
}

void appendValue(std::string& packed, std::string_view value) {
    const auto size = static_cast<std::uint32_t>(value.size());
    char bytes[sizeof size];
    std::memcpy(bytes, &size, sizeof size);
    packed.append(bytes, sizeof size);
    packed += value;
}

// A captured number, blanks around it allowed; none for anything else.
OptionalDouble numberOf(std::string_view text) {
    text = scan::trimBlanks(text);
    double value = 0;
    const auto [stop, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (failure != std::errc() || stop != text.data() + text.size() || text.empty() || !(value >= 0) ||
        value > 1e300)
        return std::nullopt;
    return value;
}

// Where a quantifier opens, the length of "{n}", "{n,}" or "{n,m}"; 0 for a plain '{'.
std::size_t braceQuantifier(std::string_view pattern, std::size_t at) {
    std::size_t i = at + 1, digits = 0;
    while (i < pattern.size() && pattern[i] >= '0' && pattern[i] <= '9') ++i, ++digits;
    if (digits == 0) return 0;
    if (i < pattern.size() && pattern[i] == ',') {
        ++i;
        while (i < pattern.size() && pattern[i] >= '0' && pattern[i] <= '9') ++i;
    }
    return i < pattern.size() && pattern[i] == '}' ? i + 1 - at : 0;
}

// The end of the class that opens at at (its ']' included).
std::size_t classEnd(std::string_view pattern, std::size_t at) {
    std::size_t i = at + 1;
    if (i < pattern.size() && pattern[i] == '^') ++i;
    if (i < pattern.size() && pattern[i] == ']') ++i;
    while (i < pattern.size() && pattern[i] != ']') {
        if (pattern[i] == '\\')
            i += 2;
        else if (pattern[i] == '[' && i + 1 < pattern.size() && pattern[i + 1] == ':') {
            const std::size_t close = pattern.find(":]", i + 2);
            i = close == std::string_view::npos ? pattern.size() : close + 2;
        } else
            ++i;
    }
    return std::min(i + 1, pattern.size());
}

}  // namespace

std::string requiredLiteral(std::string_view pattern) {
    // Options, verbs and quoting change what the characters after them mean: no literal is sure then.
    for (std::size_t at = pattern.find("(?"); at != std::string_view::npos; at = pattern.find("(?", at + 1)) {
        const std::string_view rest = pattern.substr(at + 2);
        if (!(rest.starts_with(":") || rest.starts_with("=") || rest.starts_with("!") || rest.starts_with("<=") ||
              rest.starts_with("<!")))
            return "";
    }
    if (pattern.find("(*") != std::string_view::npos) return "";
    std::string best, run;
    const auto endRun = [&] {
        if (run.size() > best.size()) best = run;
        run.clear();
    };
    int depth = 0;
    for (std::size_t i = 0; i < pattern.size();) {
        const char c = pattern[i];
        if (c == '\\') {
            if (i + 1 >= pattern.size()) return "";
            const char next = pattern[i + 1];
            const bool word = (next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z') || (next >= '0' && next <= '9');
            if (!word) {
                if (depth == 0) run += next;
            } else {
                // Only the escapes that stand alone; any other takes an argument or a number.
                if (std::string_view("dDsSwWbBhHvVRXAzZGKntrfea").find(next) == std::string_view::npos) return "";
                endRun();
            }
            i += 2;
        } else if (c == '[') {
            endRun();
            i = classEnd(pattern, i);
        } else if (c == '(') {
            endRun();
            ++depth;
            ++i;
        } else if (c == ')') {
            endRun();
            --depth;
            ++i;
        } else if (c == '|') {
            if (depth == 0) return "";
            ++i;
        } else if (c == '*' || c == '+' || c == '?' || c == '{') {
            // The character before a quantifier may be missing: it leaves the run.
            if (!run.empty()) run.pop_back();
            endRun();
            const std::size_t quantifier = c == '{' ? braceQuantifier(pattern, i) : 0;
            i += quantifier > 0 ? quantifier : 1;
        } else if (c == '.' || c == '^' || c == '$') {
            endRun();
            ++i;
        } else {
            if (depth == 0) run += c;
            ++i;
        }
    }
    endRun();
    return best;
}

bool addField(std::string_view argument, std::span<const std::string_view> taken, std::vector<FieldAsked>& fields,
              std::string& error) {
    const std::size_t equals = argument.find('=');
    if (equals == std::string_view::npos) {
        error = "invalid field '" + std::string(argument) + "': NAME=REGEX is needed";
        return false;
    }
    const std::string name(argument.substr(0, equals)), pattern(argument.substr(equals + 1));
    if (!plainIdentifier(name)) {
        error = "invalid field name '" + name + "': a plain identifier is needed (letters, digits, '_', not a digit first)";
        return false;
    }
    if (roleOf(name) == Role::Column && std::find(taken.begin(), taken.end(), name) != taken.end()) {
        error = "invalid field name '" + name + "': runs.csv has a column of that name";
        return false;
    }
    for (const FieldAsked& earlier : fields)
        if (earlier.name == name) {
            error = "the field '" + name + "' is given twice";
            return false;
        }
    std::string failure;
    pcre2_code* code = compile(pattern, failure);
    if (!code) {
        error = "invalid pattern '" + pattern + "' of field '" + name + "': " + failure;
        return false;
    }
    const std::uint32_t groups = captureGroups(code);
    pcre2_code_free(code);
    if (groups != 1) {
        error = "invalid pattern '" + pattern + "' of field '" + name + "': exactly one capture group is needed, it has " +
                std::to_string(groups);
        return false;
    }
    fields.push_back({name, pattern});
    return true;
}

void useFields(const std::vector<FieldAsked>& fields) {
    FieldSet& set = current();
    set.fields.clear();
    set.columns.clear();
    set.generation = generations.fetch_add(1) + 1;
    for (const FieldAsked& given : fields) {
        auto field = std::make_unique<Field>();
        field->name = given.name;
        field->pattern = given.pattern;
        field->role = roleOf(given.name);
        std::string error;
        field->code = compile(given.pattern, error);
        if (!field->code) throw std::invalid_argument("--field " + given.name + ": " + error);
        // Where the JIT cannot be had, the interpreter matches, under the same limits.
        pcre2_jit_compile(field->code, PCRE2_JIT_COMPLETE);
        field->literal = requiredLiteral(given.pattern);
        if (field->role == Role::Column) {
            field->column = set.columns.size();
            set.columns.push_back(given.name);
        }
        set.fields.push_back(std::move(field));
    }
    asked.store(!set.fields.empty(), std::memory_order_relaxed);
    remakeLinesWanted();
}

bool fieldsAsked() { return asked.load(std::memory_order_relaxed); }

const std::vector<std::string>& fieldColumns() { return current().columns; }

std::string_view fieldValue(const Run& run, std::size_t column) {
    std::string_view packed = run.log.attached();
    for (std::size_t k = 0;; ++k) {
        std::uint32_t size = 0;
        if (packed.size() < sizeof size) return {};
        std::memcpy(&size, packed.data(), sizeof size);
        packed.remove_prefix(sizeof size);
        if (size > packed.size()) return {};
        if (k == column) return packed.substr(0, size);
        packed.remove_prefix(size);
    }
}

void matchFields(std::string_view line, std::vector<std::string>& values) {
    const FieldSet& set = current();
    if (values.size() != set.fields.size()) values.resize(set.fields.size());
    Matcher* one = nullptr;
    for (std::size_t f = 0; f < set.fields.size(); ++f) {
        Field& field = *set.fields[f];
        // Lines that passed the filter for another keyword may still lack this field's.
        if (!field.literal.empty() && line.find(field.literal) == std::string_view::npos) continue;
        if (!one) one = &matcher();
        const int matched = pcre2_match(field.code, reinterpret_cast<PCRE2_SPTR>(line.data()), line.size(), 0, 0,
                                        one->data, one->context);
        if (matched == PCRE2_ERROR_MATCHLIMIT || matched == PCRE2_ERROR_DEPTHLIMIT ||
            matched == PCRE2_ERROR_HEAPLIMIT || matched == PCRE2_ERROR_JIT_STACKLIMIT ||
            matched == PCRE2_ERROR_NOMEMORY) {
            field.limitHits.fetch_add(1, std::memory_order_relaxed);
            continue;
        }
        if (matched < 0) continue;
        const PCRE2_SIZE* at = pcre2_get_ovector_pointer(one->data);
        // A group that took no part in the match leaves the field empty.
        if (matched < 2 || at[2] == PCRE2_UNSET)
            values[f].clear();
        else
            values[f].assign(line.data() + at[2], at[3] - at[2]);
    }
}

void finishFields(const std::vector<std::string>& values, Run& run) {
    const FieldSet& set = current();
    std::vector<std::string_view> columns(set.columns.size());
    bool anyColumn = false;
    for (std::size_t f = 0; f < set.fields.size() && f < values.size(); ++f) {
        const Field& field = *set.fields[f];
        switch (field.role) {
            case Role::Column:
                columns[field.column] = values[f];
                anyColumn = anyColumn || !values[f].empty();
                break;
            // The log's own value, or its wrapper's, wins.
            case Role::Time:
                if (!run.time) run.time = numberOf(values[f]);
                break;
            case Role::Wall:
                if (!run.wall) run.wall = numberOf(values[f]);
                break;
            case Role::Memory:
                if (!run.memoryMb) run.memoryMb = numberOf(values[f]);
                break;
        }
    }
    if (!anyColumn) return;
    std::string packed;
    for (const std::string_view value : columns) appendValue(packed, value);
    run.log.attach(packed);
}

bool addFieldKeywords(std::vector<std::string>& keywords) {
    bool every = true;
    for (const auto& field : current().fields) {
        // An empty keyword lets every line through.
        keywords.push_back(field->literal);
        every = every && !field->literal.empty();
    }
    return every;
}

std::vector<std::string> fieldWarnings() {
    std::vector<std::string> warnings;
    for (const auto& field : current().fields)
        if (const long long hits = field->limitHits.load(std::memory_order_relaxed); hits > 0)
            warnings.push_back("the pattern of field '" + field->name + "' hit its match limit on " +
                               std::to_string(hits) + (hits == 1 ? " line" : " lines") +
                               ", read as no match");
    return warnings;
}
