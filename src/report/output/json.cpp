// The report's JSON writer: separators placed as values come, strings escaped
// for a script element.
#include "json.hpp"

#include "output.hpp"

#include <charconv>
#include <cmath>

// The comma before a member is placed when its key passes through here, so the value after the key
// only clears keyed_: object().key("a").integer(1).key("b") gives {"a":1,"b": with one comma.
void JsonWriter::value() {
    if (keyed_) {
        keyed_ = false;
        return;
    }
    if (open_.empty()) return;
    if (!open_.back().empty) out_ += ',';
    open_.back().empty = false;
}

JsonWriter& JsonWriter::object() {
    value();
    out_ += '{';
    open_.push_back({'}', true});
    return *this;
}

// Writes no brace; marking the object as not empty makes the next key start with a comma.
JsonWriter& JsonWriter::resume() {
    open_.push_back({'}', false});
    return *this;
}

JsonWriter& JsonWriter::array() {
    value();
    out_ += '[';
    open_.push_back({']', true});
    return *this;
}

// Needs an open object or array, since back() and pop_back() on an empty vector are undefined.
JsonWriter& JsonWriter::end() {
    out_ += open_.back().close;
    open_.pop_back();
    return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
    string(name);
    out_ += ':';
    // Set only after string() has run, as its call to value() would otherwise take the flag and
    // drop the comma.
    keyed_ = true;
    return *this;
}

JsonWriter& JsonWriter::string(std::string_view raw) {
    static const char hex[] = "0123456789abcdef";
    // Names as every file shows them: bytes that are not UTF-8 escaped (shownText).
    const std::string shown = shownAsIs(raw) ? std::string() : shownText(raw);
    const std::string_view s = shown.empty() ? raw : shown;
    value();
    out_ += '"';
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '"' || c == '\\') {
            out_ += '\\';
            out_ += s[i++];
        } else if (c < 0x20 || c == '<' || c == 0x7f) {
            out_ += "\\u00";
            out_ += hex[c >> 4];
            out_ += hex[c & 15];
            ++i;
        } else if (const std::size_t n = utf8Length(s, i); n == 0) {
            out_ += "\xEF\xBF\xBD";
            ++i;
        } else {
            out_.append(s, i, n);
            i += n;
        }
    }
    out_ += '"';
    return *this;
}

JsonWriter& JsonWriter::number(std::optional<double> number) {
    // Returns before value() is called, because null() calls it itself; twice would add a stray
    // comma.
    if (!number || !std::isfinite(*number)) return null();  // JSON has no inf nor nan
    value();
    out_ += nineDigits(*number);
    return *this;
}

JsonWriter& JsonWriter::integer(long long number) {
    value();
    appendWhole(out_, number);
    return *this;
}

JsonWriter& JsonWriter::null() {
    value();
    out_ += "null";
    return *this;
}
