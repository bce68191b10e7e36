#include "cli.hpp"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <iostream>

#include "mode_table.hpp"

bool verbose = false;

namespace {

[[noreturn]] void failWithHelpHint(const std::string& message) {
    std::cerr << message << '\n' << "use -h for help" << '\n';
    std::exit(1);
}

bool startsWithDash(const char* argument) { return argument[0] == '-'; }

// Flags never take a value; the lone "-" has no second character and may.
bool takesValue(const char* argument) {
    char second = argument[1];
    return second != 'h' && second != 'v' && second != 'q';
}

}  // namespace

void readOptionsTo(std::vector<std::string>& table) {
    for (const Mode& mode : modes()) table.push_back(mode.helpLine);
}

// A hyphen argument is valid when it is a piece of some table line, which
// admits the leading pieces of the option names as well.
bool validOption(const char* argument, const std::vector<std::string>& table) {
    if (!startsWithDash(argument)) return true;
    for (const std::string& line : table)
        if (std::strstr(line.c_str(), argument) != nullptr) return true;
    return false;
}

void printHelp(const std::vector<std::string>& table) {
    std::cout << "quorvex: data collector for SAT applications\n"
              << '\n'
              << "Usage: quorvex <directory> [options]\n"
              << '\n';
    for (const std::string& line : table) {
        std::cout << ' ' << line << '\n';
        for (const Mode& mode : modes())
            if (line == mode.helpLine && mode.supported) std::cout << mode.supported << '\n';
    }
    std::cout.flush();
}

bool exists(const char* path) {
    struct stat info;
    if (stat(path, &info) != 0) return false;
    return S_ISDIR(info.st_mode);
}

void checkArgumentCount(int argc) {
    if (argc < 2) failWithHelpHint("directory path not specified");
}

void parseArguments(const int& argc, char** argv, const std::vector<std::string>& table,
                    std::vector<std::string>& commands) {
    if (argc == 2 && argv[1][0] == '-' && argv[1][1] == 'h') {
        printHelp(table);
        std::exit(0);
    }
    if (!exists(argv[1])) failWithHelpHint(std::string("cannot find directory: ") + argv[1]);

    // One position at a time: a value is visited again at its own position and adds nothing.
    for (int i = 2; i < argc; ++i) {
        const char* argument = argv[i];
        if (!validOption(argument, table)) failWithHelpHint(std::string("unknown option: ") + argument);
        if (!startsWithDash(argument)) continue;
        std::string entry = argument;
        if (takesValue(argument) && i + 1 < argc && !startsWithDash(argv[i + 1])) {
            entry += ' ';
            entry += argv[i + 1];
        }
        commands.push_back(entry);
    }

    if (commands.empty()) {
        std::cerr << "nothing to be done" << '\n';
        std::exit(0);
    }

    for (const std::string& entry : commands) {
        if (entry == "-h") {
            printHelp(table);
            std::exit(0);
        }
        if (entry == "-v") verbose = true;
        if (entry == "-q") verbose = false;
    }
}
