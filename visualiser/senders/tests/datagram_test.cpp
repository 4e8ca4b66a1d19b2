/*
 * Checks the five programs' datagrams byte by byte and field by field, together with the checksum,
 * the key generator and the UDP sink beneath them. Most tests call sendOnce(), which sends one
 * frame through a new sender into a recording sink and returns both the raw and the decoded
 * datagrams. Expected values come from a second implementation, the decoder's own layouts and CRC,
 * or from the standard library's engine, so that a mistake in the sending code is not repeated in
 * the check.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/udp_socket.h"
#include "testing/visualiser/recording_sink.h"
#include "testing/visualiser/sender_fixtures.h"
#include "testing/visualiser/stderr_capture.h"
#include "visualiser/decoder/datagram_decoder.h"
#include "visualiser/senders/crc32.h"
#include "visualiser/senders/datagram_layout.h"
#include "visualiser/senders/mersenne_twister.h"
#include "visualiser/senders/udp_datagram_sink.h"

using qv::PackedPoint;
using qv::test::recordingEnvironment;
using qv::test::RecordingSink;
using qv::test::SentDatagram;

namespace {

// The program is given by the caller, so a datagram laid out for another program counts as a
// failure. A datagram that fails is left out, and the result is then shorter than the input.
std::vector<dd::Datagram> decodeAll(dd::Program program, const std::vector<SentDatagram>& sent) {
    std::vector<dd::Datagram> out;
    for (const SentDatagram& s : sent) {
        auto d = dd::decode(program, s.bytes);
        EXPECT_TRUE(d.ok()) << d.error().text;
        if (d)
            out.push_back(std::move(d).value());
    }
    return out;
}

// raw[i] and decoded[i] describe the same datagram as long as everything decodes.
struct Sent {
    std::vector<SentDatagram> raw;
    std::vector<dd::Datagram> decoded;
};

// Each call builds a new sender, so the frame counter is 0 and the keys depend on seed alone.
Sent sendOnce(dd::Program program, const std::vector<PackedPoint>& points, std::uint8_t rate = 48,
              std::uint8_t stream = 3, std::uint32_t seed = 12345) {
    auto sink = std::make_shared<RecordingSink>();
    auto sender = makeSender(program, "TouchDesigner", recordingEnvironment(sink, seed));
    sender->send(points, rate, stream);
    return {sink->sent, decodeAll(program, sink->sent)};
}

std::size_t per(dd::Program p) {
    return dd::layoutOf(p).per;
}

}  // namespace

TEST(Crc32, MatchesThePublishedCheckValue) {
    const std::string check = "123456789";
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(check.data()), check.size());
    EXPECT_EQ(dd::crc32(bytes), 0xCBF43926u);
    EXPECT_EQ(qv::crc32(bytes), 0xCBF43926u);
    // No bytes give 0.
    EXPECT_EQ(qv::crc32({}), 0u);
    // The wide steps and the byte tail agree with the plain table at every length and alignment.
    std::vector<std::uint8_t> data(64);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i * 37 + 11);
    for (std::size_t from = 0; from < 8; ++from) {
        // from shifts the start across eight alignments, and n runs from nothing to the end of the
        // 64 bytes.
        for (std::size_t n = 0; from + n <= data.size(); ++n) {
            const std::span part(data.data() + from, n);
            ASSERT_EQ(qv::crc32(part), dd::crc32(part)) << from << " " << n;
        }
    }
}

// Long buffers go 64 and then 16 bytes a step before the byte tail: every block count, every
// remainder and every alignment, a datagram's covered range and 1 MiB.
TEST(Crc32, LongBuffersAgreeWithThePlainTable) {
    // The 16 spare bytes let the 1 MiB range start at any offset up to 15 without leaving the
    // buffer.
    std::vector<std::uint8_t> data((1u << 20) + 16);
    std::uint32_t s = 7;
    for (std::uint8_t& b : data) {
        s = s * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat after short
        // periods.
        b = static_cast<std::uint8_t>(s >> 24);
    }
    for (std::size_t from = 0; from < 16; ++from) {
        for (std::size_t n = 60; n <= 400; ++n) {
            const std::span part(data.data() + from, n);
            ASSERT_EQ(qv::crc32(part), dd::crc32(part)) << from << " " << n;
        }
        for (std::size_t n : {std::size_t{1454}, std::size_t{1} << 20}) {
            const std::span part(data.data() + from, n);
            ASSERT_EQ(qv::crc32(part), dd::crc32(part)) << from << " " << n;
        }
    }
}

// Draws made one word at a time, across whole rounds of 624, are the standard engine's.
TEST(MersenneTwister, DrawsWhatTheStandardEngineDraws) {
    for (std::uint32_t seed : {0u, 1u, 5489u, 12345u, 0xFFFFFFFFu}) {
        qv::MersenneTwister twister(seed);
        std::mt19937 standard(seed);
        // 2000 draws pass the 624-word refill three times, at 624, 1248 and 1872, where an error
        // in renewing the state would show.
        for (int i = 0; i < 2000; ++i)
            ASSERT_EQ(twister(), standard()) << seed << " " << i;
    }
    // The standard's own check: the 10000th draw from the default seed.
    qv::MersenneTwister twister(5489u);
    for (int i = 1; i < 10000; ++i)
        twister();
    EXPECT_EQ(twister(), 4123659995u);
}

TEST(Datagrams, PackThePublishedPointVectors) {
    struct Case {
        dd::Program program;
        PackedPoint point;
        std::vector<std::uint8_t> bytes;
    };
    const PackedPoint a(0x1234, 0x5678, 0x9A, 0xBC, 0xDE);
    const PackedPoint red(-32767, 0, 255, 0, 0);
    // Positions lose their low nibble: 0x1234 becomes 0x1230, stored low byte first as 30 12.
    // LightConverse inverts the bits of x, so 0x1230 turns into 0xEDCF, and packs the colour as 5,
    // 6 and 5 bits: 0x9A, 0xBC, 0xDE give 0x9DFB. Capture and WYSIWYG store the high bytes 12 and
    // 56, then the two next nibbles, 3 and 7, together as 37.
    const Case cases[] = {
        {dd::Program::glimpse, a, {0x30, 0x12, 0x70, 0x56, 0x9A, 0xBC, 0xDE}},
        {dd::Program::depence, a, {0x30, 0x12, 0x70, 0x56, 0x9A, 0xBE, 0xDF}},
        {dd::Program::lightConverse, a, {0xCF, 0xED, 0x70, 0x56, 0xFB, 0x9D}},
        {dd::Program::capture, a, {0x12, 0x56, 0x37, 0x9A, 0xBC, 0xDE}},
        {dd::Program::wysiwyg, a, {0x12, 0x56, 0x37, 0x9A, 0xBC, 0xDE}},
        {dd::Program::glimpse, red, {0x00, 0x80, 0x00, 0x00, 0xFF, 0x00, 0x00}},
        {dd::Program::lightConverse, red, {0xFF, 0x7F, 0x00, 0x00, 0x00, 0xF8}},
        {dd::Program::capture, red, {0x80, 0x00, 0x00, 0xFF, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        const Sent s = sendOnce(c.program, {c.point});
        ASSERT_EQ(s.decoded.size(), 1u);
        const dd::Layout& l = dd::layoutOf(c.program);
        // The previewer's point stands behind its 20 blanked copies.
        const std::size_t at =
            l.firstPoint + (c.program == dd::Program::glimpse ? 20 : 0) * l.pointBytes;
        const std::vector<std::uint8_t> got(s.decoded[0].plain.begin() + at,
                                            s.decoded[0].plain.begin() + at + l.pointBytes);
        EXPECT_EQ(got, c.bytes) << l.name;
    }
}

TEST(Datagrams, SplitFramesOverAtMost254Datagrams) {
    for (dd::Program program : kPrograms) {
        const std::size_t n = per(program);
        const std::size_t padding = program == dd::Program::glimpse ? 40 : 0;
        struct Case {
            std::size_t points;
            std::vector<std::size_t> counts;  // first, second and last datagram's point counts
            std::size_t datagrams;
        };
        // Sizes are of the list on the wire, so the previewer gets 40 fewer from the caller.
        const Case cases[] = {
            {n, {n}, 1},
            {n + 1, {n, 1}, 2},
            {254 * n + 10, {n, n, n}, 254},
        };
        for (const Case& c : cases) {
            const auto points = testPoints(c.points - padding);
            const Sent s = sendOnce(program, points, 48, 3);
            ASSERT_EQ(s.decoded.size(), c.datagrams) << dd::layoutOf(program).name << c.points;

            // Rebuilds the list as it should be on the wire, with the previewer's dwell points
            // around the caller's, to compare it point by point across datagram borders.
            std::vector<PackedPoint> wire;
            if (padding) {
                wire.insert(wire.end(), 20, {points[0].x, points[0].y, 0, 0, 0});
            }
            wire.insert(wire.end(), points.begin(), points.end());
            if (padding) {
                wire.insert(wire.end(), 20, {points.back().x, points.back().y, 0, 0, 0});
            }

            // next runs on through all datagrams, so a point lost, repeated or swapped at a border
            // shifts the comparison and fails.
            std::size_t next = 0;
            for (std::size_t i = 0; i < s.decoded.size(); ++i) {
                const dd::Datagram& d = s.decoded[i];
                EXPECT_EQ(d.packetNumber, i + 1);
                EXPECT_EQ(d.packetCount, c.datagrams);
                EXPECT_EQ(d.stream, 3);
                EXPECT_EQ(d.frameCounter, 0);
                if (program != dd::Program::lightConverse) {
                    EXPECT_EQ(d.rate, 48);
                }
                for (const dd::Point& p : d.points) {
                    ASSERT_EQ(p, expectedPoint(program, wire[next])) << next;
                    ++next;
                }
            }
            EXPECT_EQ(s.decoded.front().points.size(), c.counts.front());
            if (c.counts.size() > 1) {
                EXPECT_EQ(s.decoded[1].points.size(), c.counts[1]);
            }
            EXPECT_EQ(s.decoded.back().points.size(), c.counts.back());
            EXPECT_EQ(next, std::min(wire.size(), 254 * n));  // the excess is dropped
        }
    }
}

TEST(Datagrams, EmptyFrameIsOneDatagramWithoutPoints) {
    for (dd::Program program : kPrograms) {
        const Sent s = sendOnce(program, {});
        ASSERT_EQ(s.decoded.size(), 1u) << dd::layoutOf(program).name;
        EXPECT_EQ(s.decoded[0].packetNumber, 1);
        EXPECT_EQ(s.decoded[0].packetCount, 1);
        // A frame without points must not reach for a first or last point to dwell at, so the
        // previewer too sends none.
        EXPECT_TRUE(s.decoded[0].points.empty());  // the decoder also checks the zero point area
    }
}

TEST(Datagrams, PreviewerDwellsTwentyBlankedPointsAtEachEnd) {
    const auto one = sendOnce(dd::Program::glimpse, {PackedPoint(1000, -2000, 9, 8, 7)});
    ASSERT_EQ(one.decoded.size(), 1u);
    const auto& pts = one.decoded[0].points;
    ASSERT_EQ(pts.size(), 41u);
    for (std::size_t i = 0; i < 41; ++i) {
        // 1000 is 0x3E8 and becomes 0x3E0, which is 992; -2000 is a multiple of 16 and stays as it
        // is.
        const dd::Point blank{992, -2000, 0, 0, 0};  // 1000 and -2000 without their low nibble
        const dd::Point expected = i == 20 ? dd::Point{992, -2000, 9, 8, 7} : blank;
        EXPECT_EQ(pts[i], expected) << i;
    }
    // 164 points and 40 of dwelling are 204, exactly one datagram. With 165 the last dwell point
    // moves into a second datagram alone, and it must be dark.
    EXPECT_EQ(sendOnce(dd::Program::glimpse, testPoints(164)).decoded.size(), 1u);
    const auto two = sendOnce(dd::Program::glimpse, testPoints(165));
    ASSERT_EQ(two.decoded.size(), 2u);
    ASSERT_EQ(two.decoded[1].points.size(), 1u);
    EXPECT_EQ(two.decoded[1].points[0].r + two.decoded[1].points[0].g, 0);
}

TEST(Datagrams, DestinationsFollowProgramStreamAndPacket) {
    for (dd::Program program : kPrograms) {
        for (std::uint8_t stream : {0, 255}) {
            const Sent s = sendOnce(program, testPoints(2 * per(program)), 48, stream);
            // Twice the capacity fills two datagrams, and the previewer's 40 added points need a
            // third.
            ASSERT_EQ(s.raw.size(), program == dd::Program::glimpse ? 3u : 2u);
            for (std::size_t p = 1; p <= s.raw.size(); ++p) {
                const SentDatagram& d = s.raw[p - 1];
                std::string expected;
                // Three programs have one fixed address whatever the stream. The other two put the
                // stream and the packet number, counted from 1, into the last two octets, so each
                // packet goes to a group of its own.
                switch (program) {
                    case dd::Program::glimpse:
                        expected = "127.0.0.1";
                        break;
                    case dd::Program::capture:
                        expected = "239.255.0.1";
                        break;
                    case dd::Program::wysiwyg:
                        expected = "239.255.1.1";
                        break;
                    default:
                        expected = "239.255." + std::to_string(stream) + "." + std::to_string(p);
                }
                EXPECT_EQ(d.address, expected);
                EXPECT_EQ(d.port, program == dd::Program::glimpse ? 8300 : 5568);
                EXPECT_EQ(s.decoded[p - 1].stream, stream);
            }
        }
    }
}

TEST(Datagrams, SourceNameFillsItsFieldUpToWidthMinusOne) {
    // The full name has 13 characters. The first two programs have room for it, while the other
    // three keep 11, which leaves a zero at the end of their 12-byte fields.
    const std::string expected[] = {"TouchDesigner", "TouchDesigner", "TouchDesign", "TouchDesign",
                                    "TouchDesign"};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(sendOnce(kPrograms[i], {}).decoded.at(0).sourceName, expected[i]);
        auto sink = std::make_shared<RecordingSink>();
        makeSender(kPrograms[i], "", recordingEnvironment(sink))->send({}, 48, 0);
        const auto d = decodeAll(kPrograms[i], sink->sent);
        ASSERT_EQ(d.size(), 1u);
        EXPECT_EQ(d[0].sourceName, "");  // and the decoder checked the field's zeros
    }
}

TEST(Datagrams, KeysComeFromOneFreshGeneratorPerFrame) {
    for (dd::Program program : kPrograms) {
        for (std::uint32_t seed : {0u, 12345u, 0xFFFFFFFFu}) {
            const Sent s = sendOnce(program, testPoints(5 * per(program)), 48, 1, seed);
            // The reference engine starts from the same seed and is drawn once per datagram, so
            // this also fails if the sender skips a draw or changes the order.
            std::mt19937 reference(seed);
            for (const dd::Datagram& d : s.decoded) {
                const std::uint32_t draw = static_cast<std::uint32_t>(reference());
                // For Depence the top bit is cleared after the draw; the draw itself still counts,
                // and the sequence stays in step.
                EXPECT_EQ(d.key, program == dd::Program::depence ? draw & 0x7FFFFFFFu : draw);
            }
        }
    }
    // Depence keys stay below 2^31 for any seed.
    for (std::uint32_t seed = 0; seed < 20; ++seed) {
        for (const dd::Datagram& d :
             sendOnce(dd::Program::depence, testPoints(2000), 48, 0, seed).decoded) {
            EXPECT_LT(d.key, 0x80000000u);
        }
    }
}

TEST(Datagrams, FrameCounterWrapsAndLightConverseCarriesTheClock) {
    auto sink = std::make_shared<RecordingSink>();
    qv::LightConverseSender sender("TouchDesigner", recordingEnvironment(sink, 7, 0xA1B2C3D4u));
    // 255 steps reach the largest value of the one-byte counter, and the step after the first two
    // sends wraps it to 0. Those two sends share 255 because no nextFrame() lies between them.
    for (int i = 0; i < 255; ++i)
        sender.nextFrame();
    sender.send(testPoints(3), 48, 0);
    sender.send(testPoints(3), 48, 1);
    sender.nextFrame();
    sender.send(testPoints(3), 48, 0);
    const auto d = decodeAll(dd::Program::lightConverse, sink->sent);
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[0].frameCounter, 255);
    EXPECT_EQ(d[1].frameCounter, 255);
    EXPECT_EQ(d[2].frameCounter, 0);
    // The time stamp is the clock value given to the environment, unchanged.
    EXPECT_EQ(d[0].timeStamp, 0xA1B2C3D4u);
    EXPECT_FALSE(d[0].rate.has_value());
}

TEST(Datagrams, ThrowingRandomSourceFallsBackToTheClock) {
    auto sink = std::make_shared<RecordingSink>();
    qv::SenderEnvironment env = recordingEnvironment(sink);
    // The exception must stay inside the sender: the frame still goes out, its 300 points filling
    // two Capture datagrams.
    env.randomSeed = []() -> std::uint32_t { throw std::runtime_error("no entropy"); };
    qv::CaptureSender sender("TouchDesigner", env);
    EXPECT_NO_THROW(sender.send(testPoints(300), 48, 0));
    EXPECT_EQ(decodeAll(dd::Program::capture, sink->sent).size(), 2u);
}

// The platform's source is opened once but drawn from for every frame: no two frames of two
// senders start from the same key.
TEST(Datagrams, PlatformRandomSourceSeedsEveryFrameAnew) {
    auto sink = std::make_shared<RecordingSink>();
    qv::SenderEnvironment env = recordingEnvironment(sink);
    // Without a function here the sender turns to the platform's own source.
    env.randomSeed = nullptr;
    qv::CaptureSender capture("TouchDesigner", env);
    qv::WYSIWYGSender wysiwyg("TouchDesigner", env);
    for (int frame = 0; frame < 50; ++frame) {
        capture.send(testPoints(1), 48, 0);
        wysiwyg.send(testPoints(1), 48, 0);
    }
    // Every frame has one point and so one datagram, whose key is the first draw from that frame's
    // seed. Fifty frames from two senders must give 100 different keys; equal seeds would collapse
    // in the set. By chance alone a repeat among 100 values of 32 bits comes about once in a
    // million runs.
    std::set<std::uint32_t> keys;
    for (const SentDatagram& s : sink->sent) {
        const auto program = dd::identify(s.bytes);
        ASSERT_TRUE(program);
        const auto d = dd::decode(*program, s.bytes);
        ASSERT_TRUE(d);
        keys.insert(d->key);
    }
    EXPECT_EQ(keys.size(), 100u);
}

TEST(UdpTransport, ReportsFailuresWithTheSystemsTexts) {
    // Declared before the sink, because the message about the missing socket is expected ahead of
    // both send errors.
    StderrCapture err;
    qv::UdpDatagramSink failed{qv::platform::UdpSocket{}};
    const std::vector<std::uint8_t> bytes(10, 0);
    failed.sendTo(bytes, "127.0.0.1", 9);
    failed.sendTo(bytes, "127.0.0.1", 9);
    std::string text = err.text();
    // The missing socket is reported once, while each of the two sends adds its own error line.
    const std::string created = "Unable to create socket!\n";
    ASSERT_EQ(text.substr(0, created.size()), created);
    text.erase(0, created.size());
    const std::string prefix = "sendto() failed with error code: ";
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(text.substr(0, prefix.size()), prefix) << text;
        const std::size_t end = text.find('\n');
        ASSERT_NE(end, std::string::npos);
        // The number depends on the system, so the test asks only that it is not zero.
        EXPECT_NE(std::stoi(text.substr(prefix.size(), end - prefix.size())), 0);
        text.erase(0, end + 1);
    }
    EXPECT_TRUE(text.empty());
}

TEST(UdpTransport, RejectsAddressTextsBeforeSending) {
    StderrCapture err;
    qv::UdpDatagramSink sink;
    const std::vector<std::uint8_t> bytes(10, 0);
    // 256 is too large for an octet, and "localhost" is a name and not a dotted address; names are
    // not looked up. Two conversion lines and no sendto() line show that neither text led to a
    // send.
    sink.sendTo(bytes, "239.255.256.1", 5568);
    sink.sendTo(bytes, "localhost", 5568);
    EXPECT_EQ(err.text(), "InetPtonW: return code 0\nInetPtonW: return code 0\n");
}
