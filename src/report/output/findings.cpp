// The findings on standard error, in the order a reader checks them: answers
// that contradict each other, answers the formulas refute, then the baseline.
#include "findings.hpp"

#include <string>
#include <utility>
#include <vector>

#include "baseline.hpp"
#include "check.hpp"
#include "text.hpp"

namespace {

std::string joined(const std::vector<std::string>& labels) {
    std::string text;
    for (const std::string& label : labels) text += (text.empty() ? "" : ", ") + label;
    return text;
}

void writeLines(const std::vector<std::string>& lines, std::ostream& out) {
    for (const std::string& line : lines) out << "quorvex-report: " << terminalText(line) << '\n';
}

}  // namespace

void writeFindings(const Report& report, std::ostream& out) {
    // Two answers to one instance mean a solver is wrong. A few are named; all are in disagreements.csv.
    std::vector<std::string> disagreements;
    for (const Disagreement& disagreement : report.disagreements)
        disagreements.push_back("disagreement on " + disagreement.instance + ": SAT by " + joined(disagreement.satCampaigns) +
                                ", UNSAT by " + joined(disagreement.unsatCampaigns));
    writeLines(fewNamed(std::move(disagreements), "instance", "instances", "disagreements.csv"), out);
    // A wrong answer is scored as unsolved; a few are named, all are in runs.csv.
    std::vector<std::string> wrong;
    for (const std::string& line : wrongAnswers(report)) wrong.push_back("wrong answer: " + line);
    writeLines(fewNamed(std::move(wrong), "wrong answer", "wrong answers", "runs.csv"), out);
    // Against the baseline: each campaign's counts, then a few of the instances lost or answered otherwise.
    writeLines(baselineCounts(report), out);
    writeLines(fewNamed(regressionLines(report), "change against the baseline", "changes against the baseline",
                        "regressions.csv"),
               out);
}
