// Writes the project's example ILDA file: a test pattern of squares, circles and
// letter-like strokes in one true-colour frame.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <vector>

#include "formats/ilda_writer.h"

namespace {

using qv::ilda_writer::appendPath;
using qv::ilda_writer::IldaWriter;
using qv::ilda_writer::Record;

// The first corner is repeated as the fifth point to close the outline. square(0.5, 0.45, 0.25)
// runs from (0.25, 0.20) around (0.75, 0.70) and back.
std::vector<std::array<double, 2>> square(double cx, double cy, double half) {
    return {{cx - half, cy - half},
            {cx + half, cy - half},
            {cx + half, cy + half},
            {cx - half, cy + half},
            {cx - half, cy - half}};
}

// The loop includes i == steps, so 32 steps give 33 points and the last falls on the first again,
// up to rounding. steps must be at least 1, as 0 would divide zero by zero.
std::vector<std::array<double, 2>> circle(double cx, double cy, double radius, int steps) {
    std::vector<std::array<double, 2>> points;
    for (int i = 0; i <= steps; ++i) {
        const double a = 2.0 * std::numbers::pi * i / steps;
        points.push_back({cx + radius * std::cos(a), cy + radius * std::sin(a)});
    }
    return points;
}

}  // namespace

// Exit codes are 2 for wrong usage, 1 for a failed write and 0 for success.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_example_ilda <output.ild>\n");
        return 2;
    }
    std::vector<Record> records;
    appendPath(records, square(0.0, 0.0, 0.9), {255, 255, 255});
    appendPath(records, square(-0.5, 0.45, 0.25), {255, 0, 0});
    appendPath(records, square(0.5, 0.45, 0.25), {0, 255, 0});
    appendPath(records, circle(-0.5, -0.45, 0.25, 32), {0, 0, 255});
    appendPath(records, circle(0.5, -0.45, 0.25, 32), {255, 255, 0});
    appendPath(records, circle(0.0, 0.0, 0.12, 16), {0, 255, 255});
    // "Q" and "V" as strokes across the middle.
    appendPath(records,
               {{-0.30, 0.12}, {-0.18, 0.12}, {-0.18, -0.12}, {-0.30, -0.12}, {-0.30, 0.12}},
               {255, 0, 255});
    // The tail of the Q is a path of its own because it does not start where the outline ends.
    appendPath(records, {{-0.22, -0.06}, {-0.15, -0.16}}, {255, 0, 255});
    appendPath(records, {{0.16, 0.12}, {0.23, -0.12}, {0.30, 0.12}}, {255, 128, 0});
    // This has to follow the last appendPath, since the mark belongs on the final record of the
    // frame.
    records.back().last = true;

    IldaWriter writer;
    writer.frame(5, records).end(5);
    // Binary mode keeps bytes equal to a newline from being translated on Windows.
    std::ofstream out(argv[1], std::ios::binary);
    const auto& bytes = writer.bytes();
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // A failed open is caught here as well, because the stream then stays in its failed state.
    if (!out) {
        std::fprintf(stderr, "make_example_ilda: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
