// Command line: the option table, argument checks and the help text.
#pragma once

#include <string>
#include <vector>

// Progress messages on standard output; settled by the flag pass before any table job.
extern bool verbose;

void readOptionsTo(std::vector<std::string>& table);
bool validOption(const char* argument, const std::vector<std::string>& table);
void printHelp(const std::vector<std::string>& table);
bool exists(const char* path);

// Returns only when the run is to go on; help, "nothing to be done" and every
// command-line error end the process here.
void parseArguments(const int& argc, char** argv, const std::vector<std::string>& table,
                    std::vector<std::string>& commands);

// Ends the process when there is no argument besides the program name.
void checkArgumentCount(int argc);
