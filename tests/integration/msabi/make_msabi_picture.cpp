// Writes the picture file the MS-ABI SOP host reads through Showread: a square and a
// triangle in two colours, with the project's own writer of the format.
#include <cstdio>
#include <fstream>
#include <vector>

#include "testing/readers/pic_file_writer.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_msabi_picture <output.pic>\n");
        return 2;
    }
    using qv::testing::pic_file::Point;
    // Status words: palette colour in bits 0-5, blanked in bit 6, corner hold count - 1 in
    // bits 9-11. Each stroke starts with a blanked move.
    const std::vector<Point> points = {
        {0x0045, -16000, -16000, 0}, {0x0E05, -16000, -16000, 0}, {0x0E05, 16000, -16000, 0},
        {0x0E05, 16000, 16000, 0},   {0x0E05, -16000, 16000, 0},  {0x0E05, -16000, -16000, 0},
        {0x004C, -8000, 0, 0},       {0x000C, -8000, 0, 0},       {0x000C, 0, 8000, 0},
        {0x000C, 8000, 0, 0},        {0x000C, -8000, 0, 0},
    };
    const std::vector<uint8_t> bytes = qv::testing::pic_file::picFile(points);
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "make_msabi_picture: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
