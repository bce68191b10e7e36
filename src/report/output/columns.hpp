// A table's columns as a list, one row each: the column's name in the CSV
// table, its key in the page's data, and how its value is had from a table's
// row. The value says what kind of number it is, and the kind alone decides
// how each output writes it, so a column is one row in one list and every
// output that shows it writes it the same way.
#pragma once

#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "csv.hpp"
#include "json.hpp"
#include "numbers.hpp"
#include "report.hpp"
#include "text.hpp"

// One cell's value, before an output writes it. None writes the kind's empty form.
struct Value {
    enum class Kind : unsigned char {
        Whole,   // a count or a rank: its digits; JSON an integer
        Number,  // seconds, shares, differences: the tables' six decimals (formatNumber); JSON nine digits
        P,       // a p-value: in full (shortestDigits); JSON nine digits
        Text,    // a label: shown as valid UTF-8, quoted where CSV needs it; JSON a string
        Range,   // a bootstrap interval: two CSV cells, low and high; JSON [low, high]
        Flag,    // yes or no; JSON 1 or 0
    } kind = Kind::Whole;
    bool none = true;  // not to be had: empty cells, JSON null
    long long whole = 0;
    double number = 0, high = 0;
    std::string_view text = {};
    bool flag = false;
};

inline Value noValue(Value::Kind kind) {
    Value value;
    value.kind = kind;
    return value;
}
inline Value wholeValue(long long whole) {
    Value value = noValue(Value::Kind::Whole);
    value.none = false;
    value.whole = whole;
    return value;
}
inline Value wholeValue(const std::optional<int>& whole) { return whole ? wholeValue(*whole) : noValue(Value::Kind::Whole); }
inline Value numberValue(const std::optional<double>& number) {
    Value value = noValue(Value::Kind::Number);
    if (number) {
        value.none = false;
        value.number = *number;
    }
    return value;
}
inline Value pValue(const std::optional<double>& p) {
    Value value = numberValue(p);
    value.kind = Value::Kind::P;
    return value;
}
inline Value textValue(std::string_view text) {
    Value value = noValue(Value::Kind::Text);
    value.none = false;
    value.text = text;
    return value;
}
inline Value rangeValue(const std::optional<Interval>& range) {
    Value value = noValue(Value::Kind::Range);
    if (range) {
        value.none = false;
        value.number = range->low;
        value.high = range->high;
    }
    return value;
}
inline Value flagValue(const std::optional<bool>& flag) {
    Value value = noValue(Value::Kind::Flag);
    if (flag) {
        value.none = false;
        value.flag = *flag;
    }
    return value;
}

// A column of a table whose rows are Row, read with the whole report at hand.
// csv is the column's header in the CSV table (a range's names both its ends,
// "solved_low,solved_high"), key its name in the page's data; either empty
// where the column is not in that output. shown, where given, says whether
// the report has the column at all (the replicates' only with --replicates).
template <typename Row>
struct Column {
    std::string_view csv;
    std::string_view key;
    Value (*value)(const Report& report, const Row& row);
    bool (*shown)(const Report& report) = nullptr;
};

template <typename Row>
bool columnShown(const Column<Row>& column, const Report& report) {
    return column.shown == nullptr || column.shown(report);
}

// A CSV name as the report writes it: the score's "par2" read "parK" under --par K.
inline std::string csvName(std::string_view name, const Report& report) {
    std::string out(name);
    if (report.scoring.par == 2) return out;
    const std::string par = parColumn(report.scoring);
    for (std::size_t at = out.find("par2"); at != std::string::npos; at = out.find("par2", at + par.size()))
        out.replace(at, 4, par);
    return out;
}

// A text cell, shown as valid UTF-8 and quoted where it must be, straight into
// the table: most cells are plain ASCII, which neither shownText nor csvText changes.
inline void appendCsvText(std::string& out, std::string_view value) {
    for (const char c : value)
        if (static_cast<unsigned char>(c) >= 0x80 || c == ',' || c == '"' || c == '\r' || c == '\n' || c == '\\') {
            out += csvText(shownText(value));
            return;
        }
    out += value;
}

// The one form of each kind in the CSV tables.
inline void appendCsvValue(std::string& out, const Value& value) {
    if (value.none) {
        if (value.kind == Value::Kind::Range) out += ',';
        return;
    }
    switch (value.kind) {
        case Value::Kind::Whole: appendWhole(out, value.whole); break;
        case Value::Kind::Number: out += formatNumber(value.number); break;
        case Value::Kind::P:
            if (std::isfinite(value.number)) out += shortestDigits(value.number);
            break;
        case Value::Kind::Text: appendCsvText(out, value.text); break;
        case Value::Kind::Range:
            out += formatNumber(value.number);
            out += ',';
            out += formatNumber(value.high);
            break;
        case Value::Kind::Flag: out += value.flag ? "yes" : "no"; break;
    }
}

// The one form of each kind in the page's data.
inline void writeJsonValue(JsonWriter& json, const Value& value) {
    if (value.none) {
        json.null();
        return;
    }
    switch (value.kind) {
        case Value::Kind::Whole: json.integer(value.whole); break;
        case Value::Kind::Number:
        case Value::Kind::P: json.number(value.number); break;
        case Value::Kind::Text: json.string(value.text); break;
        case Value::Kind::Range: json.array().number(value.number).number(value.high).end(); break;
        case Value::Kind::Flag: json.integer(value.flag ? 1 : 0); break;
    }
}

// The CSV header of the columns that are in the table, with its line's end.
template <typename Row>
std::string csvHeader(std::span<const Column<Row>> columns, const Report& report) {
    std::string out;
    for (const Column<Row>& column : columns)
        if (!column.csv.empty() && columnShown(column, report)) (out += out.empty() ? "" : ",") += column.csv;
    return csvName(out, report) + '\n';
}

// One CSV line of row, its end included.
template <typename Row>
void appendCsvRow(std::string& out, std::span<const Column<Row>> columns, const Report& report, const Row& row) {
    bool first = true;
    for (const Column<Row>& column : columns) {
        if (column.csv.empty() || !columnShown(column, report)) continue;
        if (!first) out += ',';
        first = false;
        appendCsvValue(out, column.value(report, row));
    }
    out += '\n';
}

// A whole CSV table: the header, then a line per row.
template <typename Row, typename Rows>
std::string csvTable(std::span<const Column<Row>> columns, const Report& report, const Rows& rows) {
    std::string out = csvHeader(columns, report);
    for (const Row& row : rows) appendCsvRow(out, columns, report, row);
    return out;
}

// row as a JSON object of the columns that are in the page's data.
template <typename Row>
void writeJsonObject(JsonWriter& json, std::span<const Column<Row>> columns, const Report& report, const Row& row) {
    json.object();
    for (const Column<Row>& column : columns) {
        if (column.key.empty() || !columnShown(column, report)) continue;
        json.key(column.key);
        writeJsonValue(json, column.value(report, row));
    }
    json.end();
}

// row as a JSON array of the same values, in the columns' order: where rows are many and their keys would cost.
template <typename Row>
void writeJsonArray(JsonWriter& json, std::span<const Column<Row>> columns, const Report& report, const Row& row) {
    json.array();
    for (const Column<Row>& column : columns)
        if (!column.key.empty()) writeJsonValue(json, column.value(report, row));
    json.end();
}

// The column of that CSV name, or of that key in the page's data; null where none has it.
template <typename Row>
const Column<Row>* columnNamed(std::span<const Column<Row>> columns, std::string_view csv) {
    for (const Column<Row>& column : columns)
        if (column.csv == csv) return &column;
    return nullptr;
}
template <typename Row>
const Column<Row>* columnKeyed(std::span<const Column<Row>> columns, std::string_view key) {
    for (const Column<Row>& column : columns)
        if (column.key == key) return &column;
    return nullptr;
}
