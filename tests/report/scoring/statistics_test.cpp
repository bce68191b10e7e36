// The ranking's statistics: Wilcoxon and McNemar against the p-values SciPy
// gives (the table scipy_cases.py writes), quantiles, and the bootstrap's sums
// against weights drawn one resample at a time, on one thread and on many.
#include "statistics.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>

#include "support.hpp"

namespace {

std::vector<double> values(const std::string& line) {
    std::istringstream in(line.substr(2));
    std::vector<double> read;
    for (std::string word; in >> word;) read.push_back(std::strtod(word.c_str(), nullptr));
    return read;
}

std::optional<double> expected(const std::string& word) {
    if (word == "none") return std::nullopt;
    return std::strtod(word.c_str(), nullptr);
}

void expectClose(const std::optional<double>& got, const std::optional<double>& want, const std::string& name) {
    ASSERT_EQ(got.has_value(), want.has_value()) << name;
    if (want) {
        EXPECT_LE(std::fabs(*got - *want), 1e-9 * std::fabs(*want) + 1e-300) << name << ": " << *got << " vs " << *want;
    }
}

}  // namespace

TEST(Statistics, PValuesAreSciPys) {
    std::istringstream table(readFile(std::string(REPORT_FIXTURES_DIR) + "/statistics/scipy_cases.txt"));
    int wilcoxons = 0, mcnemars = 0, tieds = 0;
    for (std::string line; std::getline(table, line);) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "wilcoxon") {
            std::string name, p, x, y;
            words >> name >> p;
            ASSERT_TRUE(std::getline(table, x) && std::getline(table, y)) << name;
            // SciPy refuses differences that are all zero; identical scores show no difference then.
            const bool allZero = !values(x).empty() && values(x) == values(y);
            expectClose(wilcoxonP(values(x), values(y)), allZero ? 1.0 : expected(p), name);
            ++wilcoxons;
        } else if (kind == "mcnemar") {
            long long b = 0, c = 0;
            std::string p;
            words >> b >> c >> p;
            // SciPy's binomtest refuses no discordant pair; there is then nothing against the null.
            expectClose(mcnemarP(b, c), b + c == 0 ? 1.0 : expected(p), line);
            ++mcnemars;
        } else if (kind == "tied") {
            std::string name, resolution, p, x, y;
            words >> name >> resolution >> p;
            ASSERT_TRUE(std::getline(table, x) && std::getline(table, y)) << name;
            // Every difference a tie: SciPy refuses them, and they show no difference.
            const bool allTied = p == "none" && !values(x).empty();
            expectClose(wilcoxonP(values(x), values(y), std::strtod(resolution.c_str(), nullptr)),
                        allTied ? 1.0 : expected(p), name);
            ++tieds;
        }
    }
    EXPECT_GE(wilcoxons, 20);
    EXPECT_GE(mcnemars, 15);
    EXPECT_GE(tieds, 8);
}

TEST(Statistics, QuantilesAreValuesOfTheSample) {
    struct Case {
        std::vector<double> values;
        double q, want;
    } cases[] = {
        {{5, 1, 4, 2, 3, 10, 9, 8, 7, 6}, 0.025, 1},
        {{5, 1, 4, 2, 3, 10, 9, 8, 7, 6}, 0.975, 10},
        {{5, 1, 4, 2, 3, 10, 9, 8, 7, 6}, 0.5, 5},
        {{5, 1, 4, 2, 3, 10, 9, 8, 7, 6}, 0.51, 6},
        {{3.5}, 0.025, 3.5},
        {{2, 2, 1}, 0.975, 2},
    };
    for (Case& c : cases) EXPECT_EQ(quantile(c.values, c.q), c.want) << c.q;
    // 10,000 values 1..10000: numpy's inverted_cdf gives 250 and 9750.
    std::vector<double> many;
    for (int i = 10000; i >= 1; --i) many.push_back(i);
    EXPECT_EQ(quantile(many, 0.025), 250);
    EXPECT_EQ(quantile(many, 0.975), 9750);
}

TEST(Statistics, BootstrapSumsAreTheDrawsWeighedAndTheSameOnAnyThreads) {
    // Three columns over 37 instances, two of them identical, one with no
    // instance off its base; 1,100 resamples make three tasks, the last
    // ending in a part block of lanes.
    const std::size_t n = 37, resamples = 1100;
    std::vector<SparseValues> columns(3);
    columns[0].base = 20;
    for (std::uint32_t i = 0; i < n; i += 1 + i % 3) {
        columns[0].at.push_back(i);
        columns[0].value.push_back(0.1 * static_cast<double>(i * i % 17) + 0.013);
    }
    columns[1] = columns[0];
    columns[2].base = 2.5;
    const std::vector<BootstrapSum> one = bootstrapSums(columns, n, resamples, 42, 1);
    ASSERT_EQ(one.size(), resamples * columns.size());
    const auto same = [](const std::vector<BootstrapSum>& a, const std::vector<BootstrapSum>& b) {
        if (a.size() != b.size()) return false;
        for (std::size_t k = 0; k < a.size(); ++k)
            if (a[k].drawn != b[k].drawn || a[k].total != b[k].total) return false;
        return true;
    };
    for (const unsigned threads : {2u, 8u}) EXPECT_TRUE(same(bootstrapSums(columns, n, resamples, 42, threads), one)) << threads;
    EXPECT_FALSE(same(bootstrapSums(columns, n, resamples, 43, 1), one));
    for (std::size_t r = 0; r < resamples; ++r) {
        const std::vector<std::uint32_t> counts = resampleCounts(n, r, 42);
        std::uint32_t drawn = 0;
        for (const std::uint32_t count : counts) drawn += count;
        ASSERT_EQ(drawn, n);
        for (std::size_t c = 0; c < columns.size(); ++c) {
            // The plain sum over the draws, every instance at its value.
            std::vector<double> values(n, columns[c].base);
            double onAt = 0;
            for (std::size_t e = 0; e < columns[c].at.size(); ++e) {
                values[columns[c].at[e]] = columns[c].value[e];
                onAt += counts[columns[c].at[e]];
            }
            double total = 0;
            for (std::size_t i = 0; i < n; ++i) total += values[i] * counts[i];
            const BootstrapSum& sum = one[r * columns.size() + c];
            EXPECT_EQ(sum.drawn, onAt) << r << ' ' << c;
            EXPECT_NEAR(sum.total, total, 1e-12 * total) << r << ' ' << c;
        }
        // Identical columns, identical sums: a campaign against its copy differs by exactly 0.
        EXPECT_EQ(one[r * 3].total, one[r * 3 + 1].total);
        EXPECT_EQ(one[r * 3 + 2].total, 2.5 * n);
    }
    // The draws are spread: over all resamples every instance is drawn, about as often.
    std::vector<std::uint32_t> total(n, 0);
    for (std::size_t r = 0; r < 2000; ++r) {
        const std::vector<std::uint32_t> counts = resampleCounts(n, r, 7);
        for (std::size_t i = 0; i < n; ++i) total[i] += counts[i];
    }
    for (std::size_t i = 0; i < n; ++i) EXPECT_NEAR(total[i], 2000.0, 250.0) << i;
}

TEST(Statistics, BootstrapOfNothing) {
    EXPECT_TRUE(bootstrapSums({}, 5, 10, 1, 4).empty());
    EXPECT_TRUE(bootstrapSums({SparseValues{1.0, {0}, {2.0}}}, 2, 0, 1, 4).empty());
    const std::vector<BootstrapSum> none = bootstrapSums({SparseValues{}}, 0, 3, 1, 4);
    ASSERT_EQ(none.size(), 3u);
    EXPECT_EQ(none[2].total, 0);
}

// Below 131,072 instances, each column's sums are its instances' counts
// (resampleCounts) weighed and added in the column's order, to the last bit,
// whichever way the counts are drawn: eight resamples in one register (a
// full block where the processor has AVX-512), one at a time (a part block,
// or plain: as without it), or again into wide counts where a byte count
// overflowed (forced here: they start at 255, so that every count
// overflows), on one thread or four. Two of the seeds were searched for: in
// the block of their 40 draws, one draw's product may fall in the biased
// part (its bits 32 to 63 are 0; odds of 1 in 2^32), resample 6's 39th draw,
// the first of a pair the register draws at once, and resample 3's 32nd, the
// second of one.
TEST(Statistics, BootstrapSumsAreTheCountsWeighedInOrder) {
    struct Case {
        const char* name;
        std::size_t n, resamples;
        std::uint64_t seed;
    };
    const Case cases[] = {
        {"full and part blocks, an odd last draw", 37, 1100, 42},
        {"a possibly biased draw first of a pair", 40, 8, 3944313},
        {"a possibly biased draw second of a pair", 40, 8, 24395040},
        {"one instance", 1, 20, 5},
        {"a part row of instances", 1001, 24, 9},
    };
    for (const Case& one : cases) {
        // Five columns, so that they are summed in pairs, the first of one
        // pair longer, the second of the other, and one alone, with no
        // instance off its base.
        const std::size_t n = one.n;
        std::vector<SparseValues> columns(5);
        const std::uint32_t every[] = {3, 4, 2, 5};
        for (std::size_t c = 0; c < 4; ++c) {
            columns[c].base = c % 2 ? 0 : 20;  // PAR-2 (twice a limit of 10 but where solved), or solved times
            for (std::uint32_t i = 0; i < n; ++i)
                if (i % every[c] != 1) {
                    columns[c].at.push_back(i);
                    columns[c].value.push_back(0.1 * static_cast<double>((i * i + c) % 17) + 0.013 * i);
                }
        }
        columns[4].base = 2.5;
        std::vector<BootstrapSum> want;
        for (std::size_t r = 0; r < one.resamples; ++r) {
            const std::vector<std::uint32_t> counts = resampleCounts(n, r, one.seed);
            for (const SparseValues& column : columns) {
                double drawn = 0, added = 0;
                for (std::size_t e = 0; e < column.at.size(); ++e) {
                    const auto w = static_cast<double>(counts[column.at[e]]);
                    drawn += w;
                    const double product = (column.value[e] - column.base) * w;
                    added += product;
                }
                want.push_back({drawn, column.base * static_cast<double>(n) + added});
            }
        }
        for (const bool plain : {false, true})
            for (const bool overflow : {false, true})
                for (const unsigned threads : {1u, 4u}) {
                    countBootstrapForTests({plain, overflow});
                    const std::vector<BootstrapSum> got = bootstrapSums(columns, n, one.resamples, one.seed, threads);
                    countBootstrapForTests({});
                    ASSERT_EQ(got.size(), want.size()) << one.name;
                    std::size_t differ = 0;
                    for (std::size_t k = 0; k < got.size(); ++k)
                        differ += got[k].drawn != want[k].drawn || got[k].total != want[k].total;
                    EXPECT_EQ(differ, 0u) << one.name << (plain ? ", plain" : "") << (overflow ? ", overflowing" : "")
                                          << ", threads " << threads;
                }
    }
}

// Past 131,072 instances the draws are added one by one: the same sums, to
// rounding, and the same on any threads. Three columns, each its own base and
// instances (the third a copy of the first), so that each is summed from its
// own values and not another's.
TEST(Statistics, BootstrapOverManyInstances) {
    const std::size_t n = 140000, resamples = 9;
    std::vector<SparseValues> columns(3);
    columns[0].base = 600;
    for (std::uint32_t i = 0; i < n; i += 3) {
        columns[0].at.push_back(i);
        columns[0].value.push_back(static_cast<double>(i % 1000) * 0.01);
    }
    columns[1].base = 20;
    for (std::uint32_t i = 1; i < n; i += 2) {
        columns[1].at.push_back(i);
        columns[1].value.push_back(static_cast<double>(i % 7) + 0.5);
    }
    columns[2] = columns[0];
    const std::size_t k = columns.size();
    const std::vector<BootstrapSum> one = bootstrapSums(columns, n, resamples, 3, 1);
    const std::vector<BootstrapSum> four = bootstrapSums(columns, n, resamples, 3, 4);
    ASSERT_EQ(one.size(), resamples * k);
    ASSERT_EQ(four.size(), one.size());
    for (std::size_t r = 0; r < resamples; ++r) {
        const std::vector<std::uint32_t> counts = resampleCounts(n, r, 3);
        for (std::size_t c = 0; c < k; ++c) {
            double total = 0, onAt = 0;
            for (std::size_t i = 0; i < n; ++i) total += columns[c].base * counts[i];
            for (std::size_t e = 0; e < columns[c].at.size(); ++e) {
                const std::uint32_t count = counts[columns[c].at[e]];
                onAt += count;
                total += (columns[c].value[e] - columns[c].base) * count;
            }
            const BootstrapSum& sum = one[r * k + c];
            EXPECT_EQ(sum.drawn, onAt) << r << ' ' << c;
            EXPECT_NEAR(sum.total, total, 1e-9 * total) << r << ' ' << c;
            EXPECT_EQ(sum.total, four[r * k + c].total) << r << ' ' << c;
            EXPECT_EQ(sum.drawn, four[r * k + c].drawn) << r << ' ' << c;
        }
        EXPECT_EQ(one[r * k].total, one[r * k + 2].total);
    }
}
