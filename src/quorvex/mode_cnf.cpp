// -cnf: the names of the CNF formula files in the directory; no file is opened.
#include <iostream>

#include "cli.hpp"
#include "modes.hpp"
#include "scan.hpp"

void cnfTable(RunContext& run, const std::string& outputName) {
    openTable(run, "cnf mode is set", "cnf_", outputName, "CNF");
    // The test looks at the whole path, directory included; the removals at the name alone.
    walkDirectory(run, [&run](const std::string& fullPath, const std::string& entryName) {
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
