#include "tools/hsdsp_client/terminal_text.h"

#include <gtest/gtest.h>

#include <string>

namespace qv::hsdsp_client {
namespace {

TEST(TerminalText, WritesControlBytesOutAndKeepsTheRest) {
    struct Case {
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"Stage left", "Stage left"},
        {"Red\x1b[31m", "Red\\x1b[31m"},              // an ANSI colour sequence
        {std::string("a\0b", 3), "a\\x00b"},          // a NUL inside the text
        {"tab\there\r\n", "tab\\x09here\\x0d\\x0a"},  // line control
        {"del\x7f", "del\\x7f"},                      // DEL
        {"csi\x9b[", "csi\\x9b["},                    // 8-bit CSI, a C1 control
        {"caf\xe9 \xa0\xff", "caf\xe9 \xa0\xff"},     // Windows-1252 letters stay
        {"C:\\x1b", "C:\\\\x1b"},                     // a typed \x stays unambiguous
    };
    for (const auto& c : cases)
        EXPECT_EQ(terminalText(c.text), c.shown) << c.shown;
}

}  // namespace
}  // namespace qv::hsdsp_client
