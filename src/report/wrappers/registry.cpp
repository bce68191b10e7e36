// The registry of wrappers: each is defined in its own wrappers/NAME.cpp as
// NAMEWrapper; adding a wrapper is that file and its line here.
#include "wrappers.hpp"

// In the order their lines are tried and they end a run. runlim first: it may
// run runsolver, whose measures then stand over its own. The timing runners
// last: they only fill what no wrapper and no solver states.
#define QUORVEX_REPORT_WRAPPERS(X) \
    X(runlim)                      \
    X(runsolver)                   \
    X(runexec)                     \
    X(gnuTime)                     \
    X(bashTime)

#define QUORVEX_REPORT_DECLARE(name) extern const WrapperEntry name##Wrapper;
#define QUORVEX_REPORT_LIST(name) &name##Wrapper,

QUORVEX_REPORT_WRAPPERS(QUORVEX_REPORT_DECLARE)

namespace {
constexpr const WrapperEntry* registry[] = {QUORVEX_REPORT_WRAPPERS(QUORVEX_REPORT_LIST)};
}  // namespace

std::span<const WrapperEntry* const> wrapperRegistry() { return registry; }
