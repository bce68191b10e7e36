// quorvex-report's index.html: summary, plots, disagreements and the
// per-instance table in one page that needs nothing but itself.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "report.hpp"

// Past this many campaigns the page leaves out the pairs matrix and the
// pairs' counts (pairs.csv still holds them): they grow as the square of the
// campaigns, and 3,000 campaigns would make a page of over 100 MB.
inline constexpr std::size_t kPairsOnPage = 200;

// The self-contained index.html (SVGs inlined from dir); plotFailure, when
// the plots could not be drawn, says why on the page.
std::string renderPage(const Report& report, const std::vector<std::string>& svgFiles, const std::string& dir,
                       const std::string& plotFailure = "");

// The same, with the plots awaited only where the page comes to them:
// awaitPlots gives the SVG files drawn and, when not all were, why.
using AwaitPlots = std::function<void(std::vector<std::string>& svgFiles, std::string& plotFailure)>;
std::string renderPageAwaiting(const Report& report, const AwaitPlots& awaitPlots, const std::string& dir);

// The same page handed to write piece by piece, so that it is never held
// whole; false as soon as write is.
using PagePieces = std::function<bool(std::string_view piece)>;
bool writePage(const Report& report, const AwaitPlots& awaitPlots, const std::string& dir, const PagePieces& write);

// The page's data (its JSON), whole.
std::string renderPageData(const Report& report);
// The data's parts the ranking does not touch (the bulk: the runs), which may
// be made while the ranking is, and the page written around them.
struct PageData {
    std::string head;  // the campaigns and the summary's columns
    std::string runs;  // the instances and their runs
};
PageData renderRunsData(const Report& report);
bool writePage(const Report& report, const PageData& data, const AwaitPlots& awaitPlots, const std::string& dir,
               const PagePieces& write);
