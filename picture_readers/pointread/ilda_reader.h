// Reader of ILDA Image Data Transfer Format files (formats 0, 1, 2, 4 and 5).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "picture_readers/common/frame_record.h"

namespace qv::readers {

// One palette of 256 entries per projector number, stored as three planes indexed by
// projector * 256 + entry. Kept on the heap: about 200 kB.
struct IldaPalettes {
    static constexpr std::size_t kEntries = 256;
    static constexpr std::size_t kProjectors = 256;

    IldaPalettes();

    std::vector<uint8_t> red;
    std::vector<uint8_t> green;
    std::vector<uint8_t> blue;

    static std::size_t slot(uint8_t projector, uint8_t entry) {
        return std::size_t{projector} * kEntries + entry;
    }
};

struct IldaData {
    int32_t format = -1;  // format field of the last section header read; -1: nothing loaded
    std::vector<FrameRecord> frames;
    IldaPalettes palettes;
};

// Records are taken a whole section at a time, or one by one as the plain reader did; both
// give the same result.
enum class IldaReadMode { Block, PerRecord };

// Entries 0 to 63 of every projector's palette become the default colours, the rest white.
void resetPalettes(IldaData& data);

// Reads the file at a UTF-8 path into data.frames (appending); returns an empty text on
// success, otherwise the reason. The frames read before a failure stay in data.
std::string readIldaFile(IldaData& data, const std::string& path,
                         IldaReadMode mode = IldaReadMode::Block);

}  // namespace qv::readers
