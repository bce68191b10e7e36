// -cnf: the names of the CNF formula files in the directory; no file is opened.
#include <iostream>

#include "cli.hpp"
#include "modes.hpp"
#include "scan.hpp"

void cnfTable(RunContext& run, const std::string& outputName) {
    openTable(run, "cnf mode is set", "cnf_", outputName, cnfHeader);
    // The table is one of the entries walked, under its own name, where the
    // directory lists that name. A temporary beside an earlier table is no
    // entry of a rewritten table's directory and is passed over.
    const bool staged = run.output.stagedIn(run.directory);
    // Temporaries that killed runs left are no entries either.
    AbandonedTemporaries abandoned(tableHeaders());
    const bool sweeping = !run.swept;
    run.swept = true;
    // The test looks at the whole path, directory included; the removals at the name alone.
    walkDirectory(run, [&](const std::string& fullPath, const std::string& entryName) {
        if (staged && entryName == run.output.stagedName()) return;
        if (sweeping && abandoned.collect(run.directory, entryName)) return;
        if (fullPath.find(".cnf") == std::string::npos) return;
        if (verbose) std::cout << " found file " << entryName << '\n';
        std::string name = entryName;
        eatString(name, ".cnf");
        eatString(name, ".bz2");
        eatString(name, ".xz");
        run.rows.push_back(csvText(name));
    });
    abandoned.removeAll();
    closeTable(run, "");
}
