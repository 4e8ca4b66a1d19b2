#include "platform/library.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using qv::platform::Library;

namespace {

std::string utf8(const fs::path& path) {
    const std::u8string text = path.generic_u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace

// Plug-ins live in user folders whose names are rarely ASCII; the path arrives as UTF-8 with
// forward slashes, as the host passes it.
TEST(Library, LoadsFromANonAsciiFolderAndFindsOnlyExportedSymbols) {
    const fs::path folder =
        fs::path(QV_BINARY_DIR) / "platform_test_run" / fs::path(u8"Plüg-ins Ωmega ✓");
    fs::create_directories(folder);
    const fs::path copy = folder / (std::string("probe") + qv::platform::librarySuffix());
    // Remove first: mingw's copy_file refuses overwrite_existing on an existing file.
    fs::remove(copy);
    fs::copy_file(QV_PROBE_PATH, copy);

    qv::Result<Library> opened = Library::open(utf8(copy));
    ASSERT_TRUE(opened.ok()) << opened.error().text;
    Library library = std::move(opened).value();
    ASSERT_TRUE(library.isLoaded());
    auto* answer = reinterpret_cast<int (*)()>(library.symbol("qvProbeAnswer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(library.symbol("NoSuchExport"), nullptr);

    Library moved = std::move(library);
    EXPECT_FALSE(library.isLoaded());
    EXPECT_NE(moved.symbol("qvProbeAnswer"), nullptr);
    moved.close();
    EXPECT_EQ(moved.symbol("qvProbeAnswer"), nullptr);
}

TEST(Library, AMissingFileFailsWithItsPathInTheError) {
    const std::string path = utf8(fs::path(QV_BINARY_DIR) / "no-such-folder" / "absent.lib");
    const qv::Result<Library> library = Library::open(path);
    ASSERT_FALSE(library.ok());
    EXPECT_NE(library.error().text.find("absent.lib"), std::string::npos) << library.error().text;
}
