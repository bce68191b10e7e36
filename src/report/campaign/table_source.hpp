// Results tables as campaign sources: the runs.csv of an earlier report, whose
// runs come back with the facts they carry, and a wide table of one column per solver.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "campaign.hpp"
#include "formula.hpp"
#include "report.hpp"

// What a file's header row tells: the kind of table, by the names of its
// columns in any order. For None, error says (naming the file) why it could
// not be read, else lacks what it lacks ("its header row has no hash or
// instance column").
struct TableHeader {
    TableKind kind = TableKind::None;
    std::string error;
    std::string lacks;
};
TableHeader tableHeader(const std::string& path);
inline TableKind tableKind(const std::string& path) { return tableHeader(path).kind; }

// The campaigns of one table source, in the order they first come in it: each
// campaign label of a runs.csv (only the source's own label's when it was
// given one), each solver column of a wide table. Warnings name a cell or a
// row left out. False, with error, when the file cannot be read or its
// header is not one of a table of its kind.
bool readTable(const CampaignSource& source, const TableSettings& settings, std::vector<Campaign>& campaigns,
               Report& report, std::vector<std::string>& warnings, std::string& error);

// The runs.csv sources read at once, their pieces on the same workers: the
// campaigns of each source, in the order of sources, as readTable gives them.
bool readRunsTables(const std::vector<const CampaignSource*>& sources, const TableSettings& settings,
                    std::vector<std::vector<Campaign>>& campaigns, std::vector<std::string>& warnings,
                    std::string& error);


// Where the pieces of a runs.csv's text from at end, each of about size
// bytes and never inside a record (a quoted line break is inside one): only
// quotes and line breaks are looked at. The last end is the text's.
std::vector<std::size_t> runsPieceEnds(std::string_view text, std::size_t at, std::size_t size);
