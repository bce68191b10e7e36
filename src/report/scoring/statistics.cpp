// The ranking's statistics: the Wilcoxon and McNemar p-values as SciPy
// computes them, quantiles, and the paired bootstrap run on the pipeline's workers.
#include "statistics.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "faster.hpp"
#include "pipeline.hpp"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define QUORVEX_WIDE_DRAWS 1
#endif

namespace {

// The probabilities of the signed-rank statistic r+ = 0 .. n(n+1)/2 under the
// null, by SciPy's recurrence, so that the sums below add the same numbers.
std::vector<double> signedRankDistribution(std::size_t n) {
    std::vector<double> c{1.0};
    for (std::size_t k = 1; k <= n; ++k) {
        std::vector<double> next(k * (k + 1) / 2 + 1, 0.0);
        const std::size_t m = c.size();
        for (std::size_t i = 0; i < m; ++i) next[i] = c[i] * 0.5;
        for (std::size_t i = 0; i < m; ++i) next[next.size() - m + i] += c[i] * 0.5;
        c = std::move(next);
    }
    return c;
}

// scipy.stats.norm.sf, through the same erf/erfc split as its ndtr.
double normalSf(double z) {
    const double x = -z * M_SQRT1_2;
    const double a = std::fabs(x);
    double y;
    if (a < M_SQRT1_2) {
        y = 0.5 + 0.5 * std::erf(x);
    } else {
        y = 0.5 * std::erfc(a);
        if (x > 0) y = 1.0 - y;
    }
    return y;
}

}  // namespace

namespace {

std::optional<double> wilcoxonOfDifferences(std::vector<double> d) {
    const std::size_t n = d.size();
    if (n == 0) return std::nullopt;
    std::size_t zeros = 0;
    for (const double one : d) zeros += one == 0;
    // SciPy decides on the count with the zeros, then leaves the exact distribution where there are any.
    const bool exact = n <= 50 && zeros == 0;
    // No difference at all: nothing against the two being alike (SciPy refuses the case).
    if (zeros == n) return 1.0;
    std::erase(d, 0.0);
    const std::size_t count = d.size();

    // Average ranks of |d|, and the tie groups' sizes for the normal approximation's correction.
    // Each |d| as its bits (which order as the magnitudes do), shifted over its sign's place, and the sign
    // below them: plain integers sort fastest.
    std::vector<std::uint64_t> sorted(count);
    for (std::size_t i = 0; i < count; ++i)
        sorted[i] = std::bit_cast<std::uint64_t>(std::fabs(d[i])) << 1 | static_cast<std::uint64_t>(d[i] > 0);
    std::sort(sorted.begin(), sorted.end());
    double rPlus = 0, rMinus = 0, tieTerm = 0;
    for (std::size_t at = 0; at < count;) {
        std::size_t end = at + 1;
        while (end < count && sorted[end] >> 1 == sorted[at] >> 1) ++end;
        const double rank = 0.5 * static_cast<double>(at + 1 + end);  // of ranks at+1 .. end
        for (std::size_t k = at; k < end; ++k) (sorted[k] & 1 ? rPlus : rMinus) += rank;
        const double t = static_cast<double>(end - at);
        if (end - at > 1) tieTerm += t * (t * t - 1);
        at = end;
    }

    if (exact) {
        const std::vector<double> pmf = signedRankDistribution(count);
        // As SciPy: a half statistic (ties) is truncated to the whole number below.
        const std::size_t r = static_cast<std::size_t>(rPlus);
        if (r == (pmf.size() - 1) / 2) return 1.0;
        double less = 0, greater = 0;
        for (std::size_t k = 0; k <= r; ++k) less += pmf[k];
        for (std::size_t k = r; k < pmf.size(); ++k) greater += pmf[k];
        return std::clamp(2 * std::min(less, greater), 0.0, 1.0);
    }
    const double m = static_cast<double>(count);
    const double t = std::min(rPlus, rMinus);
    const double mean = m * (m + 1.) * 0.25;
    double se = m * (m + 1.) * (2. * m + 1.);
    se -= 0.5 * tieTerm;
    se = std::sqrt(se / 24);
    const double z = (t - mean) / se;
    return 2. * normalSf(std::fabs(z));
}

}  // namespace

std::optional<double> wilcoxonP(const std::vector<double>& x, const std::vector<double>& y) {
    const std::size_t n = std::min(x.size(), y.size());
    std::vector<double> d(n);
    for (std::size_t i = 0; i < n; ++i) d[i] = x[i] - y[i];
    return wilcoxonOfDifferences(std::move(d));
}

std::optional<double> wilcoxonP(const std::vector<double>& x, const std::vector<double>& y, double resolution) {
    const std::size_t n = std::min(x.size(), y.size());
    std::vector<double> d(n);
    for (std::size_t i = 0; i < n; ++i) d[i] = tied(x[i], y[i], resolution) ? 0.0 : x[i] - y[i];
    return wilcoxonOfDifferences(std::move(d));
}

double mcnemarP(long long b, long long c) {
    const long long n = b + c, k = std::min(b, c);
    if (n == 0 || 2 * k >= n) return 1.0;
    // P(X <= k) from the largest term down: k < n/2, so the terms fall going left.
    // log C(n, k) as a sum of logs: lgamma would do, but it writes a global (signgam) from any thread.
    double logTerm = -static_cast<double>(n) * M_LN2;
    for (long long j = 1; j <= k; ++j) logTerm += std::log(static_cast<double>(n - k + j) / static_cast<double>(j));
    double term = std::exp(logTerm);
    double sum = 0;
    for (long long j = k; j >= 0 && term > 0; --j) {
        sum += term;
        if (term < sum * 1e-18) break;
        term *= static_cast<double>(j) / static_cast<double>(n - j + 1);
    }
    return std::min(1.0, 2 * sum);
}

double quantile(std::vector<double>& values, double q) {
    const std::size_t n = values.size();
    // The smallest value whose share at or below it reaches q.
    const double position = std::ceil(q * static_cast<double>(n));
    std::size_t at = position < 1 ? 0 : static_cast<std::size_t>(position) - 1;
    at = std::min(at, n - 1);
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at), values.end());
    return values[at];
}

namespace {

std::uint64_t mix(std::uint64_t z) {
    // SplitMix64's finaliser.
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Resample r's own stream: a SplitMix64 sequence started from (seed, r), so
// that any resample is drawn alone, on any thread, the same.
class ResampleStream {
public:
    static constexpr std::uint64_t step = 0x9E3779B97F4A7C15ull;
    ResampleStream(std::uint64_t seed, std::uint64_t r) : state_(mix(seed ^ mix(r + step))) {}
    // The stream from a state another copy of it reached.
    static ResampleStream at(std::uint64_t state) { return ResampleStream(state); }
    std::uint64_t state() const { return state_; }
    std::uint64_t next() { return mix(state_ += step); }
    // Uniform in [0, n), without bias (Lemire's multiply and reject).
    std::uint64_t below(std::uint64_t n) { return accept(static_cast<unsigned __int128>(next()) * n, n); }
    // The draw of the product of the last number and n, drawing on while it
    // falls in the biased part. The rejection bound takes a division, so it is
    // made only where a draw can fall below it (it is less than n): a billion
    // draws are a resampled study's.
    std::uint64_t accept(unsigned __int128 product, std::uint64_t n) {
        if (static_cast<std::uint64_t>(product) < n) {
            const std::uint64_t bound = (0 - n) % n;
            while (static_cast<std::uint64_t>(product) < bound) product = static_cast<unsigned __int128>(next()) * n;
        }
        return static_cast<std::uint64_t>(product >> 64);
    }

private:
    explicit ResampleStream(std::uint64_t state) : state_(state) {}
    std::uint64_t state_;
};

// Eight resamples at once: one instance's eight counts stand side by side,
// read once for all of them. The byte counts are padded to whole rows of
// eight instances (64 bytes, one register).
constexpr std::size_t lanes = 8, rowBytes = lanes * lanes;

BootstrapCounting countingForTests;

// Each lane's total over rows of byte counts (lane = byte's place mod 8),
// the counts set back to start on the way, so that the next block needs no
// pass of its own to clear them. Partial sums in 16 bits, which 256 rows of
// bytes cannot overflow.
constexpr std::size_t settleStretch = 256;

void settleRows(std::uint8_t* counts, std::size_t rows, std::uint8_t start, std::uint32_t* totals) {
    for (std::size_t from = 0; from < rows; from += settleStretch) {
        const std::size_t to = std::min(rows, from + settleStretch);
        std::uint16_t part[rowBytes] = {};
        for (std::size_t row = from; row < to; ++row)
            for (std::size_t j = 0; j < rowBytes; ++j)
                part[j] = static_cast<std::uint16_t>(part[j] + counts[row * rowBytes + j]);
        // Apart from the sums, whose partial sums a byte's store could otherwise overwrite.
        std::memset(counts + from * rowBytes, start, (to - from) * rowBytes);
        for (std::size_t j = 0; j < rowBytes; ++j) totals[j % lanes] += part[j];
    }
}

#if QUORVEX_WIDE_DRAWS
// GCC 12 takes the intrinsics' undefined pass-through operand for an uninitialised read.
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#define QUORVEX_AVX512 __attribute__((target("avx512f,avx512dq,avx512bw")))

// Where the processor has AVX-512 (its 64-bit multiply, its byte and word
// additions), the eight lanes' streams are drawn in one register and their
// counts added up in others: the same numbers, several times as fast.
bool wideDraws() {
    static const bool supported =
        __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512bw");
    return supported;
}

// settleRows, a row in one register: its even bytes and its odd ones each
// added as 16-bit words.
QUORVEX_AVX512 void settleRowsWide(std::uint8_t* counts, std::size_t rows, std::uint8_t start, std::uint32_t* totals) {
    const __m512i fill = _mm512_set1_epi8(static_cast<char>(start));
    const __m512i lowBytes = _mm512_set1_epi16(0xff);
    for (std::size_t from = 0; from < rows; from += settleStretch) {
        const std::size_t to = std::min(rows, from + settleStretch);
        __m512i even = _mm512_setzero_si512(), odd = _mm512_setzero_si512();
        for (std::size_t row = from; row < to; ++row) {
            const __m512i bytes = _mm512_loadu_si512(counts + row * rowBytes);
            _mm512_storeu_si512(counts + row * rowBytes, fill);
            even = _mm512_add_epi16(even, _mm512_and_si512(bytes, lowBytes));
            odd = _mm512_add_epi16(odd, _mm512_srli_epi16(bytes, 8));
        }
        alignas(64) std::uint16_t words[2][rowBytes / 2];
        _mm512_store_si512(words[0], even);
        _mm512_store_si512(words[1], odd);
        // Word w holds byte 2w (even) or 2w + 1 (odd) of each row.
        for (std::size_t w = 0; w < rowBytes / 2; ++w) {
            totals[2 * w % lanes] += words[0][w];
            totals[(2 * w + 1) % lanes] += words[1][w];
        }
    }
}

// Bits 32 .. 95 of mix(state) * n in each lane (n < 2^32), as
// ResampleStream::below multiplies: the drawn instance in the high half; the
// low half 0 wherever the draw may fall in the biased part (the product's low
// 64 bits below n), and elsewhere with odds of one in 2^32.
QUORVEX_AVX512 inline __m512i drawnProduct(__m512i state, __m512i size) {
    const __m512i first = _mm512_set1_epi64(static_cast<long long>(0xBF58476D1CE4E5B9ull));
    const __m512i second = _mm512_set1_epi64(static_cast<long long>(0x94D049BB133111EBull));
    __m512i z = _mm512_mullo_epi64(_mm512_xor_si512(state, _mm512_srli_epi64(state, 30)), first);
    z = _mm512_mullo_epi64(_mm512_xor_si512(z, _mm512_srli_epi64(z, 27)), second);
    z = _mm512_xor_si512(z, _mm512_srli_epi64(z, 31));
    // From z's two 32-bit halves: the high half's product, and the carry of the low half's.
    return _mm512_add_epi64(_mm512_mul_epu32(_mm512_srli_epi64(z, 32), size),
                            _mm512_srli_epi64(_mm512_mul_epu32(z, size), 32));
}

// Eight streams' next n draws below n (n < 2^32), each counted at
// at[draw * 8 + lane] (a byte may overflow: settleRows tells).
QUORVEX_AVX512 void drawEight(ResampleStream* streams, std::uint8_t* at, std::uint64_t n) {
    alignas(64) std::uint64_t states[lanes];
    alignas(64) std::uint32_t drawn[4 * lanes];  // two draws' products, the instances in the high halves
    for (std::size_t lane = 0; lane < lanes; ++lane) states[lane] = streams[lane].state();
    __m512i state = _mm512_load_si512(states);
    const __m512i step = _mm512_set1_epi64(static_cast<long long>(ResampleStream::step));
    const __m512i size = _mm512_set1_epi64(static_cast<long long>(n));
    const __m512i lowHalf = _mm512_set1_epi64(0xffffffffll);
    std::uint64_t draw = 0;
    // Two draws a turn: their counting overlaps the next two's mixing.
    for (; draw + 2 <= n; draw += 2) {
        const __m512i once = _mm512_add_epi64(state, step), twice = _mm512_add_epi64(once, step);
        const __m512i a = drawnProduct(once, size), b = drawnProduct(twice, size);
        if (__builtin_expect((_mm512_testn_epi64_mask(a, lowHalf) | _mm512_testn_epi64_mask(b, lowHalf)) != 0, 0)) {
            // A draw that may be biased: the two draws lane by lane, each lane drawing on where it must.
            _mm512_store_si512(states, state);
            for (std::size_t lane = 0; lane < lanes; ++lane) {
                ResampleStream stream = ResampleStream::at(states[lane]);
                for (int pair = 0; pair < 2; ++pair) ++at[stream.below(n) * lanes + lane];
                states[lane] = stream.state();
            }
            state = _mm512_load_si512(states);
            continue;
        }
        state = twice;
        _mm512_store_si512(drawn, a);
        _mm512_store_si512(drawn + 2 * lanes, b);
        // Read back from memory rather than extracted: the loads are otherwise idle, and extracting
        // would take the vector units the mixing needs.
        asm("" : "+m"(drawn));
        for (std::size_t lane = 0; lane < lanes; ++lane) ++at[std::size_t{drawn[2 * lane + 1]} * lanes + lane];
        for (std::size_t lane = 0; lane < lanes; ++lane)
            ++at[std::size_t{drawn[2 * lanes + 2 * lane + 1]} * lanes + lane];
    }
    _mm512_store_si512(states, state);
    for (std::size_t lane = 0; lane < lanes; ++lane) {
        ResampleStream stream = ResampleStream::at(states[lane]);
        for (std::uint64_t last = draw; last < n; ++last) ++at[stream.below(n) * lanes + lane];
    }
}

// A column's sums over its instances, in their order, the eight lanes in one
// register: the same additions as the plain loop, each rounded where it is.
// Entry e of the column added to its sums.
QUORVEX_AVX512 inline __attribute__((always_inline)) void addUpEntry(const std::uint8_t* counts,
                                                                     const SparseValues& column, std::size_t e,
                                                                     __m512d& onAt, __m512d& total) {
    const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(counts + std::size_t{column.at[e]} * lanes));
    const __m512d w = _mm512_cvtepi64_pd(_mm512_cvtepu8_epi64(bytes));
    __m512d product = _mm512_mul_pd(_mm512_set1_pd(column.value[e] - column.base), w);
    // Kept apart from the addition, which a fused multiply-add would round once for both.
    asm("" : "+v"(product));
    onAt = _mm512_add_pd(onAt, w);
    total = _mm512_add_pd(total, product);
}

// The sums of columns c (and c + 1 where pair): a pair's additions are made
// side by side, so that neither waits on its last one alone.
QUORVEX_AVX512 void addUpEight(const std::uint8_t* counts, const SparseValues* c, bool pair, double (*drawn)[lanes],
                               double (*added)[lanes]) {
    __m512d onAt[2] = {_mm512_setzero_pd(), _mm512_setzero_pd()}, total[2] = {onAt[0], onAt[0]};
    const std::size_t first = c[0].at.size(), second = pair ? c[1].at.size() : 0, both = std::min(first, second);
    for (std::size_t e = 0; e < both; ++e) {
        addUpEntry(counts, c[0], e, onAt[0], total[0]);
        addUpEntry(counts, c[1], e, onAt[1], total[1]);
    }
    for (std::size_t e = both; e < first; ++e) addUpEntry(counts, c[0], e, onAt[0], total[0]);
    for (std::size_t e = both; e < second; ++e) addUpEntry(counts, c[1], e, onAt[1], total[1]);
    for (std::size_t one = 0; one < (pair ? 2u : 1u); ++one) {
        _mm512_storeu_pd(drawn[one], onAt[one]);
        _mm512_storeu_pd(added[one], total[one]);
    }
}
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif

// A run of consecutive resamples, their sums made on a worker.
struct BootstrapTask {
    const std::vector<SparseValues>* columns;
    std::size_t n, first, count;
    std::uint64_t seed;
    std::uint8_t start;              // what the byte counts hold before a block is drawn: 0, but in tests
    bool inRegisters;                // eight lanes to a register (AVX-512)
    std::vector<BootstrapSum> sums;  // count × columns

    // Each worker's counts, kept from task to task: freed at once, a large
    // block would go back to the system and be faulted in anew.
    struct Counts {
        std::vector<std::uint8_t> small;  // holds start everywhere between blocks
        std::vector<std::uint32_t> wide;
    };

    void run(Counts& counts) {
        const std::size_t k = columns->size();
        sums.assign(count * k, BootstrapSum{});
        std::vector<std::uint8_t>& small = counts.small;
        const std::size_t rows = (n + lanes - 1) / lanes;
        if (small.size() != rows * rowBytes) small.assign(rows * rowBytes, start);
        for (std::size_t block = 0; block < count; block += lanes) {
            const std::size_t width = std::min(lanes, count - block);
            if (inRegisters)
                countInRegisters(small.data(), block, width);
            else {
                draw(small.data(), block, width);
                addUp(small.data(), block, width);
            }
            // A byte holds an instance's draws but for odds too small to meet. One that
            // passed 255 all the same leaves its lane's total short, and the block is
            // drawn again into wider counts, its sums made anew.
            if (!settle(small.data(), rows, width)) {
                counts.wide.assign(n * lanes, 0);
                draw(counts.wide.data(), block, width);
                addUp(counts.wide.data(), block, width);
            }
        }
    }

private:
    // Each lane's draws counted per instance.
    template <typename Count>
    void draw(Count* at, std::size_t block, std::size_t width) const {
        for (std::size_t lane = 0; lane < width; ++lane) {
            ResampleStream stream(seed, first + block + lane);
            for (std::size_t draw = 0; draw < n; ++draw) ++at[stream.below(n) * lanes + lane];
        }
    }

    // draw and addUp, eight lanes to a register.
    void countInRegisters([[maybe_unused]] std::uint8_t* at, [[maybe_unused]] std::size_t block,
                          [[maybe_unused]] std::size_t width) {
#if QUORVEX_WIDE_DRAWS
        if (width == lanes) {
            ResampleStream streams[lanes] = {{seed, first + block},     {seed, first + block + 1},
                                             {seed, first + block + 2}, {seed, first + block + 3},
                                             {seed, first + block + 4}, {seed, first + block + 5},
                                             {seed, first + block + 6}, {seed, first + block + 7}};
            drawEight(streams, at, n);
        } else {
            draw(at, block, width);
        }
        const std::size_t k = columns->size();
        for (std::size_t c = 0; c < k; c += 2) {
            double drawn[2][lanes], added[2][lanes];
            const bool pair = c + 1 < k;
            addUpEight(at, columns->data() + c, pair, drawn, added);
            store(drawn[0], added[0], block, width, c);
            if (pair) store(drawn[1], added[1], block, width, c + 1);
        }
#endif
    }

    // Whether every lane's byte counts add up to its draws (none overflowed);
    // they are set back to start.
    bool settle(std::uint8_t* counts, std::size_t rows, std::size_t width) const {
        std::uint32_t totals[lanes] = {};
#if QUORVEX_WIDE_DRAWS
        if (inRegisters)
            settleRowsWide(counts, rows, start, totals);
        else
#endif
            settleRows(counts, rows, start, totals);
        const auto ground = static_cast<std::uint32_t>(std::size_t{start} * rows * lanes);
        for (std::size_t lane = 0; lane < lanes; ++lane)
            if (totals[lane] != ground + static_cast<std::uint32_t>(lane < width ? n : 0)) return false;
        return true;
    }

    // Each column's sums over its instances, in their order, lane by lane.
    template <typename Count>
    void addUp(const Count* counts, std::size_t block, std::size_t width) {
        const std::size_t k = columns->size();
        for (std::size_t c = 0; c < k; ++c) {
            const SparseValues& column = (*columns)[c];
            double drawn[lanes] = {}, added[lanes] = {};
            for (std::size_t e = 0; e < column.at.size(); ++e) {
                const Count* count = &counts[column.at[e] * lanes];
                const double value = column.value[e] - column.base;
                for (std::size_t lane = 0; lane < lanes; ++lane) {
                    const auto w = static_cast<double>(count[lane]);
                    drawn[lane] += w;
                    added[lane] += value * w;
                }
            }
            store(drawn, added, block, width, c);
        }
    }

    // Column c's sums in each lane's resample.
    void store(const double* drawn, const double* added, std::size_t block, std::size_t width, std::size_t c) {
        const std::size_t k = columns->size();
        const double base = (*columns)[c].base * static_cast<double>(n);
        for (std::size_t lane = 0; lane < width; ++lane) {
            BootstrapSum& sum = sums[(block + lane) * k + c];
            sum.drawn = drawn[lane];
            sum.total = base + added[lane];
        }
    }
};

// A run of consecutive resamples over many instances, where eight weights
// per instance would not fit beside the report: each draw adds its
// instance's values to every column's sums, in the order drawn.
struct DrawnTask {
    const std::vector<double>* values;       // column by column, n each
    const std::vector<unsigned char>* onAt;  // the same, 1 on the column's instances `at`
    std::size_t k, n, first, count;
    std::uint64_t seed;
    std::vector<BootstrapSum> sums;  // count × columns

    void run(NoContext&) {
        sums.assign(count * k, BootstrapSum{});
        for (std::size_t r = 0; r < count; ++r) {
            ResampleStream stream(seed, first + r);
            BootstrapSum* sum = &sums[r * k];
            for (std::size_t draw = 0; draw < n; ++draw) {
                const std::size_t i = stream.below(n);
                for (std::size_t c = 0; c < k; ++c) {
                    sum[c].drawn += (*onAt)[c * n + i];
                    sum[c].total += (*values)[c * n + i];
                }
            }
        }
    }
};

// Past this many instances the draws are added one by one (DrawnTask).
constexpr std::size_t drawnFrom = 1 << 17;

}  // namespace

std::vector<std::uint32_t> resampleCounts(std::size_t n, std::size_t r, std::uint64_t seed) {
    std::vector<std::uint32_t> counts(n, 0);
    ResampleStream stream(seed, r);
    for (std::size_t draw = 0; draw < n; ++draw) ++counts[stream.below(n)];
    return counts;
}

double resampleCost(const std::vector<SparseValues>& columns, std::size_t n) {
    if (n >= drawnFrom) return static_cast<double>(n) * static_cast<double>(std::max<std::size_t>(1, columns.size()));
    double cost = static_cast<double>(n);
    for (const SparseValues& column : columns) cost += static_cast<double>(column.at.size());
    return cost;
}

std::vector<BootstrapSum> bootstrapSums(const std::vector<SparseValues>& columns, std::size_t n, std::size_t resamples,
                                        std::uint64_t seed, unsigned threads) {
    const std::size_t k = columns.size();
    std::vector<BootstrapSum> sums(resamples * k);
    if (k == 0 || n == 0 || resamples == 0) return sums;
    // Tasks of some hundred thousand additions: worth a hand-over, and many enough to share.
    std::size_t cost = 1;
    for (const SparseValues& column : columns) cost += column.at.size();
    const std::size_t perTask = std::clamp<std::size_t>((std::size_t{1} << 18) / cost / 8 * 8, 8, 512);
    if (n >= drawnFrom) {
        std::vector<double> values(k * n);
        std::vector<unsigned char> onAt(k * n, 0);
        for (std::size_t c = 0; c < k; ++c) {
            std::fill(values.begin() + static_cast<std::ptrdiff_t>(c * n),
                      values.begin() + static_cast<std::ptrdiff_t>((c + 1) * n), columns[c].base);
            for (std::size_t e = 0; e < columns[c].at.size(); ++e) {
                values[c * n + columns[c].at[e]] = columns[c].value[e];
                onAt[c * n + columns[c].at[e]] = 1;
            }
        }
        OrderedPipeline<DrawnTask, NoContext> pipeline(threads, [&sums, k](DrawnTask& task) {
            std::copy(task.sums.begin(), task.sums.end(), sums.begin() + static_cast<std::ptrdiff_t>(task.first * k));
        });
        for (std::size_t first = 0; first < resamples; first += 4)
            pipeline.submit({&values, &onAt, k, n, first, std::min<std::size_t>(4, resamples - first), seed, {}});
        pipeline.finish();
        return sums;
    }
    const std::uint8_t start = countingForTests.overflow ? 255 : 0;
#if QUORVEX_WIDE_DRAWS
    const bool inRegisters = !countingForTests.plain && wideDraws();
#else
    const bool inRegisters = false;
#endif
    OrderedPipeline<BootstrapTask, BootstrapTask::Counts> pipeline(threads, [&sums, k](BootstrapTask& task) {
        std::copy(task.sums.begin(), task.sums.end(), sums.begin() + static_cast<std::ptrdiff_t>(task.first * k));
    });
    for (std::size_t first = 0; first < resamples; first += perTask)
        pipeline.submit({&columns, n, first, std::min(perTask, resamples - first), seed, start, inRegisters, {}});
    pipeline.finish();
    return sums;
}

void countBootstrapForTests(BootstrapCounting counting) { countingForTests = counting; }

// The instances' stream of the same resample, keyed apart by a constant of its own.
ReplicateStream::ReplicateStream(std::uint64_t seed, std::uint64_t r)
    : state_(mix(mix(seed ^ 0xD1B54A32D192ED03ull) ^ mix(r + 0x9E3779B97F4A7C15ull))) {}

std::uint64_t ReplicateStream::below(std::uint64_t n) {
    ResampleStream draw(state_, 0);
    state_ = mix(state_ + 0x9E3779B97F4A7C15ull);
    return draw.below(n);
}
