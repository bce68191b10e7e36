// quorvex-report's run: read the campaigns, join them, write the folder.
#pragma once

#include "options.hpp"

// The exit status: 0; 1 when some log could not be read or the folder could not
// be written; 2 when the output is a folder that may not be replaced.
int runReport(const Options& options);
