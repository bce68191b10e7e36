// The table modes: one job per table option, and their line parsers.
#pragma once

#include <string>

#include "table.hpp"

// Each call gives a mode with fresh accumulators, for one table job.
TableMode solverMode();                                         // -s
TableMode statsMode();                                          // -stats
TableMode bmcMode();                                            // -bmc
TableMode reductionsMode();                                     // -p
// Does the whole job itself instead of returning callbacks, so it needs the run and the output
// name.
void cnfTable(RunContext& run, const std::string& outputName);  // -cnf

// The outputs are also inputs: a verification already set is kept and some times are added to, so
// the caller must reset them before each log.
void parse_time(const std::string& line, std::string& result, std::string& verification, double& solveTime,
                double& simplifyTime);
// Outputs without a matching line keep their old values, so these too need a reset for each log.
void parse_stats(const std::string& line, std::string& c2vRatio, std::string& conflicts, std::string& propagations,
                 std::string& searchDecisions, std::string& allDecisions, std::string& mdmCalls, double& solveTime);
void parse_bmc(const std::string& line, std::string& result, std::string& verification, std::string& verdict,
               std::string& variables, std::string& clauses, std::string& mdmCalls, std::string& multipleDecisions,
               std::string& assumedDecisions, double& bmcTime, double& solveTime, double& simplifyTime,
               double& timeout);
// The line is a non-const reference, so a caller needs a string variable, not a temporary.
void parse_reds(std::string& line, std::string& originalVariables, std::string& originalClauses,
                std::string& triedRedundancies, std::string& originalRedundancies, std::string& learntRedundancies);
void parse_preLine(const std::string& line, std::string& variables, std::string& clauses, std::string& sixthCount);
void parse_postLine(const std::string& line, std::string& variables, std::string& clauses, std::string& sixthCount);
// A zero denominator gives 0.0 instead of infinity or NaN.
double lratio(const double& numerator, const double& denominator);
// Scales before dividing and works in double, so 1 of 4 gives 25 and a zero total gives 0.
double percent(const long long& a, const long long& b);
