// The solver output quorvex's -s and -stats read: colour-coded values
// ("c Solver time: \e[38;5;106m0.052\e[0m s"), with or without "c ".
#include "formats.hpp"
#include "linescan.hpp"

namespace {

// The recogniser, the banner keyword and the value reader share this one code, so a line filter
// built from banners keeps exactly the lines recogniseQuorvex can take.
constexpr std::string_view colour = linescan::valueColour;

// The number after the label's colon, behind the colour code when there is one.
std::optional<std::string_view> colouredValue(std::string_view body, std::string_view label) {
    auto rest = scan::after(body, label);
    // The colon must follow the label at once, so a longer label that merely begins alike, such as
    // "Conflicts per second:", gives none.
    if (!rest || rest->empty() || rest->front() != ':') return std::nullopt;
    std::string_view value = scan::trimBlanks(rest->substr(1));
    // A number parser would stop at the escape byte, so the code goes first. The reset code behind
    // the number may stay: "\e[38;5;106m0.052\e[0m s" becomes "0.052\e[0m s", which leadingNumber
    // reads as 0.052.
    if (value.starts_with(colour)) value.remove_prefix(colour.size());
    return value;
}

bool recogniseQuorvex(std::string_view line, Reading&) { return line.find(colour) != std::string_view::npos; }

void parseQuorvex(std::string_view line, Reading& reading) {
    using namespace scan;
    std::string_view body = line;
    // Only a line longer than "c " loses it, so the body is never empty here and front() below is
    // valid as long as the line itself is not empty.
    if (body.size() > 2 && body[0] == 'c' && body[1] == ' ') body.remove_prefix(2);
    std::optional<std::string_view> value;
    switch (body.front()) {
        case 'S':
            // Three kinds of line share this letter; the bare answer word is compared whole, so a
            // sentence that starts with SATISFIABLE is no answer.
            if ((value = colouredValue(body, "Solver time")))
                reading.time = leadingNumber(*value);
            else if ((value = colouredValue(body, "Search decisions")))
                reading.decisions = count(*value);
            else if (trimBlanks(body) == "SATISFIABLE")
                answer(reading, Status::Sat);
            break;
        case 'C':
            if ((value = colouredValue(body, "Conflicts"))) reading.conflicts = count(*value);
            break;
        case 'P':
            if ((value = colouredValue(body, "Propagations"))) reading.propagations = count(*value);
            break;
        case 'U':
            if (trimBlanks(body) == "UNSATISFIABLE") answer(reading, Status::Unsat);
            break;
        default:
            break;
    }
}

constexpr std::string_view banners[] = {colour};
// "SATISFIABLE" stands inside "UNSATISFIABLE" too, so one keyword covers both answers parseQuorvex
// takes.
constexpr std::string_view keywords[] = {
    "Solver time", "Search decisions", "Conflicts", "Propagations", "SATISFIABLE",
};

// Named by its banner, the log's first line of the solver's.
std::string solverName(const Reading& reading) { return quorvexSolverName(reading.quorvex.banner); }

}  // namespace

std::string quorvexSolverName(std::string_view banner) {
    using namespace scan;
    if (banner.size() > 2 && banner[0] == 'c' && banner[1] == ' ') banner.remove_prefix(2);
    std::string_view name = firstWord(banner);
    // An escape byte in the first word means the line opens with coloured output rather than a
    // plain name, so no name is given.
    if (name.empty() || name.find('\x1b') != std::string_view::npos) return "";
    // Cut while the name still has its colons, since its size gives the offset: "krelvo: 2.1"
    // leaves "2.1". Only blanks can precede the first word, so find stops at the word itself.
    std::string_view rest = trimBlanks(banner.substr(banner.find(name) + name.size()));
    while (!name.empty() && name.back() == ':') name.remove_suffix(1);
    std::string_view version = firstWord(rest);
    // "zendrel version 2.1" steps over the word and takes "2.1"; rest is already trimmed, so the
    // word's size is the right offset.
    if (version == "version" || version == "Version") version = firstWord(rest.substr(version.size()));
    std::string solver(name);
    // Only a word that starts with a digit counts as a version: "krelvo SAT solver" stays
    // "krelvo", "zendrel 2.1" keeps both words.
    if (!version.empty() && version.front() >= '0' && version.front() <= '9') {
        solver += ' ';
        solver += version;
    }
    return solver;
}

// Any banner: tried last, and takes any line with a colour-coded value.
extern const FormatEntry quorvexFormat{
    .name = "",
    .opening = "",
    .recognise = recogniseQuorvex,
    .banners = banners,
    .parse = parseQuorvex,
    .keywords = keywords,
    .endsWithAnswer = false,
    .solverName = solverName,
};
