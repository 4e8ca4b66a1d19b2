// Load time of the largest reference ILDA file (sections read in one block and record by
// record) and of a picture file of 65,535 points, in bytes per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "picture_readers/pointread/ilda_reader.h"
#include "picture_readers/showread/pic_reader.h"

namespace {

using qv::readers::IldaData;
using qv::readers::IldaReadMode;
using qv::readers::PicData;

// Path::u8string() gives char8_t text in C++20, so the bytes are copied into the std::string that
// the readers take. path::string() would not do on Windows, where it converts to the narrow code
// page instead of UTF-8.
std::string utf8(const std::filesystem::path& p) {
    const std::u8string text = p.u8string();
    return std::string(text.begin(), text.end());
}

const std::filesystem::path kLargestIlda =
    std::filesystem::path(QV_SHARED_DATA_DIR) / "ilda" / "j4cdac_rainbowcircle_f0_f1_f4_f5.ild";

// Times whole loads of the file in the given mode. The error_code form of file_size does not
// throw, so a machine without the reference data skips the case instead of ending the program.
void loadIlda(benchmark::State& state, IldaReadMode mode) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(kLargestIlda, ec);
    if (ec) {
        state.SkipWithError("reference ILDA files not found");
        return;
    }
    const std::string path = utf8(kLargestIlda);
    IldaData data;
    for (auto _ : state) {
        // Emptied before every load, so that the frames counter below cannot include frames of
        // earlier passes.
        data.frames.clear();
        const std::string message = readIldaFile(data, path, mode);
        if (!message.empty()) {
            state.SkipWithError(message.c_str());
            return;
        }
        benchmark::DoNotOptimize(data.frames.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
    state.counters["frames"] = static_cast<double>(data.frames.size());
}

void BM_IldaLoadBlock(benchmark::State& state) {
    loadIlda(state, IldaReadMode::Block);
}
void BM_IldaLoadPerRecord(benchmark::State& state) {
    loadIlda(state, IldaReadMode::PerRecord);
}

// Appends the low 16 bits of v, high byte first: 0x0102 becomes 01 02. Higher bits are dropped, so
// wider values go in as two calls, upper half first.
void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

// Kind 4, a colour chunk and 65,535 points.
std::filesystem::path writeLargePicture() {
    constexpr uint32_t kPoints = 65535;
    std::vector<uint8_t> bytes;
    // The 8 is the chunk's own header, the four words from the second 0 after kPoints' block on;
    // four bytes a point follow. 8 + 65,535 * 4 = 262,148 = 0x40004, written as the words 4 and 4.
    const uint32_t extension = 8 + kPoints * 4;
    put16(bytes, 4);
    put16(bytes, 0);
    put16(bytes, 0);
    put16(bytes, kPoints);
    put16(bytes, 0);
    put16(bytes, extension >> 16);
    put16(bytes, extension & 0xFFFF);
    put16(bytes, 0);
    put16(bytes, 2);
    put16(bytes, (kPoints * 4) >> 16);
    put16(bytes, (kPoints * 4) & 0xFFFF);
    for (uint32_t i = 0; i < kPoints; ++i) {
        bytes.insert(bytes.end(), {0, static_cast<uint8_t>(i % 240), 255, 200});
    }
    for (uint32_t i = 0; i < kPoints; ++i) {
        put16(bytes, (i % 8) << 9 | (i % 5 == 0 ? 0x40 : 0) | (i % 16));
        put16(bytes, i);
        // The products outgrow 16 bits and wrap in put16: i = 30,000 gives 90,000, stored as
        // 24,464.
        put16(bytes, i * 3);
        put16(bytes, i * 7);
    }
    const auto path = std::filesystem::temp_directory_path() / "qv_readers_bench_65535.pic";
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the caller measures and reads it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
}

void BM_PictureLoad65535(benchmark::State& state) {
    const std::filesystem::path file = writeLargePicture();
    const std::string path = utf8(file);
    const auto size = std::filesystem::file_size(file);
    PicData data;
    for (auto _ : state) {
        data.frames.clear();
        const std::string message = readPicFile(data, path);
        if (!message.empty()) {
            state.SkipWithError(message.c_str());
            // Leaves the loop rather than the function, so that the temporary file is still
            // removed below.
            break;
        }
        benchmark::DoNotOptimize(data.frames.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
    std::filesystem::remove(file);
}

}  // namespace

BENCHMARK(BM_IldaLoadBlock)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IldaLoadPerRecord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PictureLoad65535)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
