// A test's bound on the time a step may take: the figure for an optimised
// build, with room. Under AddressSanitizer everything runs several times
// slower, so the bound widens tenfold there; a runaway that takes minutes
// still fails in both builds.
#pragma once

#include <QtGlobal>

namespace testsupport {

constexpr qint64 TimeBound(qint64 milliseconds)
{
#if defined(__SANITIZE_ADDRESS__)
    return milliseconds * 10;
#else
    return milliseconds;
#endif
}

} // namespace testsupport
