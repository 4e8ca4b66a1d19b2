/*
 * Tests the error object: which errors replace which, what text is shown, and how it is read from
 * a controller's bytes. A small reader decodes those bytes independently of the real archive and
 * notes the text limits asked for and the errors reported to it. Read and Make build errors
 * through that reader, which is how the tests obtain severities that the setters used here do not
 * give.
 */
#include "controller/system/c_error.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "controller/system/archive_reader.h"

namespace hsdsp {
namespace {

// Bytes as a controller sends them, decoded here on their own: compact integers (0..253 one
// byte; 254 and a big-endian 16-bit word; 255 and a big-endian 32-bit word) and counted texts.
class ByteReader final : public ArchiveReader {
  public:
    explicit ByteReader(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

    // The first byte is the value itself or selects the width. The bytes 254, 1, 44 give 1 * 256 +
    // 44 = 300.
    std::int32_t ReadCompact() override {
        const std::uint32_t first = Byte();
        if (first < 254)
            return static_cast<std::int32_t>(first);
        const int width = first == 254 ? 2 : 4;
        std::uint32_t value = 0;
        for (int k = 0; k < width; ++k)
            value = value << 8 | Byte();
        // Four bytes of 255 fill the 32-bit word and come out as -1.
        return static_cast<std::int32_t>(value);
    }
    // Bytes beyond the maximum are consumed but dropped, so the next field is read from the right
    // position. The text goes through a zero-terminated string and therefore ends at its first 0
    // byte.
    std::int32_t ReadAString(AString& text, std::int32_t maximum) override {
        maxima.push_back(maximum);
        const std::int32_t n = ReadCompact();
        std::string kept;
        for (std::int32_t k = 0; k < n; ++k) {
            const char c = static_cast<char>(Byte());
            if (k < maximum)
                kept += c;
        }
        text = AString(kept.c_str());
        return text.GetLength();
    }
    void SetError(const AString& text, std::int32_t code) override { error.Set(text, code); }

    std::size_t left() const { return bytes_.size() - pos_; }

    CError error;
    std::vector<std::int32_t> maxima;

  private:
    // Past the end it gives zeros without advancing, so a message cut short still decodes to
    // something definite.
    std::uint8_t Byte() { return pos_ < bytes_.size() ? bytes_[pos_++] : 0; }

    std::vector<std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

CError Read(std::vector<std::uint8_t> bytes) {
    ByteReader reader(std::move(bytes));
    CError error;
    error.Read(reader);
    return error;
}

// Severity, code and text length go out as single bytes, so each must be within 0..253 to be read
// back as itself. With severity 0 the reading stops at once, and code and text are left behind.
CError Make(std::int32_t severity, std::int32_t code, const std::string& text) {
    std::vector<std::uint8_t> bytes = {static_cast<std::uint8_t>(severity),
                                       static_cast<std::uint8_t>(code),
                                       static_cast<std::uint8_t>(text.size())};
    bytes.insert(bytes.end(), text.begin(), text.end());
    return Read(bytes);
}

TEST(CError, FirstErrorWins) {
    CError error;
    EXPECT_FALSE(error.IsError());
    error.Set("A", 1);
    // The second error is ignored while the first is held; it takes Clear to make room for
    // another.
    error.Set("B", 2);
    EXPECT_STREQ(error.GetText().GetText(), "A");
    EXPECT_EQ(error.GetCode(), 1);
    error.Clear();
    EXPECT_EQ(error.GetSeverity(), CError::kNone);
    // A code of 0 does not make this less of an error: its text is still shown.
    error.Set("B", 0);
    EXPECT_STREQ(error.GetErrorText().GetText(), "B");

    CError memory;
    memory.SetOutOfMemory();
    EXPECT_STREQ(memory.GetErrorText().GetText(), "Out of memory!");
    EXPECT_EQ(CError("Made", 3).GetSeverity(), CError::kError);
}

TEST(CError, AddKeepsHeldErrorsAndFillsLowerLevels) {
    struct Case {
        std::int32_t target;
        std::int32_t added;
        bool replaced;
    };
    // A held error of severity 2 or 3 stays, even against a higher one. Severity 1 gives way to 2
    // and 3 but not to 0 or 1, and severity 0 takes over whatever is added.
    const Case cases[] = {
        {0, 0, true}, {0, 1, true}, {0, 2, true},  {0, 3, true},  {1, 0, false}, {1, 1, false},
        {1, 2, true}, {1, 3, true}, {2, 1, false}, {2, 3, false}, {3, 2, false},
    };
    for (const Case& c : cases) {
        CError target = Make(c.target, 10, "target");
        const CError added = Make(c.added, 20, "added");
        target.Add(added);
        // The kept value is built afresh, because the target itself has already been through Add.
        const CError& expected = c.replaced ? added : Make(c.target, 10, "target");
        EXPECT_EQ(target.GetSeverity(), expected.GetSeverity()) << c.target << " + " << c.added;
        EXPECT_EQ(target.GetCode(), expected.GetCode()) << c.target << " + " << c.added;
        EXPECT_STREQ(target.GetText().GetText(), expected.GetText().GetText())
            << c.target << " + " << c.added;
    }
}

TEST(CError, ErrorTextShowsOnlyHeldErrors) {
    // The code is shown only in place of a missing text, and only for severity 3: an ordinary
    // error with no text gives an empty one.
    EXPECT_STREQ(Make(3, 5, "").GetErrorText().GetText(), "Filesystem error (5)!");
    EXPECT_STREQ(Make(3, 5, "Disk full").GetErrorText().GetText(), "Disk full");
    EXPECT_STREQ(Make(1, 5, "quiet").GetErrorText().GetText(), "");
    EXPECT_STREQ(Make(0, 5, "none").GetErrorText().GetText(), "");
    EXPECT_STREQ(Make(2, 0, "").GetErrorText().GetText(), "");
}

TEST(CError, ReadsWhatTheControllerSent) {
    {
        // The old text and code must be cleared although the reply carries neither; the two bytes
        // of 9 belong to whatever follows.
        ByteReader reader({0, 9, 9});
        CError error("old", 4);
        error.Read(reader);
        EXPECT_EQ(error.GetSeverity(), CError::kNone);
        EXPECT_EQ(error.GetCode(), 0);
        EXPECT_EQ(error.GetText().GetLength(), 0);
        EXPECT_EQ(reader.left(), 2u);
    }
    {
        // Severity 2, code 300 from 254, 1, 44, then three characters; the 77 is not part of the
        // error and must remain.
        ByteReader reader({2, 254, 1, 44, 3, 'a', 'b', 'c', 77});
        CError error;
        error.Read(reader);
        EXPECT_EQ(error.GetSeverity(), CError::kError);
        EXPECT_EQ(error.GetCode(), 300);
        EXPECT_STREQ(error.GetText().GetText(), "abc");
        EXPECT_EQ(reader.left(), 1u);
        EXPECT_FALSE(reader.error.IsError());
        // The text is kept up to the library's limit for controller texts.
        EXPECT_EQ(reader.maxima, std::vector<std::int32_t>{65535});
    }
    for (std::uint8_t severity : {4, 7, 253}) {
        ByteReader reader({severity, 1, 1, 'x'});
        CError error("old", 4);
        error.Clear();
        error.Read(reader);
        EXPECT_EQ(error.GetSeverity(), CError::kError);
        EXPECT_STREQ(error.GetText().GetText(), "CError::Read () invalid!");
        EXPECT_EQ(reader.error.GetSeverity(), CError::kError);
        EXPECT_STREQ(reader.error.GetText().GetText(), "CError::Read () invalid!");
        EXPECT_EQ(reader.error.GetCode(), 0);
        // Reading stops after the bad severity, since the layout of the rest cannot be relied on.
        EXPECT_EQ(reader.left(), 3u);
    }
    {
        // A negative severity comes as a 32-bit word.
        ByteReader reader({255, 255, 255, 255, 255});
        CError error;
        error.Read(reader);
        EXPECT_STREQ(error.GetText().GetText(), "CError::Read () invalid!");
    }
}

TEST(CError, JoinsLinesAndConvertsTheControllerText) {
    CError empty;
    empty.JoinLines();
    EXPECT_EQ(empty.GetText().GetLength(), 0);

    // A line break and the indent after it become one space, and the break at the end disappears.
    CError lines("first\r\n  second\r\n", 0);
    lines.JoinLines();
    EXPECT_STREQ(lines.GetText().GetText(), "first second");

    // The literal is split because a hex escape takes every hex digit that follows: "\xE1e" would
    // be one escape. The second \x94 lies in a raw run and must stay as it is, while the first is
    // converted.
    CError controller(
        "Gr\x94\xE1"
        "e \x01\x01\x94\x01\x02",
        0);
    controller.GetAnsiText();
    EXPECT_STREQ(controller.GetText().GetText(),
                 "Gr\xF6\xDF"
                 "e \x01\x01\x94\x01\x02");
}

}  // namespace
}  // namespace hsdsp
