// quorvex-report's plots: gnuplot scripts, data files and the SVGs they draw
// (a cactus plot of all campaigns and a scatter plot per pair).
#pragma once

#include <string>
#include <vector>

#include "report.hpp"

// Writes cactus.svg and scatter-<A>-<B>.svg (plus each plot's .gp script and .dat data) into dir; false with a message in error when gnuplot fails or is missing.
bool writePlots(const Report& report, const std::string& dir, std::vector<std::string>& svgFiles, std::string& error);
