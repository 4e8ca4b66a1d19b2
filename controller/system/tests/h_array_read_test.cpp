/*
 * Feeds byte streams to the routine that fills an array of strings from an archive: a count, then
 * that many texts. The fixture puts an old element into the array before reading, so its absence
 * afterwards shows that the contents were replaced. Several tests place a value behind the list
 * and read it next, which shows that exactly the list was consumed, even where the read ended in
 * an error.
 */
#include "controller/system/h_array_read.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "testing/controller/memory_archive.h"
#include "tools/fake_controller/wire_writer.h"

namespace hsdsp {
namespace {

using qv::fake_controller::WireWriter;
using testing::MemoryArchive;

std::vector<std::string> Texts(const HArray<AString>& array) {
    std::vector<std::string> texts;
    for (const AString& text : array.Elements()) {
        texts.emplace_back(text.GetText());
    }
    return texts;
}

class HArrayReadTest : public ::testing::Test {
  protected:
    void Read(const WireWriter& wire) {
        archive = std::make_unique<MemoryArchive>(wire.bytes());
        archive->SetReadBuffer(buffer.data(), static_cast<std::int32_t>(buffer.size()));
        array.Append(AString("old"));
        HArrayRead(*archive, array);
    }
    std::string Error() const { return archive->GetError().GetText().GetText(); }

    // Declared before the archive, which is given a pointer to these bytes, so that it is
    // destroyed after the archive.
    std::vector<std::uint8_t> buffer = std::vector<std::uint8_t>(64);
    std::unique_ptr<MemoryArchive> archive;
    HArray<AString> array;
};

TEST_F(HArrayReadTest, ReadsTheCountedTexts) {
    Read(WireWriter().compact(3).text("one").text("").text("three").compact(42));
    EXPECT_EQ(Texts(array), (std::vector<std::string>{"one", "", "three"}));
    EXPECT_EQ(archive->ReadCompact(), 42);
    EXPECT_FALSE(archive->IsError());
}

TEST_F(HArrayReadTest, ACountOfZeroOrLessEmptiesTheArrayAndReadsNothingMore) {
    // A negative count acts like zero: the text behind it is left in the stream and read by the
    // test itself.
    for (const std::int32_t count : {0, -5}) {
        SCOPED_TRACE(count);
        Read(WireWriter().compact(count).text("next"));
        EXPECT_EQ(array.GetCount(), 0);
        AString next;
        *archive >> next;
        EXPECT_STREQ(next.GetText(), "next");
    }
}

TEST_F(HArrayReadTest, ATimeOutEndsTheItemLoop) {
    // Five texts are announced and two sent. The third read times out and ends the loop, so there
    // is one timeout and not three, while the array keeps the announced size of 5.
    Read(WireWriter().compact(5).text("a").text("b"));
    EXPECT_EQ(archive->Timeouts(), 1);
    EXPECT_EQ(Error(), "UnbufferedReadRaw: Timeout!");
    EXPECT_EQ(array.GetCount(), 5);
    EXPECT_STREQ(array.GetAt(1)->GetText(), "b");
}

TEST_F(HArrayReadTest, ACountTooLargeToHoldStillReadsTheTextsToStayInStep) {
    WireWriter wire;
    // One more than the reader will hold, so storing fails while the stream still carries the full
    // number of texts.
    wire.compact(kMaxReadArrayCount + 1);
    for (std::int32_t i = 0; i < kMaxReadArrayCount + 1; ++i) {
        // Mixes one-character texts among the empty ones, so skipping has to follow the length of
        // each text to reach the 42.
        wire.text(i % 1000 == 0 ? "x" : "");
    }
    Read(wire.compact(42));
    EXPECT_EQ(Error(), "HArray: Out of memory!");
    EXPECT_EQ(archive->ReadCompact(), 42);
    EXPECT_EQ(archive->Timeouts(), 0);
}

TEST_F(HArrayReadTest, AHugeCountOnADryStreamEndsAtTheFirstMissingText) {
    Read(WireWriter().compact(0x7FFFFFFF).text("a").text("b"));
    // The first error is kept: the timeout that follows does not replace it. Without the stop at
    // the missing text, the loop would go on for about two billion rounds.
    EXPECT_EQ(Error(), "HArray: Out of memory!");
    EXPECT_EQ(archive->Timeouts(), 1);
    EXPECT_EQ(archive->Unread(), 0u);
}

// Only a text that consumed nothing ends the list: an error held already (a refused format
// here, or a damaged text inside the list) leaves the rest of the stream in step.
TEST_F(HArrayReadTest, AnErrorHeldBeforeOrWithinTheListDoesNotStopIt) {
    // The format check takes the first two bytes, the third is the count 2, then come two texts of
    // length 1, and the 9 shows where reading stopped.
    archive = std::make_unique<MemoryArchive>(
        std::vector<std::uint8_t>{0x02, 0x02, 0x02, 0x01, 'a', 0x01, 'b', 0x09});
    archive->SetReadBuffer(buffer.data(), static_cast<std::int32_t>(buffer.size()));
    EXPECT_EQ(archive->CheckFormat(1, 0), 0);
    HArrayRead(*archive, array);
    EXPECT_EQ(Texts(array), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(archive->ReadUInt8(), 9);
    EXPECT_EQ(Error(), "Cannot handle incompatible (newer) format!");

    // A negative length damages the first text; the second is still read.
    array.RemoveAll();
    Read(WireWriter().compact(2).compact(-1).text("b").compact(42));
    EXPECT_EQ(Texts(array), (std::vector<std::string>{"", "b"}));
    EXPECT_EQ(archive->ReadCompact(), 42);
}

}  // namespace
}  // namespace hsdsp
