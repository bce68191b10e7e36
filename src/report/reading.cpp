// One log's lines: runlim's, the answer and error lines every solver shares,
// recognising the solver by its banner, then its own format's lines.
#include <algorithm>

#include "formats.hpp"

namespace {

struct FormatEntry {
    Format format;
    const char* name;
    bool (*recognise)(std::string_view, Reading&);
    void (*parse)(std::string_view, Reading&);
};

// glucose first: its banner names MiniSAT. quorvex-style last: any colour-coded value.
constexpr FormatEntry formats[] = {
    {Format::Glucose, "glucose", recogniseGlucose, parseGlucose},
    {Format::Cadical, "cadical", recogniseCadical, parseCadical},
    {Format::Kissat, "kissat", recogniseKissat, parseKissat},
    {Format::Picosat, "picosat", recognisePicosat, parsePicosat},
    {Format::Cryptominisat, "cryptominisat", recogniseCryptominisat, parseCryptominisat},
    {Format::Minisat, "minisat", recogniseMinisat, parseMinisat},
    {Format::Quorvex, "", recogniseQuorvex, parseQuorvex},
};

const FormatEntry* entryOf(Format format) {
    for (const FormatEntry& entry : formats)
        if (entry.format == format) return &entry;
    return nullptr;
}

bool digit(char c) { return c >= '0' && c <= '9'; }

// "FILE:LINE: message", the GNU form of a diagnostic (picosat's parse errors).
bool fileLineMessage(std::string_view line) {
    const std::size_t colon = line.find(':');
    if (colon == 0 || colon == std::string_view::npos) return false;
    if (line.substr(0, colon).find_first_of(" \t") != std::string_view::npos) return false;
    std::size_t i = colon + 1;
    const std::size_t digits = i;
    while (i < line.size() && digit(line[i])) ++i;
    return i > digits && i + 1 < line.size() && line[i] == ':' && line[i + 1] == ' ';
}

// A solver's own error message: minisat, glucose and cryptominisat print
// "PARSE ERROR!", cadical and kissat "<name>: error: ...", picosat "FILE:LINE: ...".
bool errorMessage(std::string_view line) {
    if (line.starts_with("PARSE ERROR") || line.starts_with("ERROR!")) return true;
    const std::size_t colon = line.find(": error:");
    if (colon != std::string_view::npos && line.substr(0, colon).find(' ') == std::string_view::npos) return true;
    return fileLineMessage(line);
}

void answerLine(std::string_view word, Reading& reading) {
    word = scan::trimBlanks(word);
    if (word == "SATISFIABLE")
        reading.answer = Status::Sat;
    else if (word == "UNSATISFIABLE")
        reading.answer = Status::Unsat;
    else if (word == "UNKNOWN" || word == "INDETERMINATE")
        reading.answer = Status::Unknown;
}

void recognise(std::string_view line, Reading& reading) {
    for (const FormatEntry& entry : formats)
        if (entry.recognise(line, reading)) {
            reading.format = entry.format;
            reading.parse = entry.parse;
            return;
        }
}

}  // namespace

void readLine(std::string_view line, Reading& reading) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) return;
    const char first = line.front();
    if (first == 'v' && (line.size() == 1 || line[1] == ' ')) return;  // the model: most of a SAT log
    if (first == '[' && line.starts_with("[runlim] ")) {
        parseRunlim(line.substr(9), reading.runlim);
        return;
    }
    if (!reading.firstLineSeen) {
        reading.firstLineSeen = true;
        reading.quorvex.banner = std::string(line.substr(0, 200));
    }
    if (first == 's' && line.size() > 1 && line[1] == ' ') {
        answerLine(line.substr(2), reading);
        return;
    }
    // Comments ("c ...") and minisat's table rows hold no error message; "cadical: error:" does.
    const bool comment = first == 'c' && (line.size() == 1 || line[1] == ' ');
    if (!comment && first != '|') {
        if (errorMessage(line))
            reading.error = true;
        else if (line.starts_with("TIMEOUT"))
            reading.timeLimit = true;
        else if (line.starts_with("MEMOUT"))
            reading.memoryLimit = true;
    }
    if (!reading.parse) {
        recognise(line, reading);
        if (!reading.parse) return;
    }
    reading.parse(line, reading);
}

void finishReading(const Reading& reading, Run& run) {
    const RunlimState& runlim = reading.runlim;
    if (reading.format == Format::Quorvex)
        run.solver = quorvexSolverName(reading.quorvex.banner);
    else if (reading.format != Format::Unknown) {
        run.solver = entryOf(reading.format)->name;
        if (!reading.version.empty()) run.solver += " " + reading.version;
    } else if (!runlim.program.empty()) {
        // No banner (the solver's output was lost): the program runlim ran.
        const std::size_t slash = runlim.program.rfind('/');
        run.solver = slash == std::string::npos ? runlim.program : runlim.program.substr(slash + 1);
    }

    if (runlim.status)
        run.status = *runlim.status;
    else if (reading.timeLimit)
        run.status = Status::Timeout;
    else if (reading.memoryLimit)
        run.status = Status::Memout;
    else if (reading.answer && solved(*reading.answer))
        run.status = *reading.answer;
    else if (reading.error)
        run.status = Status::Error;
    else
        run.status = Status::Unknown;

    // runlim samples CPU time and memory; without a sample its "0.00 seconds"
    // and "0.0 MB" measured nothing, and the solver's own lines are better.
    const bool runlimSampled = !(runlim.samples && *runlim.samples == 0);
    run.time = runlim.time && runlimSampled ? runlim.time : reading.time;
    run.wall = runlim.real ? runlim.real : reading.wall;
    run.memoryMb = runlim.space && runlimSampled ? runlim.space : reading.memoryMb;
    run.conflicts = reading.conflicts;
    run.decisions = reading.decisions;
    run.propagations = reading.propagations;
    run.printedLimit = reading.printedLimit;
    if (runlim.limit && (!run.printedLimit || *runlim.limit > *run.printedLimit)) run.printedLimit = runlim.limit;
}
