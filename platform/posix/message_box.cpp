#include <cstdio>

#include "platform/shared/message_box_calls.h"

namespace qv::platform::message_box_calls {

// No desktop to ask: the text goes to the standard error stream (its CR line breaks as LF)
// and the answers lead a failure reporter into printing later reports.
MessageBoxAnswer showSystemMessageBox(const char* text, const char* caption,
                                      MessageBoxStyle style) {
    std::fprintf(stderr, "[%s] ", caption);
    for (const char* p = text; *p; ++p)
        std::fputc(*p == '\r' ? '\n' : *p, stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    return style == MessageBoxStyle::errorYesNoCancel ? MessageBoxAnswer::no
                                                      : MessageBoxAnswer::yes;
}

}  // namespace qv::platform::message_box_calls
