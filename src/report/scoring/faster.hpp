// When two times are a tie and when one is faster than another: the one rule
// every comparison of times takes (the Wilcoxon test, pairs.csv, the
// baseline's slower and faster, the Fastest column and the VBS contribution).
#pragma once

// --resolution's default, in seconds: most solvers print their time to 0.01 s,
// and a wrapper samples the process's time some milliseconds off the solver's
// own; the same run timed two ways differs by a few hundredths.
inline constexpr double kDefaultResolution = 0.05;
// A share of the larger time that is a tie too: a long run's time varies by more than a clock's tick.
inline constexpr double kTieShare = 0.01;

// Faster means markedly: by more than 0.1 s and by more than 10 % of the slower time.
inline constexpr double kFasterSeconds = 0.1;
inline constexpr double kFasterShare = 0.10;

// Whether two times (or scores) differ by at most the resolution or 1 % of the
// larger, whichever is larger: what the logs' clocks cannot tell apart. The
// bound is widened by a trillionth of itself, so that times written in decimals
// compare as written (0.55 - 0.5 is 0.05 and a hair in binary). A NaN on
// either side ties with nothing.
constexpr bool tied(double a, double b, double resolution) {
    const double gap = a > b ? a - b : b - a;
    const double larger = a > b ? a : b;
    const double share = kTieShare * larger;
    return gap <= (share > resolution ? share : resolution) * (1 + 1e-12);
}

// Whether time is faster than other: markedly, and by more than a tie (a NaN
// on either side is not).
constexpr bool faster(double time, double other, double resolution) {
    const double gain = other - time;
    return gain > kFasterSeconds && gain > kFasterShare * other && !tied(time, other, resolution);
}
