// The JSON that the report writes (the page's data): a writer that places the
// commas and colons itself, and escapes strings so they may sit in a script element.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Appends to out as it is told: open an object or array, give its keys and
// values in order, end it. Nothing checks that an object's values have keys.
class JsonWriter {
public:
    explicit JsonWriter(std::string& out) : out_(out) {}

    JsonWriter& object();
    // Takes up an object begun elsewhere, with values already: what follows is
    // written as its next values, and end() closes it.
    JsonWriter& resume();
    JsonWriter& array();
    JsonWriter& end();  // the innermost object or array still open
    // In an object: the name of the value that comes next.
    JsonWriter& key(std::string_view name);
    // Never with "<", so that neither "</script" nor "<!--" can end or change
    // it; shown as shownText shows it (bytes that are not UTF-8 as "\xFE"), as in the page's text.
    JsonWriter& string(std::string_view text);
    // Nine significant digits (nineDigits), or null.
    JsonWriter& number(std::optional<double> value);
    JsonWriter& integer(long long value);
    JsonWriter& null();

private:
    void value();  // before each value: the comma that separates it from the one before

    struct Open {
        char close;
        bool empty;
    };
    std::string& out_;
    std::vector<Open> open_;
    bool keyed_ = false;  // a key was written and waits for its value
};
