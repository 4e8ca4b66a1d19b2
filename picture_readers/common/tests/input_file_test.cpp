/*
 * Exercises InputFile on real files in a temporary folder. Reading and skipping share one forward
 * position, and the first test walks it to the end of a five-byte file; the others check that open
 * gives no value for anything but a regular file.
 */
#include "picture_readers/common/input_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "testing/readers/temp_file.h"

namespace qv::readers {
namespace {

using testing::TempFolder;

TEST(InputFile, OpensUtf8NamesAndKnowsItsSize) {
    TempFolder folder;
    const std::string path =
        folder.write("Bild \xC3\xA4\xC3\xB6\xC3\xBC \xE7\x94\xBB.bin", {1, 2, 3, 4, 5});
    std::optional<InputFile> file = InputFile::open(path);
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->size(), 5u);

    std::vector<uint8_t> buffer(3);
    EXPECT_EQ(file->read(buffer), 3u);
    EXPECT_EQ(buffer, (std::vector<uint8_t>{1, 2, 3}));
    // A skip that fails leaves the position alone: it is still 3 afterwards, so skip(1) moves to 4
    // and the next read finds the single byte 5.
    EXPECT_FALSE(file->skip(3));  // only two bytes left
    EXPECT_TRUE(file->skip(1));
    EXPECT_EQ(file->read(buffer), 1u);
    EXPECT_EQ(buffer[0], 5);
    EXPECT_TRUE(file->skip(0));
    EXPECT_FALSE(file->skip(1));
}

TEST(InputFile, RefusesWhatIsNotARegularFile) {
    TempFolder folder;
    EXPECT_FALSE(InputFile::open(TempFolder::utf8(folder.path())).has_value());
    EXPECT_FALSE(InputFile::open(TempFolder::utf8(folder.path() / "missing")).has_value());
    EXPECT_FALSE(InputFile::open("").has_value());
    EXPECT_FALSE(InputFile::open("\xFF\xFE not utf-8").has_value());
}

// A FIFO with no writer would block an open for reading forever.
TEST(InputFile, RefusesAFifoWithoutBlocking) {
    TempFolder folder;
    const std::filesystem::path fifo = folder.path() / "pipe";
    const std::string command = "mkfifo '" + fifo.string() + "' 2>/dev/null";
    // Where mkfifo is missing the test is skipped, since there is nothing to open.
    if (std::system(command.c_str()) != 0 || !std::filesystem::is_fifo(fifo)) {
        GTEST_SKIP() << "this system cannot make a FIFO with mkfifo";
    }
    EXPECT_FALSE(InputFile::open(TempFolder::utf8(fifo)).has_value());
}

}  // namespace
}  // namespace qv::readers
