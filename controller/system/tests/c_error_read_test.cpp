/*
 * Tests decoding of an error object from an archive, and its agreement with the archive's own
 * writing. A table gives raw reply bytes with the expected severity, code, text, archive error and
 * number of bytes consumed. The second test writes the same three fields, compares them with the
 * fake controller's encoding and reads them back.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "controller/system/c_error.h"
#include "testing/controller/memory_archive.h"
#include "tools/fake_controller/wire_writer.h"

namespace hsdsp {
namespace {

using qv::fake_controller::WireWriter;
using testing::MemoryArchive;

TEST(CErrorRead, ReadsTheErrorObjectAtTheHeadOfAReply) {
    const struct {
        const char* what;
        std::vector<std::uint8_t> input;
        std::int32_t severity;
        std::int32_t code;
        std::string text;
        std::string archiveError;
        std::int32_t consumed;
    } cases[] = {
        {"no error reads nothing more", {0x00, 0x2A}, 0, 0, "", "", 1},
        {"error", {0x02, 0x05, 0x03, 'a', 'b', 'c'}, 2, 5, "abc", "", 6},
        {"file-system error, wide code", {0x03, 0xFE, 0x01, 0x00, 0x00}, 3, 256, "", "", 5},
        {"not empty, negative code",
         {0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 'z'},
         1,
         -1,
         "z",
         "",
         8},
        {"severity 7",
         {0x07, 0x01, 0x01, 'x'},
         2,
         9,
         "CError::Read () invalid!",
         "CError::Read () invalid!",
         1},
        {"severity -1",
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01},
         2,
         9,
         "CError::Read () invalid!",
         "CError::Read () invalid!",
         5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The archive reads through this memory, so it is declared first and outlives the archive.
        std::vector<std::uint8_t> buffer(1460);
        MemoryArchive archive(c.input);
        archive.SetReadBuffer(buffer.data(), 1460);
        // An earlier value whose code an invalid severity leaves alone.
        CError error(AString("earlier"), 9);
        error.Read(archive);
        EXPECT_EQ(error.GetSeverity(), c.severity);
        EXPECT_EQ(error.GetCode(), c.code);
        EXPECT_EQ(std::string(error.GetText().GetText()), c.text);
        // An invalid severity is reported twice, in the error object and in the archive, so later
        // users of the archive see the failure as well.
        EXPECT_EQ(std::string(archive.GetError().GetText().GetText()), c.archiveError);
        // The position shows where decoding stopped. For the wide code, one byte of severity,
        // three of code (0xFE, then 0x0100 = 256) and one of text length make 5.
        EXPECT_EQ(archive.GetPosition(), c.consumed);
    }
}

TEST(CErrorRead, RoundTripsThroughTheArchiveWrites) {
    std::vector<std::uint8_t> buffer(64);
    MemoryArchive writer;
    writer.SetWriteBuffer(buffer.data(), 64);
    writer.WriteCompact(2);
    // 70000 is above 65535, so the code needs the 32-bit compact form.
    writer.WriteCompact(70000);
    writer.WriteText("Unknown picture!");
    writer.FlushWrite();
    EXPECT_EQ(writer.Written(), WireWriter().error({2, 70000, "Unknown picture!"}).bytes());

    MemoryArchive reader(writer.Written());
    // The writer is flushed and its bytes are handed over, so its buffer can serve the reader.
    reader.SetReadBuffer(buffer.data(), 64);
    CError error;
    error.Read(reader);
    EXPECT_TRUE(error.IsError());
    EXPECT_EQ(error.GetCode(), 70000);
    EXPECT_STREQ(error.GetText().GetText(), "Unknown picture!");
    EXPECT_FALSE(reader.IsError());
}

}  // namespace
}  // namespace hsdsp
