// When one solved time counts as faster than another: by more than 0.1 s and
// by more than 10 % of the slower time, so that timing noise counts as
// neither. pairs.csv and regressions.csv count by this one rule; the page
// shows their counts.
#pragma once

inline constexpr double kFasterSeconds = 0.1;
inline constexpr double kFasterShare = 0.10;

// Whether time is faster than other (a NaN on either side is not).
constexpr bool faster(double time, double other) {
    const double gain = other - time;
    return gain > kFasterSeconds && gain > kFasterShare * other;
}
