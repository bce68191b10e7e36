// runs.csv's own columns as a list, one row per column: its CSV name and how
// its cell is had from the run. runs.csv's header and every line are written
// from it, the user's --field columns after them, and --field's names are
// checked against its names, so that none of the three falls out of step.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "report.hpp"

// What one line of runs.csv is written from: the run, its campaign, and
// what only the table knows of it.
struct RunCell {
    const Campaign& campaign;
    const Run& run;
    std::string_view leftOut;                // why the run's instance is left out of every score; empty for one that counts
    std::optional<std::uint32_t> replicate;  // with --replicates, its number among its instance's runs; else none
};

// A column of runs.csv: append writes its cell into the line, bare (the
// commas between cells are the table's), and nothing where the run has no value.
struct RunsColumn {
    std::string_view csv;
    void (*append)(std::string& out, const RunCell& cell);
};

// runs.csv's own columns, in the table's order.
std::span<const RunsColumn> runsColumns();
// Their names in the same order (what --field may not name a column).
std::span<const std::string_view> runsColumnNames();

// runs.csv's header line, the user's fields after the report's own columns, with its end.
std::string runsHeader();
// The run's line of runs.csv, its fields' cells and its end included.
void appendRunsLine(std::string& out, const RunCell& cell);
