// The registry of solver formats: each is defined in its own format_NAME.cpp as
// NAMEFormat; adding a solver is that file and its line here.
#include "formats.hpp"

// In the order their banners are tried. The MapleSAT family and
// glucose-syrup before glucose, glucose before minisat: their banners name
// MiniSAT or glucose, and each solver is named as itself. quorvex-style last:
// it takes any colour-coded value.
#define QUORVEX_REPORT_FORMATS(X) \
    X(maple_lcm)                  \
    X(maplelcmdistchronobt)       \
    X(glucose_syrup)              \
    X(glucose)                    \
    X(lingeling)                  \
    X(plingeling)                 \
    X(treengeling)                \
    X(gimsatul)                   \
    X(painless)                   \
    X(clasp)                      \
    X(sat4j)                      \
    X(cadical)                    \
    X(kissat)                     \
    X(picosat)                    \
    X(cryptominisat)              \
    X(minisat)                    \
    X(quorvex)

#define QUORVEX_REPORT_DECLARE(name) extern const FormatEntry name##Format;
#define QUORVEX_REPORT_LIST(name) &name##Format,

QUORVEX_REPORT_FORMATS(QUORVEX_REPORT_DECLARE)

namespace {
constexpr const FormatEntry* registry[] = {QUORVEX_REPORT_FORMATS(QUORVEX_REPORT_LIST)};
}  // namespace

std::span<const FormatEntry* const> formatRegistry() { return registry; }
