/*
 * Carries the text layer's messages and fatal errors to whichever hooks are installed.
 */
#include "text/text_state.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace qe {

void text_message(TextState& ts, const char* fmt, ...) {
    if (!ts.reports.message) return;
    char text[512];
    va_list ap;
    va_start(ap, fmt);
    // Longer text is cut to 511 bytes plus the terminator.
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    ts.reports.message(ts, text);
}

void text_fatal(TextState& ts, const char* why) {
    if (ts.reports.fatal) ts.reports.fatal(ts, why);
    // Keeps the [[noreturn]] promise even if the hook returns.
    std::abort();
}

}  // namespace qe
