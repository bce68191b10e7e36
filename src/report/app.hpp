// quorvex-report's run: read the campaigns, join them, write the folder.
#pragma once

#include "options.hpp"

// The exit status: 0, or 1 when some log could not be read or the folder could not be written.
int runReport(const Options& options);
