// Writes the fuzz targets' seed corpora with the project's own writers: ILDA files from the
// ILDA writer, picture files from the picture-file writer, replies, datagrams and archive
// streams from the fake controller's encoder, and the engine's and the texts' inputs in the
// layout their targets read. Usage: make_fuzz_corpora <corpus folder>.
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/ilda_writer.h"
#include "testing/readers/pic_file_writer.h"
#include "tools/fake_controller/discovery_message.h"
#include "tools/fake_controller/wire_writer.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using qv::ilda_writer::IldaWriter;
using qv::ilda_writer::Record;
namespace fc = qv::fake_controller;
namespace pic = qv::testing::pic_file;

// Set by main before the first seed is written. seed() builds its paths from it, so a seed written
// earlier would land in a folder relative to the working directory.
fs::path root;

// The target names a folder and the seed a file in it. Binary mode keeps bytes such as 0x0A as
// they are on any platform, and truncation lets a second run replace the files of the first. Two
// seeds of one target must differ in name, or the later one overwrites the earlier.
void seed(const char* target, const std::string& name, const Bytes& bytes) {
    const fs::path folder = root / target;
    fs::create_directories(folder);
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

Bytes text(std::string_view s) {
    return {s.begin(), s.end()};
}

// The targets' own number layout: big-endian, front to back.
class Layout {
  public:
    // Keeps the low eight bits, which u16 and u32 rely on: they pass shifted values with the
    // higher bits still set. u32(0x12345678) writes 12 34 56 78, where the 56 comes from
    // u8(0x123456).
    Layout& u8(std::uint32_t v) {
        bytes.push_back(static_cast<std::uint8_t>(v));
        return *this;
    }
    Layout& u16(std::uint32_t v) { return u8(v >> 8).u8(v); }
    Layout& u32(std::uint32_t v) { return u16(v >> 16).u16(v); }
    // Writes no length of its own; where the bytes need one, the caller puts it in front.
    Layout& raw(const Bytes& more) {
        bytes.insert(bytes.end(), more.begin(), more.end());
        return *this;
    }
    // The engine's hostile numbers in their plain form: kind 5, then a fixed-point value.
    Layout& real(double v) {
        // 16.16 fixed point, cut towards zero: 0.05 becomes 3276. The step through int32_t gives
        // negative values their two's complement pattern, so -0.16 is written as FFFFD70B. The
        // value must stay inside -32768..32768, or the product does not fit 32 bits.
        return u8(5).u32(static_cast<std::uint32_t>(static_cast<std::int32_t>(v * 65536.0)));
    }
    // Within -2..2; beyond, 1e30 of the same sign.
    Layout& coordinate(double v) {
        // The limits themselves take this branch because 2 * 16384 = 32768 is one more than
        // int16_t holds.
        if (v <= -2 || v >= 2) {
            return u8(3).u8(v > 0 ? 1 : 0);
        }
        // Same kind byte as real() but a 16-bit value with 14 fraction bits: 0.5 is written as
        // 0x2000. The two are not interchangeable, since the number of bytes after the kind
        // differs.
        return u8(5).u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(v * 16384.0)));
    }
    Layout& nan() { return u8(1); }

    Bytes bytes;
};

void ildaSeeds() {
    // An outline of five points, the last on top of the first so that it closes. Each record
    // carries a depth, a palette index and a colour, so the same records serve indexed and
    // true-colour formats alike.
    std::vector<Record> square;
    for (auto [x, y] : std::vector<std::pair<double, double>>{
             {-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5}, {-0.5, -0.5}}) {
        Record r;
        r.x = qv::ilda_writer::unitCoordinate(x);
        r.y = qv::ilda_writer::unitCoordinate(y);
        r.z = 100;
        r.index = 3;
        r.r = 255;
        r.g = 128;
        r.b = 0;
        square.push_back(r);
    }
    // The beam reaches the first corner dark, and the last record carries the end mark. Both flags
    // are set after the loop because they belong to a position in the outline, not to a corner.
    square.front().blanked = true;
    square.back().last = true;
    for (const std::uint8_t format : {0, 1, 4, 5}) {
        seed("ilda_reader", "format" + std::to_string(format),
             IldaWriter().frame(format, square).end().bytes());
    }
    // The same 2 is passed to the palette and to the frame. The records' index 3 is the last of
    // the four colours, counted from 0.
    seed("ilda_reader", "palette_then_indexed",
         IldaWriter()
             .palette({{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}}, 2)
             .frame(1, square, 2)
             .end()
             .bytes());
    seed("ilda_reader", "two_frames_no_end",
         IldaWriter().frame(5, square).frame(4, square).bytes());
    // Two records of three bytes each follow a header of format 3, placed after an ordinary frame
    // so that a reader meets it in the middle of a file.
    seed("ilda_reader", "format3_section",
         IldaWriter().frame(5, square).header(3, 2).raw({1, 2, 3, 4, 5, 6}).bytes());
    // A format 5 record is eight bytes long, so the 64 bytes hold 8 records where the header
    // announces 40000.
    seed("ilda_reader", "count_beyond_data",
         IldaWriter().header(5, 40000).raw(Bytes(64, 0x40)).bytes());
    // The low byte still says format 5; the extra bit sits in the top byte of the same 32-bit
    // field.
    seed("ilda_reader", "reserved_bits",
         IldaWriter().header(0x01000005, 1).raw(Bytes(8, 0x3F)).end().bytes());
}

void picSeeds() {
    // The coordinates include both ends of the signed 16-bit range, -32768 and 32767.
    const std::vector<pic::Point> points = {
        {0x0004, 100, -100, 5}, {0x0E45, -2000, 2000, -32768}, {0x0200, 32767, -32768, 3}};
    seed("pic_reader", "plain", pic::picFile(points));
    seed("pic_reader", "colours", pic::picFile(points, pic::chunk(2, pic::colours({0, 80, 160}))));
    // Chunk 7 comes before the colours, so a reader reaches chunk 2 only by stepping over the
    // first one by its length.
    Bytes extension = pic::chunk(7, {1, 2, 3});
    const Bytes colours = pic::chunk(2, pic::colours({10, 20, 30}));
    extension.insert(extension.end(), colours.begin(), colours.end());
    seed("pic_reader", "unknown_then_colors", pic::picFile(points, extension));
    // Three bare bytes, not built by chunk(), stand where an extension would begin.
    seed("pic_reader", "short_extension", pic::picFile(points, {9, 9, 9}));
    // Passes 5000 although only three points are given, which sets the stated number against the
    // length of the file.
    seed("pic_reader", "count_too_large", pic::picFile(points, {}, 4, std::nullopt, 5000));
    seed("pic_reader", "empty", pic::picFile({}));
}

// One engine input: settings, geometry, slice sizes.
Bytes engineSeed(std::uint8_t flags,
                 const std::vector<std::vector<std::pair<double, double>>>& lines, bool closed,
                 const std::vector<std::uint16_t>& slices, double colorDelay = 0.0,
                 bool hostile = false) {
    Layout l;
    // Bits of flags decide which optional blocks follow: 4 adds the colour block and 64 the grid
    // block below. A block and its bit must go together, or everything written after it is read at
    // the wrong place.
    l.u8(0).u8(flags);
    // Pad fps and phase, tick interval, corner holds, power-reduce delays, overlap, DGC delays,
    // blanking times, colour delay, soft-edge borders, brush delay.
    const double values[] = {0,     0,          1,   0.05,  0.2,  0.053, 0.09,
                             0.15,  0.2,        1.0, -0.16, 0.11, 0.074, 0.185,
                             0.074, colorDelay, 0.1, 0.1,   0.1,  0.1,   3.0};
    for (const double v : values) {
        // Replaces both 0.2 entries, the fifth and the ninth. The exact comparison works because
        // the table holds the same literal. A colorDelay of 0.2 would be replaced as well; the
        // calls below pass 0 or -0.5. NaN takes one byte where a real takes five, so the later
        // fields move forward.
        if (hostile && v == 0.2) {
            l.nan();
        } else {
            l.real(v);
        }
    }
    l.real(0.04).real(0.04);
    // Each curve is a count byte followed by that many coordinates.
    l.u8(3).coordinate(0).coordinate(0.5).coordinate(1);  // corner-hold curve
    l.u8(1).coordinate(0);                                // power-reduce curve
    l.u8(0);                                              // no brightness curve
    if (flags & 4) {
        // The offset from 400 is halved to fit a byte, and integer division drops an odd
        // remainder: 638 gives 119, 525 gives 62.
        for (int i = 0; i < 5; ++i) {
            l.u8(0)
                .u8(static_cast<std::uint8_t>((std::array{638, 525, 445, 577, 488}[i] - 400) / 2))
                .real(5000);
        }
        // Kind 0 carries a fraction as a byte out of 255, cut down: 0.64 becomes 163.
        for (const double c : {0.64, 0.33, 0.30, 0.60, 0.15, 0.06, 0.3127, 0.3290}) {
            l.u8(0).u8(static_cast<std::uint8_t>(c * 255));
        }
    }
    // The eight coordinates alternate between -0.01 and 0.01, a small shift in both directions.
    if (flags & 64) {
        l.u8(2).u8(2).u8(1);
        for (int i = 0; i < 8; ++i) {
            l.coordinate(i % 2 ? 0.01 : -0.01);
        }
    }
    // Points of all lines go into one flat list whose length is a single byte, so a seed can hold
    // at most 255 of them.
    std::size_t count = 0;
    for (const auto& line : lines) {
        count += line.size();
    }
    l.u8(static_cast<std::uint32_t>(count));
    for (const auto& line : lines) {
        for (const auto& [x, y] : line) {
            // A hostile seed turns an x above 0.7 into 1e30. In far_outside this catches 1.5,
            // which coordinate() would have written as it is; -3 and the y of -2.5 become -1e30
            // there anyway.
            hostile&& x > 0.7 ? l.u8(3).u8(1) : l.coordinate(x);
            l.coordinate(y);
        }
    }
    l.u8(hostile ? 0x20 | 0x01 : 0);  // attributes present: DGC and step factor when hostile
    if (hostile) {
        // Two values for each point, NaN at every third place from the first. With three points,
        // places 0 and 3 are NaN and the other four are 0.5.
        for (std::size_t i = 0; i < 2 * count; ++i) {
            i % 3 ? l.coordinate(0.5) : l.nan();
        }
    }
    l.u8(static_cast<std::uint32_t>(lines.size()));
    // Runs on across the lines so that each line names its own points in the flat list: a triangle
    // followed by a two-point line uses 0, 1, 2 and then 3, 4.
    std::uint32_t next = 0;
    for (const auto& line : lines) {
        l.u8(static_cast<std::uint32_t>(line.size()));
        for (std::size_t i = 0; i < line.size(); ++i) {
            l.u8(next++);
        }
        l.u8(closed ? 1 : 0);
    }
    // The slice sizes carry no count, so they have to stay the last thing written.
    for (const std::uint16_t n : slices) {
        l.u16(n);
    }
    return l.bytes;
}

void engineSeeds() {
    const std::vector<std::pair<double, double>> triangle = {{-0.9, -0.9}, {0.9, 0.8}, {0.2, -0.7}};
    const std::vector<std::pair<double, double>> line = {{0, 0}, {0.5, 0}};
    // The slice of 1 between two longer ones makes the engine stop and resume within a very short
    // step.
    seed("laser_engine", "open_line", engineSeed(8, {line}, false, {500, 1, 300}));
    seed("laser_engine", "closed_triangle", engineSeed(8, {triangle, line}, true, {2000, 2000}));
    seed("laser_engine", "padded_ticks", engineSeed(8 | 2, {triangle}, true, {700, 13, 4000}, 0.0));
    seed("laser_engine", "color_conversion", engineSeed(8 | 4, {triangle}, false, {1500}));
    seed("laser_engine", "grid_warp_soft_edge",
         engineSeed(16 | 32 | 64, {triangle}, true, {900, 900}));
    seed("laser_engine", "color_delay",
         engineSeed(8 | 1, {triangle, line}, false, {64, 64, 1000}, -0.5));
    // The only seed with hostile set: its points lie beyond the range on several sides, and NaN
    // replaces some settings and attributes.
    seed("laser_engine", "far_outside",
         engineSeed(8, {{{-3, 0.3}, {1.5, 0.3}, {0.5, -2.5}}}, false, {3000}, 0, true));
}

Bytes chopSeed(const std::vector<float>& values, std::uint8_t shape = 0) {
    Layout l;
    l.u8(shape);
    for (const float v : values) {
        // Values must lie in 0..1: a negative one has no defined conversion to an unsigned number,
        // and one above 1 would wrap in the byte.
        l.u8(0).u8(static_cast<std::uint32_t>(v * 255));
    }
    l.u8(0);
    return l.bytes;
}

void chopSeeds() {
    seed("color_space_chop", "rec709",
         chopSeed({0.64f, 0.33f, 0.30f, 0.60f, 0.15f, 0.06f, 0.3127f, 0.329f}));
    seed("color_space_chop", "zeros", chopSeed({0, 0, 0, 0, 0, 0, 0, 0}));
    // The last pair adds up to 1.5, while the x and y of a real chromaticity add up to 1 at most.
    seed("color_space_chop", "white_outside",
         chopSeed({0.64f, 0.33f, 0.30f, 0.60f, 0.15f, 0.06f, 0.8f, 0.7f}));
    Layout curve;
    // Read by the lookup curve target as shape 0, which leaves the bounds at 0 and 1, then 1 + 1 %
    // 3 = 2 channels and 5 samples.
    curve.u8(0).u8(1).u8(5);
    // The target maps a byte v to v / 200 - 0.1, so 0 gives -0.1 and 255 gives 1.175. The ramp
    // therefore passes both bounds and exercises the clamping.
    for (const std::uint8_t v : {0, 50, 100, 150, 255}) {
        curve.u8(0).u8(v);
    }
    // Any value but 0 here keeps the first channel's pointer; 0 would make it null and the target
    // would expect no curve.
    curve.u8(1);
    seed("lookup_curve", "ramp", curve.bytes);
    // Shape 4 takes the channel count as 2 % 8 - 2 = 0, with 3 samples, so the target must get an
    // empty curve.
    seed("lookup_curve", "no_channels", Layout().u8(4).u8(2).u8(3).bytes);
}

void glowscopeSeeds() {
    seed("stream_naming", "one_stream", text("x\ny\nr\ng\nb"));
    seed("stream_naming", "numbered", text("x1\ny1\nr1\ng1\nb1\nx2\ny2\nr2\ng2\nb2\nextra"));
    // The literal is split before the b because a hex escape takes as many hex digits as follow:
    // without the split, \xa9b would be read as one escape too large for a char.
    seed("stream_naming", "odd_names",
         text("chan\nX_left\n\x7f\nY\nred\nr\nG3\n\xc3\xa9"
              "b\nx"));
    // The ranges include a reversed one, 5-4, and one ending at the largest 32-bit signed integer;
    // the malformed list ends with the number just above it.
    for (const auto& [name, words] : std::vector<std::pair<std::string, std::string>>{
             {"all", "*"},
             {"some", "1 2 3"},
             {"ranges", " 1-3\t5-4 7-2147483647 "},
             {"malformed", "1,2 -3 4- x +5 2147483648"}}) {
        Layout l;
        l.u16(12).raw(text(words));
        seed("stream_selection", name, l.bytes);
    }
}

Bytes datagram(std::uint32_t kind, const std::string& name, std::uint32_t third = 0) {
    fc::DiscoveryMessage m;
    m.kind = kind;
    // Four different bytes, so a reversed byte order shows in the result.
    m.info = 0x01020304;
    m.address = 0x7F000001;
    m.name = name;
    m.third = third;
    return m.encode();
}

void controllerSeeds() {
    seed("discovery_datagram", "announcement",
         datagram(fc::DiscoveryMessage::announcement, "Stage left"));
    seed("discovery_datagram", "removal",
         datagram(fc::DiscoveryMessage::removal, std::string(40, 'n')));
    seed("discovery_datagram", "query", datagram(fc::DiscoveryMessage::firstQuery, "", 1));
    Bytes cut = datagram(fc::DiscoveryMessage::announcement, "Cut");
    // Works on the encoded bytes, so the fields at the front stay as they were encoded.
    cut.resize(30);
    seed("discovery_datagram", "cut_name", cut);

    // Command replies: mode, piece size, the commands, then each reply with its length.
    using ReplyWriter = std::function<void(fc::WireWriter&)>;
    // The number of commands is not written. In each call below the mode is one less than that
    // number, for instance 2 with three commands, and there is one body for each command; keep
    // both true when adding one.
    const auto replies = [](std::uint8_t mode, std::uint8_t piece,
                            std::vector<std::array<std::uint8_t, 3>> commands,
                            const std::vector<ReplyWriter>& bodies) {
        Layout l;
        l.u8(mode).u8(piece);
        for (const auto& c : commands) {
            l.u8(c[0]).u8(c[1]).u8(c[2]);
        }
        for (const ReplyWriter& body : bodies) {
            // A fresh writer for each reply, so that its size covers that reply alone. The size is
            // written as 16 bits, which limits a reply to 65535 bytes.
            fc::WireWriter w;
            body(w);
            const Bytes reply = w.take();
            l.u16(static_cast<std::uint32_t>(reply.size())).raw(reply);
        }
        return l.bytes;
    };
    // Each body opens with an error record, left at its defaults for success. The values behind it
    // fit the command: {3, 0, 3} is answered with three 16-bit values, and the two names follow
    // their own count.
    seed("command_reply", "global_value_names_faders",
         replies(2, 0, {{1, 5, 0}, {2, 0, 0}, {3, 0, 3}},
                 {[](fc::WireWriter& w) { w.error({}).i32(0).f64(2.5); },
                  [](fc::WireWriter& w) { w.error({}).compact(2).text("Show").text("Intro"); },
                  [](fc::WireWriter& w) { w.error({}).u16(1).u16(2).u16(0xFFFE); }}));
    // {4, 0, 2} and {6, 5, 3} get two and three values, as their last number says. Both commands
    // starting with 5 get a reply that states its own count, four and then two.
    seed("command_reply", "shared_buttons_values",
         replies(3, 3, {{4, 0, 2}, {5, 14, 20}, {6, 5, 3}, {5, 60, 4}},
                 {[](fc::WireWriter& w) { w.error({}).f32(1.5f).f32(-1); },
                  [](fc::WireWriter& w) {
                      w.error({}).compact(4).u16(0x8001).u16(0x4002).u16(3).u16(4);
                  },
                  [](fc::WireWriter& w) { w.error({}).f64(1).f64(-2).f64(0.25); },
                  [](fc::WireWriter& w) { w.error({}).compact(2).u16(0xFFFF).u16(0x0001); }}));
    seed("command_reply", "entries_name_text",
         replies(2, 1, {{7, 1, 16}, {8, 1, 1}, {9, 0, 0}},
                 {[](fc::WireWriter& w) { w.error({}).u16(10).u8(0x81).u8(0x03); },
                  [](fc::WireWriter& w) { w.error({}).u16(3).u8('a').u8('b').u8(0x84); },
                  [](fc::WireWriter& w) { w.error({}); }}));
    seed("command_reply", "errors",
         replies(1, 0, {{0, 0, 0}, {2, 1, 0}},
                 {[](fc::WireWriter& w) {
                      w.error({2, 300, "Bad name"});
                  },
                  [](fc::WireWriter& w) {
                      w.error({3, 7, "Disk"}).compact(70000);
                  }}));
    // The three error records with a text still have values behind them, so a reader has to choose
    // between the two.
    seed("command_reply", "warnings_and_refusals",
         replies(3, 2, {{1, 9, 0}, {3, 2, 2}, {7, 0, 3}, {0, 0, 0}},
                 {[](fc::WireWriter& w) {
                      w.error({2, 5, "No value"}).i32(1).f64(9);
                  },
                  [](fc::WireWriter& w) {
                      w.error({1, 2, "Fader warning"}).u16(7).u16(8);
                  },
                  [](fc::WireWriter& w) {
                      w.error({3, 1, "Refused"}).u16(3).u8(5);
                  },
                  [](fc::WireWriter& w) { w.error({}); }}));
    // Built by hand because it differs from replies(): the top bit of the mode is set, one command
    // is followed by two bodies, and neither begins with an error record.
    seed("command_reply", "handshake", [] {
        Layout l;
        l.u8(0x80).u8(0).u8(0).u8(0).u8(0);
        fc::WireWriter versions;
        versions.compact(1).compact(0);
        fc::WireWriter port;
        port.compact(5000);
        const Bytes first = versions.take();
        const Bytes second = port.take();
        l.u16(static_cast<std::uint32_t>(first.size())).raw(first);
        return l.u16(static_cast<std::uint32_t>(second.size())).raw(second).bytes;
    }());

    // Archive reads: piece size, buffer size, the reads, then the stream.
    const auto reads = [](std::uint8_t piece, std::uint8_t capacity, const Bytes& ops,
                          const std::function<void(fc::WireWriter&)>& body) {
        Layout l;
        // The reads are counted in one byte; the stream after them has no length and runs to the
        // end of the input.
        l.u8(piece).u8(capacity).u8(static_cast<std::uint32_t>(ops.size())).raw(ops);
        fc::WireWriter w;
        body(w);
        return l.raw(w.take()).bytes;
    };
    // The stream follows the order of the reads. The three 5s take the first three compact
    // numbers, and the two after "hello" belong together to the single 9.
    seed("archive_reads", "every_item",
         reads(0, 16, {0, 1, 2, 3, 4, 5, 5, 5, 6 | 0x40, 9, 10, 10}, [](fc::WireWriter& w) {
             w.u8(0xAB).u16(0xBEEF).i32(-123456789).f32(1.5f).f64(0.1);
             w.compact(253).compact(65536).compact(-1).text("hello");
             w.compact(1).compact(0);
             w.error({2, 300, "Bad name"}).error({});
         }));
    // The 300-character text is far longer than the buffer of 5 and the pieces of 3, so reading it
    // needs many refills.
    seed("archive_reads", "pieces_and_skips",
         reads(3, 5, {7 | 0x10, 8 | 0x20, 6, 6 | 0x10}, [](fc::WireWriter& w) {
             w.raw(Bytes(40, 0x55)).text(std::string(300, 't')).text("cut");
         }));
    seed("archive_reads", "unbuffered", reads(1, 0, {6 | 0x30, 2, 10}, [](fc::WireWriter& w) {
             w.text(std::string(500, 'u')).i32(7).error({1, 2, "warning"});
         }));

    Layout charset;
    // The leading 1000 is far more than the length of this text; the next seed uses 5, which ends
    // inside its text.
    charset.u16(1000).raw(text("Stage \x81\x84\x01\x01raw\x94\x01\x02 back \xfa\xff"));
    seed("dsp_charset", "raw_runs", charset.bytes);
    Layout limited;
    limited.u16(5).raw(text("\x8e\x99\x9a long text\0after zero"));
    seed("dsp_charset", "limit_and_zero", limited.bytes);

    const auto formatted = [](std::uint8_t held, const std::function<void(Layout&)>& args,
                              std::string_view format) {
        Layout l;
        l.u8(held);
        args(l);
        return l.raw(text(format)).bytes;
    };
    seed("vformat", "texts_and_numbers",
         formatted(
             0,
             [](Layout& l) {
                 // Four arguments, each a kind byte and its value. %.e takes two of them, the real
                 // and then the 3, so %x finds the list used up, which the print model reads as 0.
                 l.u8(4).u8(0).u8(5).raw(text("hello")).u8(2).u32(42).u8(3);
                 l.raw({0x40, 0x09, 0x21, 0xFB, 0x54, 0x44, 0x2D, 0x18}).u8(2).u32(3);
             },
             "%s %d %.e|%x"));
    seed("vformat", "widths_and_reals",
         formatted(
             200,
             [](Layout& l) {
                 // %f uses the first three arguments: the value, 12 and 3. Kind 1 has no bytes of
                 // its own. %m takes it together with 0x80000000, the most negative integer, as
                 // its length; the letters after it find no arguments.
                 l.u8(5)
                     .u8(3)
                     .raw({0x7F, 0xF8, 0, 0, 0, 0, 0, 0})
                     .u8(2)
                     .u32(12)
                     .u8(2)
                     .u32(3)
                     .u8(1)
                     .u8(2)
                     .u32(0x80000000);
             },
             "%f %m %i %p %c %h %k %n %l %r %u"));
    // With 255 characters held no room is left, so the format must add nothing.
    seed("vformat", "full_buffer",
         formatted(
             255, [](Layout& l) { l.u8(0); }, "%%more"));
    // Every real form in both precisions, with and without the . flag's argument.
    seed("vformat", "real_forms",
         formatted(
             0,
             [](Layout& l) {
                 const auto real = [&](double v) {
                     // Writes the exact bits, high word first, so the target gets the same double
                     // with no rounding on the way.
                     const auto bits = std::bit_cast<std::uint64_t>(v);
                     l.u8(3).u32(static_cast<std::uint32_t>(bits >> 32));
                     l.u32(static_cast<std::uint32_t>(bits));
                 };
                 const auto integer = [&](std::int32_t v) {
                     l.u8(2).u32(static_cast<std::uint32_t>(v));
                 };
                 // Must equal the number of real() and integer() calls below.
                 l.u8(11);
                 real(123.456);
                 real(0.1);
                 real(-0.25);
                 integer(3);
                 real(2000000);
                 real(1.0 / 3.0);
                 integer(1);
                 integer(9);
                 real(3.14159);
                 integer(1);
                 integer(9);
             },
             "%u|%^u|%e|%.e|%^e|%f|%^.f"));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_corpora <corpus folder>\n");
        return 2;
    }
    // Has to come before the writers, which are independent of each other and could run in any
    // order.
    root = argv[1];
    ildaSeeds();
    picSeeds();
    engineSeeds();
    chopSeeds();
    glowscopeSeeds();
    controllerSeeds();
    return 0;
}
