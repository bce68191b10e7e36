// -cnf: the names of the CNF formula files in the directory; no file is opened.
#include <iostream>

#include "cli.hpp"
#include "modes.hpp"
#include "scan.hpp"

void cnfTable(RunContext& run, const std::string& outputName) {
    openTable(run, "cnf mode is set", "cnf_", outputName, "CNF");
    // The table is one of the entries walked, under its own name, where the
    // directory lists that name. A temporary beside an earlier table is no
    // entry of a rewritten table's directory and is passed over.
    const bool staged = run.output.stagedIn(run.directory);
    // The test looks at the whole path, directory included; the removals at the name alone.
    walkDirectory(run, [&run, staged](const std::string& fullPath, const std::string& entryName) {
        if (staged && entryName == run.output.stagedName()) return;
        if (fullPath.find(".cnf") == std::string::npos) return;
        if (verbose) std::cout << " found file " << entryName << '\n';
        std::string name = entryName;
        eatString(name, ".cnf");
        eatString(name, ".bz2");
        eatString(name, ".xz");
        run.rows.push_back(csvText(name));
    });
    closeTable(run, "");
}
