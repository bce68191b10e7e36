// quorvex-report's plots: writes gnuplot scripts and data, runs gnuplot.
#include "plots.hpp"

bool writePlots(const Report&, const std::string&, std::vector<std::string>& svgFiles, std::string& error) {
    svgFiles.clear();
    error = "plots are not implemented yet";
    return false;
}
