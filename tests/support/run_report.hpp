// Runs the real quorvex-report binary with its output captured, and reads
// back what it writes (runs.csv, a run's cells).
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "child.hpp"
#include "support.hpp"

// Runs quorvex-report with the arguments (the program name is added).
RunResult runReport(const std::vector<std::string>& arguments, const RunOptions& options = {});

// Runs it as runReport does, and sends it signal once ready(pid) holds,
// asked every millisecond while it runs; sent says whether it was.
RunResult runReportStopped(const std::vector<std::string>& arguments, const std::function<bool(int pid)>& ready,
                           int signal, bool& sent);

// Runs it with standard error on a pseudo-terminal; out is what the terminal showed.
RunResult runReportOnTerminal(const std::vector<std::string>& arguments);

struct Run;
// The run of one log as the program reads it (blocks of blockSize bytes),
// judged by its facts alone, without a limit.
Run judgedRun(const std::string& path, std::size_t blockSize = 128 << 10);
// What a run's row and its judgement are made from: solver, status, time_s,
// wall_s, memory_mb, conflicts, decisions, propagations, printed limit, reason.
std::string runCells(const Run& run);

// A runs.csv's text less its rule column (quoted cells kept whole): what the
// tests written before that column compare; its own tests read it whole.
std::string withoutRuleColumn(const std::string& runsCsv);
// A runs.csv's text less the named columns.
std::string withoutColumns(const std::string& runsCsv, const std::set<std::string>& names);
// The runs.csv at path, less the columns added after its tests were written
// (rule and those after it; addedRunsColumns in run_report.cpp names them).
std::string readRunsCsv(const std::string& path);
// summary.csv and ranking.csv less the columns added at their end after their
// tests were written (certified; addedSummaryColumns in run_report.cpp).
std::string readSummaryCsv(const std::string& path);
std::string readRankingCsv(const std::string& path);
std::string withoutAddedSummaryColumns(const std::string& table);
// instances.csv less its certified column, added after its tests were written.
std::string readInstancesCsv(const std::string& path);

// runs.csv as rows of named cells (for tables whose cells hold no commas or quotes).
std::vector<std::map<std::string, std::string>> runsRows(const std::string& path);
