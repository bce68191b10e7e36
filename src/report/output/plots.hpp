// quorvex-report's plots: gnuplot scripts, data files and the SVGs they draw
// (a cactus plot of all campaigns and scatter plots of pairs of them).
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "report.hpp"

// The scatter plots drawn, as pairs of campaign indices (the number of
// campaigns standing for VBS): every pair when there are at most 4 campaigns,
// then those asked (--scatter) that are not among them in either order.
std::vector<std::pair<std::size_t, std::size_t>> scatterPairs(
    std::size_t campaigns, const std::vector<std::pair<std::size_t, std::size_t>>& asked);

// Writes cactus.svg and scatter-<A>-<B>.svg for each of scatterPairs (plus each plot's .gp script and .dat data)
// into dir; false with a message in error when gnuplot fails or is missing.
bool writePlots(const Report& report, const std::string& dir, std::vector<std::string>& svgFiles, std::string& error,
                const std::vector<std::pair<std::size_t, std::size_t>>& scatters = {});
