// Campaigns laid out one folder per seed: their top folders are replicates'
// folders, not families.
#pragma once

#include "report.hpp"

// A campaign of logs whose top folders (two or more, every log in one) each
// hold the same instance names (each shares more than half of its own and
// of the first folder's with the first: a few lost runs aside) is laid out one folder per seed (seed1/X,
// seed2/X, seed1/family/X): the top folders are its replicates' folders, not
// families, and a run's family is the folder under its seed's, if any. Marks
// such campaigns (Campaign::seedFolders) and moves their runs' families down.
// With --replicates, before the tally, which makes the families.
void findSeedFolders(Report& report);
