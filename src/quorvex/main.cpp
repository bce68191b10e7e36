// quorvex: condenses a directory of SAT solver, simplifier and model-checker
// logs into one CSV table per requested mode.
#include <new>
#include <string>
#include <vector>

#include "cli.hpp"
#include "mode_table.hpp"
#include "modes.hpp"
#include "scan.hpp"

int main(int argc, char** argv) {
    checkArgumentCount(argc);
    RunContext run;
    // Memory running out anywhere ends the run with a message and status 1,
    // not an abort, and leaves the earlier table of the job in progress whole.
    try {
        std::vector<std::string> options;
        readOptionsTo(options);
        std::vector<std::string> commands;
        parseArguments(argc, argv, options, commands);

        run.directory = argv[1];
        for (std::string entry : commands) {
            run.rows.clear();
            const std::string option = getCharsUntil(entry, ' ');
            eatSpaces(entry);
            const std::string& outputName = entry;
            if (const Mode* mode = modeNamed(option); mode && mode->run) mode->run(run, outputName);
        }
    } catch (const std::bad_alloc&) {
        stopAtOutOfMemory(run);
    }
    return 0;
}
