/*
 * Quotes cells for writing and splits CSV text back into cells, undoing that quoting. Repeated
 * csvRecord calls with the same position and vector walk the text record by record.
 */
#include "csv.hpp"

#include <cctype>

std::string csvText(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

bool csvRecord(std::string_view text, std::size_t& at, std::vector<std::string>& fields, bool* unclosed) {
    std::size_t count = 0;
    // Strings left from an earlier record are cleared and refilled, keeping their storage; the
    // final resize drops the surplus.
    const auto next = [&]() -> std::string& {
        if (count == fields.size()) fields.emplace_back();
        std::string& field = fields[count++];
        field.clear();
        return field;
    };
    // Blank lines are no records.
    while (at < text.size() && (text[at] == '\n' || text[at] == '\r')) ++at;
    if (at >= text.size()) {
        fields.clear();
        return false;
    }
    std::string* field = &next();
    bool quoted = false;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (quoted) {
            if (c != '"') {
                *field += c;
            } else if (at + 1 < text.size() && text[at + 1] == '"') {
                *field += '"';
                ++at;
            } else {
                quoted = false;
            }
        } else if (c == '"') {
            // Quoting may open in mid-cell: ab"c,d"e gives the single cell abc,de.
            quoted = true;
        } else if (c == ',') {
            // Growing the vector can move its strings, so the pointer is taken anew.
            field = &next();
        } else if (c == '\n' || c == '\r') {
            break;
        } else {
            // Plain runs of a field go in at once.
            std::size_t end = at;
            while (end < text.size() && text[end] != ',' && text[end] != '"' && text[end] != '\n' && text[end] != '\r')
                ++end;
            field->append(text.data() + at, end - at);
            // The loop's ++at then lands on the byte that ended the run.
            at = end - 1;
        }
    }
    if (at < text.size() && text[at] == '\r') ++at;
    if (at < text.size() && text[at] == '\n') ++at;
    fields.resize(count);
    // Not written when no record is found.
    if (unclosed != nullptr) *unclosed = quoted;
    return true;
}

std::string lowered(std::string_view text) {
    std::string out(text);
    // A negative char would be undefined for tolower, hence the unsigned cast.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}
