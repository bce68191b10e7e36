// Checked answers: every SAT run's model against its instance's formula, and
// every answer against the verified models and the metadata's results.
#pragma once

#include <string>
#include <vector>

#include "formula.hpp"
#include "report.hpp"

// Between judgeCampaigns and tally, with the formulas found already
// (report.formulas, by findFormulas before the logs were read; formulaFolders:
// --cnf was given): reads each formula once with the models of all its SAT
// runs (threads at a time, folded in instance order), and sets every run's
// modelCheck and check, a wrong one's reason, the metadata's families, and
// report.checks. With neither folders nor metadata rows it leaves the report as it is.
void checkAnswers(Report& report, bool formulaFolders, const Metadata& metadata, unsigned threads,
                  std::vector<std::string>& warnings);

// Each wrong run, in runs.csv's order: "CAMPAIGN on INSTANCE: ANSWER, why".
std::vector<std::string> wrongAnswers(const Report& report);
