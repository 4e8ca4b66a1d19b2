// Addresses as texts, the status texts and the tick arithmetic of the socket layer.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "controller/system/dotted_quad.h"
#include "controller/system/socket_status.h"
#include "controller/system/tick_deadline.h"

namespace hsdsp {
namespace {

// A result of 0 covers both refused text and "...", whose empty parts each count as 0, so 0 alone
// does not tell a caller which it was. An empty part between dots is likewise 0: "1..2.3" gives
// 0x01000203. Digits are read as decimal even after a leading zero, since "0255" must give 0xFF. A
// space, a fifth part or a part above 255 refuses the whole text.
TEST(DottedQuad, ParsesFourPartsAndRefusesEverythingElse) {
    const struct {
        const char* text;
        std::uint32_t address;
    } cases[] = {
        {"1.2.3.4", 0x01020304},
        {"127.0.0.1", 0x7F000001},
        {"255.255.255.255", 0xFFFFFFFF},
        {"001.2.3.4", 0x01020304},
        {"1..2.3", 0x01000203},
        {"...", 0},
        {"192.168.0.0255", 0xC0A800FF},
        {"1.2.3", 0},
        {"1.2.3.4 ", 0},
        {" 1.2.3.4", 0},
        {"1.2.3.4.", 0},
        {"1.2.256.4", 0},
        {"1.2.3.1000", 0},
        {"a.b.c.d", 0},
        {"1.2.3.4x", 0},
        {"", 0},
        {nullptr, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseDottedQuad(c.text), c.address) << (c.text ? c.text : "(null)");
}

TEST(DottedQuad, FormatsHighestByteFirst) {
    EXPECT_STREQ(FormatDottedQuad(0x01020304).GetText(), "1.2.3.4");
    EXPECT_STREQ(FormatDottedQuad(0xC0A800FF).GetText(), "192.168.0.255");
    EXPECT_STREQ(FormatDottedQuad(0xFFFFFFFF).GetText(), "255.255.255.255");
    EXPECT_STREQ(FormatDottedQuad(0).GetText(), "0.0.0.0");
}

TEST(SocketStatusText, GivesEachCodeItsText) {
    const char* const texts[] = {
        "Socket status: no error.",
        "Socket error: Invalid socket!",
        "Socket error: Invalid type!",
        "Socket error: Invalid protocol!",
        "Socket error: Out of memory!",
        "Socket error: Timeout!",
        "Socket error: Invalid!",
        "Socket error: General error!",
        "Socket error: Address in use!",
        "Socket error: Destination unreachable!",
        "Socket error: Operation not supported!",
        "Socket error: Broken pipe!",
        "Socket error: Not connected!",
        "Socket error: Connection reset!",
        "Socket error: Connection refused!",
        "Socket error: Connection aborted!",
        "Socket error: Connection shutdown!",
        "Socket error: Receive timeout!",
        "Socket error: Busy!",
        "Socket error: Unknown!",
    };
    // The code is the index into the table, so the order of the texts is part of the check, and
    // the bound must grow with the table.
    for (std::int32_t code = 0; code < 20; ++code)
        EXPECT_STREQ(GetSocketStatusText(code).GetText(), texts[code]) << code;
    // -1 and 20 lie just outside the table on either side. Their answer differs from that of code
    // 19, which has a text of its own.
    for (std::int32_t code : {-1, 20, std::numeric_limits<std::int32_t>::min()})
        EXPECT_STREQ(GetSocketStatusText(code).GetText(), "Socket error: <unknown>?!") << code;
}

// The deadline 0xFFFFFFF0 + 0x20 wraps to 0x10. At tick 0x08, 0x18 ticks have passed and 0x08 are
// left, which holds only if elapsed time is an unsigned difference. Comparing now with the end
// directly would go wrong here. Late calls and negative timeouts give 0, never a negative rest.
TEST(TickDeadline, CountsWhatIsLeftAcrossTheWrapOfTheTickCount) {
    const struct {
        std::uint32_t start;
        std::int32_t ticks;
        std::uint32_t now;
        std::int32_t left;
    } cases[] = {
        {1000, 50, 1000, 50},
        {1000, 50, 1049, 1},
        {1000, 50, 1050, 0},
        {1000, 50, 5000, 0},
        {0xFFFFFFF0, 0x20, 0xFFFFFFF8, 0x18},
        {0xFFFFFFF0, 0x20, 0x00000008, 0x08},
        {0xFFFFFFF0, 0x20, 0x00000010, 0},
        {0xFFFFFFF0, 0x20, 0x00000100, 0},
        {0x80000000, 0x7FFFFFFF, 0xFFFFFFFF, 0},
        {0x90000000, 0x7FFFFFFF, 0x00000000, 0x7FFFFFFF - 0x70000000},
        {1000, 0, 1000, 0},
        {1000, -5, 1000, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TickDeadline(c.start, c.ticks).LeftAt(c.now), c.left)
            << c.start << " + " << c.ticks << " at " << c.now;
}

// Sums are held between 0 and the largest value. With 1000 added, most - 1000 lands exactly on the
// limit and most - 999 is the first to pass it. -5000 + 1000 would be -4000 and becomes 0.
TEST(TickDeadline, AddsTimeoutsWithoutOverflow) {
    constexpr std::int32_t most = std::numeric_limits<std::int32_t>::max();
    const struct {
        std::int32_t a;
        std::int32_t b;
        std::int32_t sum;
    } cases[] = {
        {100, 1000, 1100},         {most, 1000, most},
        {most - 1000, 1000, most}, {most - 999, 1000, most},
        {-5000, 1000, 0},          {std::numeric_limits<std::int32_t>::min(), -1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AddTimeouts(c.a, c.b), c.sum) << c.a << " + " << c.b;
}

}  // namespace
}  // namespace hsdsp
