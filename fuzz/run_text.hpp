// A run read from a log as one line of text, every field the readers fill,
// so that two readings compare by their text (NaN values equal themselves).
#pragma once

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <type_traits>

#include "formula.hpp"
#include "report.hpp"

namespace fuzz {

// std::optional, or a run's compact optional numbers.
template <class Optional>
std::string number(const Optional& value) {
    if (!value) return "-";
    if constexpr (std::is_integral_v<std::decay_t<decltype(*value)>>) return std::to_string(*value);
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", static_cast<double>(*value));
    return text;
}

inline std::string flag(bool value) { return value ? "1" : "0"; }

// The model's state and the values of its first variables.
inline std::string shownModel(const Model* model) {
    if (model == nullptr) return "none";
    std::string text = flag(model->seen()) + flag(model->ended()) + " " + std::to_string(model->largest()) + " [" +
                       model->problem + "] ";
    const long long shownVariables = std::min(model->largest(), 4096LL);
    for (long long variable = 1; variable <= shownVariables; ++variable) {
        const int value = model->value(variable);
        text += value > 0 ? '+' : value < 0 ? '-' : '.';
    }
    return text;
}

inline std::string shown(const Run& run) {
    const RunEnd& end = run.end;
    std::string text = run.solver;
    text += "|" + std::string(statusName(run.status)) + "|" + number(run.time) + "|" + number(run.wall) + "|" +
            number(run.memoryMb) + "|" + number(run.conflicts) + "|" + number(run.decisions) + "|" +
            number(run.propagations) + "|" + number(run.printedLimit) + "|" + run.reason;
    text += "|end " + (end.answer ? std::string(statusName(*end.answer)) : "-") + flag(end.twoAnswers) + " " +
            (end.wrapperLimit ? std::string(statusName(*end.wrapperLimit)) : "-") + " [" + end.wrapper + "] [" +
            end.wrapperFailure + "] " + number(end.signal) + " [" + end.memoryError + "] [" + end.crash + "] " +
            flag(end.notStarted) + " [" + end.solverError + "] " + flag(end.solverTimeout) + flag(end.solverMemout) +
            flag(end.limitStated) + flag(end.noOutput) + flag(end.empty) + " [" + end.readError + "]";
    text += "|model " + shownModel(run.model.get());
    return text;
}

// What must not depend on the size of the reads: all of the run, but of a
// run that broke off with a read error only the error, as libarchive drops
// the text of the read that failed, so how much came before depends on them.
inline std::string comparable(const Run& run) {
    if (!run.end.readError.empty()) return std::string(statusName(run.status)) + "|" + run.reason;
    return shown(run);
}

}  // namespace fuzz
