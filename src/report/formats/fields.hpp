// The user's own fields (--field NAME=REGEX): a value each log's lines give
// by a pattern with one capture group, the last match in the log counting.
// A field named time_s, wall_s or memory_mb gives the run's time, wall time
// or memory where its log's format and wrappers state none; any other name
// is a column of runs.csv and of the page's instances table.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "run_facts.hpp"

struct FieldAsked {
    std::string name, pattern;
};

// Checks one --field argument (a plain identifier that no runs.csv column
// has, save time_s, wall_s and memory_mb, and no earlier field; a pattern
// that compiles, with exactly one capture group) and adds it to fields;
// false, with a message naming the name or the pattern, when it fails.
// taken: runs.csv's columns, from its column list (runsColumnNames), which
// this room, below the outputs, cannot see.
bool addField(std::string_view argument, std::span<const std::string_view> taken, std::vector<FieldAsked>& fields,
              std::string& error);

// The fields every log is read with, from here on (none at first). Set before
// any log is read; the fields were checked by addField.
void useFields(const std::vector<FieldAsked>& fields);
// Whether any field is asked for.
bool fieldsAsked();

// The fields' columns (their names, in the order given; time_s, wall_s and
// memory_mb are not columns of their own).
const std::vector<std::string>& fieldColumns();
// A run's value of the column-th of them; empty when no line of its log matched.
std::string_view fieldValue(const Run& run, std::size_t column);

// One line of a log against each field: a match's capture replaces the
// field's value (values holds one per field, made here).
void matchFields(std::string_view line, std::vector<std::string>& values);
// The values a log's lines gave, into its run: the columns, and the time, wall
// time and memory that nothing else stated.
void finishFields(const std::vector<std::string>& values, Run& run);

// Adds to keywords what every match of a field holds; false when some field
// has no such literal, so that every line must be read.
bool addFieldKeywords(std::vector<std::string>& keywords);

// A warning per field whose pattern hit its match limit on some line (such
// a line counts as no match), with the count of those lines.
std::vector<std::string> fieldWarnings();

// What every match of the pattern must hold, or empty where none is found
// safely: the longest run of plain characters outside any group, class,
// alternation or quantifier.
std::string requiredLiteral(std::string_view pattern);
