// --meta files, plain or compressed: RFC 4180 CSV (quoted fields, doubled
// quotes, line breaks in quotes, CRLF), or, when the header row holds no
// comma, fields apart by blanks (as benchmark databases write them); a header row naming the columns
// in any case. The key is the instance column when there is one (rows then go
// into byInstance), else the hash column (byHash, in lowercase). family,
// result and filename are optional; every other column is ignored.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "csv.hpp"
#include "formula.hpp"
#include "table_file.hpp"
#include "text.hpp"

namespace {

// Splits the text into records; each keeps the line it starts on.
struct Record {
    long long line;
    std::vector<std::string> fields;
};

// Rows of fields apart by spaces or tabs, no quoting.
std::vector<Record> blankRecords(const std::string& text, std::size_t i) {
    std::vector<Record> rows;
    long long line = 0;
    while (i < text.size()) {
        std::size_t end = text.find('\n', i);
        if (end == std::string::npos) end = text.size();
        std::string_view row(text.data() + i, end - i);
        if (!row.empty() && row.back() == '\r') row.remove_suffix(1);
        ++line;
        i = end + 1;
        Record record{line, {}};
        for (std::size_t at = row.find_first_not_of(" \t"); at != std::string_view::npos;) {
            const std::size_t stop = std::min(row.find_first_of(" \t", at), row.size());
            record.fields.emplace_back(row.substr(at, stop - at));
            at = row.find_first_not_of(" \t", stop);
        }
        if (!record.fields.empty()) rows.push_back(std::move(record));
    }
    return rows;
}

std::vector<Record> records(const std::string& text, const std::string& path, std::vector<std::string>& warnings) {
    std::vector<Record> rows;
    std::size_t i = 0;
    long long line = 1;
    // The header line tells the separator: a comma, else blanks.
    const std::string_view header = std::string_view(text).substr(i, text.find('\n', i) - i);
    if (header.find(',') == std::string_view::npos && header.find_first_of(" \t") != std::string_view::npos)
        return blankRecords(text, i);
    // The lines a record and the blank lines before it take: a CRLF or a lone CR is one break, a lone LF too.
    const auto breaks = [&text](std::size_t from, std::size_t to) {
        long long count = 0;
        for (std::size_t k = from; k < to; ++k)
            count += text[k] == '\n' || (text[k] == '\r' && (k + 1 >= to || text[k + 1] != '\n'));
        return count;
    };
    std::vector<std::string> fields;
    bool unclosed = false;
    for (std::size_t from = i; csvRecord(text, i, fields, &unclosed); from = i) {
        std::size_t start = from;
        while (start < text.size() && (text[start] == '\n' || text[start] == '\r')) ++start;
        line += breaks(from, start);
        Record record{line, fields};
        line += breaks(start, i);
        if (unclosed) {
            std::string warning = path;
            warning += ":";
            warning += std::to_string(record.line);
            warning += ": a quote left open to the end of the file";
            warnings.push_back(std::move(warning));
        }
        rows.push_back(std::move(record));
    }
    return rows;
}

std::optional<Status> result(const std::string& text, bool& known) {
    const std::string value = lowered(trimmed(text));
    known = true;
    if (value == "sat" || value == "satisfiable" || value == "10") return Status::Sat;
    if (value == "unsat" || value == "unsatisfiable" || value == "20") return Status::Unsat;
    if (value.empty() || value == "unknown") return std::nullopt;
    known = false;
    return std::nullopt;
}

}  // namespace

bool readMetadata(const std::string& path, Metadata& metadata, std::vector<std::string>& warnings, std::string& error) {
    // Plain or compressed, a line at most as long as a log's: a device without line breaks is refused, not read on.
    std::string content;
    if (!readTableText(path, content, error)) return false;
    const std::vector<Record> rows = records(content, path, warnings);
    if (rows.empty()) {
        error = path;
        error += ": empty, no header row";
        return false;
    }
    int instance = -1, hash = -1, family = -1, expected = -1, filename = -1;
    const std::vector<std::string>& names = rows.front().fields;
    for (std::size_t column = 0; column < names.size(); ++column) {
        const std::string name = lowered(trimmed(names[column]));
        int* slot = name == "instance" ? &instance : name == "hash" ? &hash : name == "family" ? &family : name == "result" ? &expected : name == "filename" ? &filename : nullptr;
        if (slot && *slot < 0) *slot = static_cast<int>(column);
    }
    if (instance < 0 && hash < 0) {
        error = path;
        error += ": no instance or hash column in its header row (";
        for (std::size_t column = 0; column < names.size(); ++column) {
            if (column > 0) error += ",";
            error += names[column];
        }
        error += ")";
        return false;
    }
    const bool byInstance = instance >= 0;
    const int key = byInstance ? instance : hash;
    auto& table = byInstance ? metadata.byInstance : metadata.byHash;
    auto field = [](const Record& row, int column) {
        return column >= 0 && static_cast<std::size_t>(column) < row.fields.size() ? std::string(trimmed(row.fields[static_cast<std::size_t>(column)])) : std::string();
    };
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const Record& row = rows[r];
        std::string source = path;
        source += ":";
        source += std::to_string(row.line);
        std::string name = field(row, key);
        if (!byInstance) name = lowered(name);
        if (name.empty()) {
            warnings.push_back(source + (byInstance ? ": no instance; the row is skipped" : ": no hash; the row is skipped"));
            continue;
        }
        MetaRow meta;
        meta.family = field(row, family);
        meta.filename = field(row, filename);
        meta.source = source;
        if (expected >= 0) {
            bool known = true;
            const std::string given = field(row, expected);
            meta.result = result(given, known);
            if (!known) {
                std::string warning = source;
                warning += ": result '";
                warning += given;
                warning += "' is none of sat, unsat, unknown; taken as unknown";
                warnings.push_back(std::move(warning));
            }
        }
        const auto [at, added] = table.emplace(name, meta);
        if (!added) {
            std::string warning = source;
            warning += byInstance ? ": instance " : ": hash ";
            warning += name;
            warning += " again (first at ";
            warning += at->second.source;
            warning += "); the first row is kept";
            warnings.push_back(std::move(warning));
        }
    }
    return true;
}
