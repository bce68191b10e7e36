// quorvex-report: reads campaigns of SAT-solver logs and writes a report folder.
#include <iostream>

#include "app.hpp"
#include "folder.hpp"
#include "text.hpp"

int main(int argc, char** argv) {
    // Before any thread starts, so that every one inherits the blocked signals.
    stopOnSignals();
    Options options;
    std::string error;
    switch (parseOptions(argc, argv, options, error)) {
        case Parsed::Help:
            std::cout << helpText();
            return 0;
        case Parsed::Version:
            std::cout << "quorvex-report " << QUORVEX_VERSION << '\n';
            return 0;
        case Parsed::UsageError:
            std::cerr << "quorvex-report: " << terminalText(error) << "\nTry 'quorvex-report --help' for more information.\n";
            return 2;
        case Parsed::Run:
            break;
    }
    return runReport(options);
}
