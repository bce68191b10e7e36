// The ranking's statistics, as pure functions: the paired tests SciPy gives
// (Wilcoxon signed-rank, McNemar's exact test) and a paired bootstrap of sums.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// Two-sided Wilcoxon signed-rank p-value of the differences x - y, as SciPy
// 1.10's scipy.stats.wilcoxon(x, y) gives it with its defaults: zero
// differences dropped; up to 50 pairs (zeros counted) with no zero the exact
// distribution, its statistic truncated to a whole number where ties make it a
// half; else the normal approximation with the tie correction and no
// continuity correction. Empty without pairs (SciPy's nan); 1 where every
// difference is zero, which SciPy refuses: identical scores show no difference.
std::optional<double> wilcoxonP(const std::vector<double>& x, const std::vector<double>& y);

// The same test with the ties of faster.hpp's rule as zero differences: a
// pair differing by at most resolution seconds, or 1 % of the larger, is no
// evidence either way, and is dropped as SciPy drops zeros (it is
// scipy.stats.wilcoxon on the differences so zeroed).
std::optional<double> wilcoxonP(const std::vector<double>& x, const std::vector<double>& y, double resolution);

// McNemar's exact two-sided p-value on the discordant counts: min(1, 2 P(X <=
// min(b, c))) for X ~ Binomial(b + c, 1/2), which is what
// scipy.stats.binomtest(b, b + c, 0.5).pvalue gives; 1 with no discordant pair
// (where binomtest refuses n = 0).
double mcnemarP(long long b, long long c);

// The q-quantile of values by the inverted empirical distribution (numpy's
// method="inverted_cdf", Hyndman and Fan's type 1): always one of the values,
// so a whole-number statistic keeps whole bounds. values must not be empty;
// they are reordered.
double quantile(std::vector<double>& values, double q);

// Values over n instances, base at all but a few: value[k] at instance at[k]
// (at ascending). A campaign's PAR-2 scores are twice its limit but where it solves.
struct SparseValues {
    double base = 0;
    std::vector<std::uint32_t> at;
    std::vector<double> value;
};

// One resample's sums of one column: drawn, how many draws fell on its
// instances `at`; total, the sum of its values over all draws.
struct BootstrapSum {
    double drawn = 0, total = 0;
};

// The paired bootstrap: the same resamples of the n instances for every
// column. Gives, resample by resample, each column's sums:
// sums[r * columns.size() + c]. Resample r's draws come from a counter-based
// generator keyed by (seed, r), and each sum is added in the order of the
// column's instances, so the result is the same on any number of threads.
// threads <= 1, or threads the system refuses, run on the calling thread.
// From 131,072 instances on, the draws are added one at a time, in the order
// drawn (the sums then differ from the other way's in their last bits).
std::vector<BootstrapSum> bootstrapSums(const std::vector<SparseValues>& columns, std::size_t n, std::size_t resamples,
                                        std::uint64_t seed, unsigned threads);

// For tests: how bootstrapSums counts the draws of fewer than 131,072
// instances, so that each way is checked on any processor.
struct BootstrapCounting {
    // Resample by resample, as without AVX-512, where the processor has it.
    bool plain = false;
    // The byte counts start at 255 instead of 0: every count overflows at its
    // first draw and every block of eight resamples is drawn again into wide
    // counts, as one that overflowed for real would be (which the draws' odds
    // never let a test meet).
    bool overflow = false;
};
void countBootstrapForTests(BootstrapCounting counting);

// What one resample of bootstrapSums costs, in additions: the reason a
// default number of resamples may be lowered for a huge study.
double resampleCost(const std::vector<SparseValues>& columns, std::size_t n);

// How often each of n instances is drawn in resample r (n draws with replacement):
// what bootstrapSums weighs the rows with.
std::vector<std::uint32_t> resampleCounts(std::size_t n, std::size_t r, std::uint64_t seed);

// Resample r's stream for the replicates drawn within its instances (--replicates):
// apart from the instances' own draws, and the same on any thread.
class ReplicateStream {
public:
    ReplicateStream(std::uint64_t seed, std::uint64_t r);
    std::uint64_t below(std::uint64_t n);  // uniform in [0, n)

private:
    std::uint64_t state_;
};
