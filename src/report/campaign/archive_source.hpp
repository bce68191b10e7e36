// A campaign archive as a source of logs: read as one stream, its members'
// runs named once every path is known, and added to the campaign.
#pragma once

#include <iosfwd>
#include <string>

#include "campaign.hpp"

// One archive campaign, read on this thread as one stream: logs and side
// files may come in any order, so runs are joined and sorted at the end.
// False, with error, when the archive cannot be opened or holds no member.
bool readArchive(const CampaignSource& source, Campaign& campaign, Report& report, std::ostream& err,
                 std::string& error);
