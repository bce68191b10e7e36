// quorvex-report's index.html: summary, plots, disagreements and the
// per-instance table in one page that needs nothing but itself.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "report.hpp"

// The self-contained index.html (SVGs inlined from dir); plotFailure, when
// the plots could not be drawn, says why on the page.
std::string renderPage(const Report& report, const std::vector<std::string>& svgFiles, const std::string& dir,
                       const std::string& plotFailure = "");

// The same, with the plots awaited only where the page comes to them:
// awaitPlots gives the SVG files drawn and, when not all were, why.
using AwaitPlots = std::function<void(std::vector<std::string>& svgFiles, std::string& plotFailure)>;
std::string renderPageAwaiting(const Report& report, const AwaitPlots& awaitPlots, const std::string& dir);
