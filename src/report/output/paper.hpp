// The tables for a paper: the ranking and the families as LaTeX (booktabs)
// and as GitHub-flavoured Markdown, small enough to paste.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "report.hpp"

// More campaigns than this turn the families table round (campaigns as rows),
// and at most this many families stand side by side in one of its tables.
inline constexpr std::size_t kPaperColumnsAcross = 6;
// A LaTeX table of more body rows than this would outgrow a page (or a float
// on one): it is written as a longtable, which breaks across pages, its
// heading repeated on each.
inline constexpr std::size_t kPaperRowsOnPage = 30;

// A label as LaTeX text: its specials escaped, characters LaTeX's default
// fonts lack as "?", control characters as spaces.
std::string latexText(std::string_view text);
// A label as a Markdown table cell's text: "|" and the emphasis, link, code,
// math and HTML characters escaped, control characters as spaces.
std::string markdownText(std::string_view text);

// A row per campaign in rank order, then the VBS apart (see docs/report.md).
std::string summaryTex(const Report& report);
std::string summaryMarkdown(const Report& report);
// Solved and mean PAR-2 per family and campaign with the winner of each
// family; families as rows up to kPaperColumnsAcross campaigns, campaigns as
// rows beyond.
std::string familiesTex(const Report& report);
std::string familiesMarkdown(const Report& report);
