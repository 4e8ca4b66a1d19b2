// Compiled by check_format_probe.cmake: builds with PROBE 0, and each other PROBE must be refused,
// since its arguments do not match its format.
#include "controller/system/format.h"

void Probe(hsdsp::FormatBuffer buffer) {
#if PROBE == 1
    hsdsp::FormatInto("%d", buffer, "a text where an integer belongs");
#elif PROBE == 2
    hsdsp::FormatAppend("%s %d", buffer, "one argument short");
#elif PROBE == 3
    hsdsp::FormatInto("%e", buffer, 1.5, 2);  // the digits need the . flag
#elif PROBE == 4
    hsdsp::FormatInto("%s", buffer, 1.5);
#elif PROBE == 5
    hsdsp::FormatInto("%d", buffer, 5LL);  // a 64-bit integer would be cut
#else
    hsdsp::FormatInto("%d %s %.e %^f %5d %%", buffer, 1, "text", 1.5, 2, 2.5, 3, 4);
    (void)hsdsp::FormatAString("%h %x %k", 0xFFu, 'A', short{7});
#endif
}
