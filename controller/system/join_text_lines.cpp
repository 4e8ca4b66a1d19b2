/*
 * Walks the text once, gathers each line in a local array, and appends it to buffer when something
 * other than spaces is left.
 */
#include "controller/system/join_text_lines.h"

#include <algorithm>
#include <string_view>

namespace hsdsp {

char* JoinTextLines(const char* text, FormatBuffer buffer) {
    buffer[0] = 0;
    const char* p = text ? text : "";
    bool ended = false;
    while (*p != 0 && !ended) {
        char line[kFormatBufferSize];
        std::size_t kept = 0;
        const auto keep = [&](char c) {
            if (kept < kFormatTextLimit)
                line[kept++] = c;
        };
        while (*p != 0 && *p != '\r' && *p != '\n') {
            if (p[0] != '$' || p[1] != '$') {
                keep(*p++);
                continue;
            }
            const bool colour = p[2] == 'C' || p[2] == 'c';
            if (p[2] == 0 || (colour && p[3] == 0)) {
                ended = true;
                break;
            }
            if (colour) {
                p += 4;
            } else {
                keep(p[2]);
                p += 3;
            }
        }
        // The two tests take CR LF as one line end.
        if (!ended && *p == '\r')
            ++p;
        if (!ended && *p == '\n')
            ++p;
        std::string_view kept_line(line, kept);
        // A line of spaces alone makes the search answer npos, which the minimum turns into the
        // full size, so the view ends up empty instead of throwing.
        kept_line.remove_prefix(std::min(kept_line.find_first_not_of(' '), kept_line.size()));
        if (kept_line.empty())
            continue;
        line[kept] = 0;
        if (buffer[0] != 0)
            FormatAppend(" ", buffer);
        // Passing the line as an argument keeps a percent sign in it from being read as a format.
        FormatAppend("%s", buffer, kept_line.data());
    }
    return buffer.data();
}

}  // namespace hsdsp
