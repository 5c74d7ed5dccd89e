// Programming errors: a call made out of order or against its contract, which no input can
// cause and no caller can recover from. One Error line under the caller's tag (said whatever the
// log level), then the handler, which aborts in every build type; tests may install one that
// throws, to check that a wrong order is caught. Bad data at the edges is never one of these.
// Main thread only.
#pragma once

#include <functional>
#include <string>

namespace orb {

// Called with the tag and the line of a programming error; it must not return (a test's
// handler throws). Empty: abort, the default.
using ProgrammingErrorHandler =
    std::function<void(const std::string& tag, const std::string& line)>;
// Replaces the handler; returns the previous one.
ProgrammingErrorHandler setProgrammingErrorHandler(ProgrammingErrorHandler handler);
// Logs "programming error: ..." under `tag`, then runs the handler; never returns (a handler
// that does is followed by abort).
[[noreturn]] void programmingError(const char* tag, const char* fmt, ...)
    __attribute__((format(printf, 2, 3)));

} // namespace orb

// ORB_ASSERT(cond, what): a contract checked wherever asserts are kept (a debug build and the
// sanitizer build CI runs); a broken one is a programming error under "ASSERT": one line naming
// the place, `what` and the condition, then the one handler. Compiled out where NDEBUG stands,
// as `assert` is, so an optimised game pays nothing for it.
#ifdef NDEBUG
#define ORB_ASSERT(cond, what) ((void)0)
#else
#define ORB_ASSERT(cond, what)                                                                     \
    ((cond)                                                                                        \
         ? (void)0                                                                                 \
         : ::orb::programmingError("ASSERT", "%s:%d: %s (%s)", __FILE__, __LINE__, what, #cond))
#endif
