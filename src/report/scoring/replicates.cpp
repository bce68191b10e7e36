// The per-replicate numbers of the summary.
#include "replicates.hpp"

#include <algorithm>
#include <cmath>

// Averages an instance's scores over its replicates and summarises a row's solved counts; with no
// replicates the score is par * limit, as for a null or unsolved run.
double replicatePar2(const std::vector<const Run*>& replicates, double limit, Clock clock, int par) {
    double sum = 0;
    for (const Run* run : replicates)
        sum += run && solvedRight(*run) ? scoredTime(*run, clock).value_or(0.0) : par * limit;
    return replicates.empty() ? par * limit : sum / static_cast<double>(replicates.size());
}

std::optional<ReplicateSolved> replicateSolved(const SummaryRow& row) {
    // An empty vector must not get past here: the mean divides by its size, and min_element and
    // max_element are dereferenced.
    if (row.vbs || row.replicateSolved.empty()) return std::nullopt;
    ReplicateSolved out;
    const std::vector<int>& counts = row.replicateSolved;
    out.replicates = static_cast<int>(counts.size());
    double sum = 0;
    for (const int count : counts) sum += count;
    out.mean = sum / static_cast<double>(counts.size());
    // Counts 3, 5, 7 have mean 5 and squares 8, so sd is sqrt(8 / 2) = 2; one count would divide
    // by zero.
    if (counts.size() > 1) {
        double squares = 0;
        for (const int count : counts) squares += (count - out.mean) * (count - out.mean);
        out.sd = std::sqrt(squares / static_cast<double>(counts.size() - 1));
    }
    out.min = *std::min_element(counts.begin(), counts.end());
    out.max = *std::max_element(counts.begin(), counts.end());
    return out;
}
