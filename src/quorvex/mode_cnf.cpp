// -cnf: the names of the CNF formula files in the directory; no file is opened.
#include <iostream>

#include "cli.hpp"
#include "modes.hpp"
#include "scan.hpp"

void cnfTable(RunContext& run, const std::string& outputName) {
    openTable(run, "cnf mode is set", "cnf_", outputName, "CNF");
    // The table is one of the entries walked. Where it is written under a
    // temporary name beside the earlier one, the temporary stands for the table
    // and the earlier table, which it replaces, is not there: the rows are those
    // of a table rewritten in place.
    const bool staged = run.output.stagedIn(run.directory);
    // The test looks at the whole path, directory included; the removals at the name alone.
    walkDirectory(run, [&run, staged](const std::string& walkedPath, const std::string& walkedName) {
        std::string fullPath = walkedPath, entryName = walkedName;
        if (staged && walkedName == run.output.realName()) return;
        if (staged && walkedName == run.output.stagedName()) {
            entryName = run.output.realName();
            fullPath = walkedPath.substr(0, walkedPath.size() - walkedName.size()) + entryName;
        }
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
