// Names of the report's statuses, as runs.csv and the page write them.
#include "report.hpp"

const char* statusName(Status status) {
    switch (status) {
        case Status::Sat: return "SAT";
        case Status::Unsat: return "UNSAT";
        case Status::Unknown: return "UNKNOWN";
        case Status::Timeout: return "TIMEOUT";
        case Status::Memout: return "MEMOUT";
        case Status::Error: return "ERROR";
    }
    return "UNKNOWN";
}
