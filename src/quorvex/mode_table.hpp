// quorvex's option table: each option's name, its line of the help text, and
// for a table option the job that makes its table. Parsing, the help text
// and the run all read this one table.
#pragma once

#include <string>
#include <vector>

struct RunContext;

struct Mode {
    const char* name;      // "-s", ...
    const char* helpLine;  // as the help text prints it
    const char* supported;  // the help text's line after it naming what it reads; none for most
    // The table job of a table option; none for the flags (-h, -v, -q).
    void (*run)(RunContext& run, const std::string& outputName);
};

// In the order the help text lists them.
const std::vector<Mode>& modes();
// The mode an option name names; none for another name.
const Mode* modeNamed(const std::string& name);
