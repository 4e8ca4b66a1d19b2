// The five target senders by program, test points, and the points a receiver should decode.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "visualiser/decoder/datagram_decoder.h"
#include "visualiser/senders/target_senders.h"

namespace dd = datagram_decoder;

// Supplies the pieces of a round trip through a sender and the decoder: the sender for a program,
// input points, and the points that should come back. expectedPoint applies the precision each
// program's packing loses, so a test can compare decoded points for equality. Nothing is shared
// between calls, and the same seed gives the same points again.
inline std::unique_ptr<qv::VisualizationSender> makeSender(dd::Program program,
                                                           const std::string& name,
                                                           qv::SenderEnvironment environment) {
    switch (program) {
        case dd::Program::glimpse:
            return std::make_unique<qv::QVGlimpseSender>(name, std::move(environment));
        case dd::Program::lightConverse:
            return std::make_unique<qv::LightConverseSender>(name, std::move(environment));
        case dd::Program::depence:
            return std::make_unique<qv::DepenceSender>(name, std::move(environment));
        case dd::Program::capture:
            return std::make_unique<qv::CaptureSender>(name, std::move(environment));
        case dd::Program::wysiwyg:
            return std::make_unique<qv::WYSIWYGSender>(name, std::move(environment));
    }
    // Reached only with a value outside the five cases; the caller then gets a null sender.
    return nullptr;
}

// For tests that loop over the programs; a new program needs an entry here as well as a case in
// makeSender.
inline constexpr dd::Program kPrograms[] = {dd::Program::glimpse, dd::Program::lightConverse,
                                            dd::Program::depence, dd::Program::capture,
                                            dd::Program::wysiwyg};

// Points whose every bit varies, from a fixed-seed generator of the test's own.
inline std::vector<qv::PackedPoint> testPoints(std::size_t n, std::uint32_t seed = 1) {
    std::vector<qv::PackedPoint> points;
    std::uint32_t s = seed;
    const auto next = [&s] {
        s = s * 1664525u + 1013904223u;
        // The lowest bits of such a generator repeat after few steps, the last one merely
        // alternating, so eight are dropped.
        return s >> 8;
    };
    for (std::size_t i = 0; i < n; ++i) {
        // Two separate statements fix the order of the draws; as function arguments their order
        // would be unspecified.
        const std::uint32_t a = next();
        const std::uint32_t b = next();
        points.emplace_back(static_cast<std::int16_t>(a), static_cast<std::int16_t>(a >> 16),
                            static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(b >> 8),
                            static_cast<std::uint8_t>(b >> 16));
    }
    return points;
}

// What survives each program's packing, as the decoder reads it back.
inline dd::Point expectedPoint(dd::Program program, const qv::PackedPoint& p) {
    // Clears the low four bits, which rounds down for negative values too: 100 becomes 96 and -1
    // becomes -16.
    const auto keep12 = [](std::int16_t v) {
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(v) & 0xFFF0u);
    };
    // Six bits survive, and the top two refill the low two: 255 stays 255, 0x83 becomes 0x82.
    const auto depence = [](std::uint8_t c) {
        return static_cast<std::uint8_t>((c & 0xFC) | (c >> 6));
    };
    switch (program) {
        case dd::Program::depence:
            return {keep12(p.x), keep12(p.y), depence(p.r), depence(p.g), depence(p.b)};
        case dd::Program::lightConverse:
            // Five, six and five bits survive with zeros below them, so white comes back as 248,
            // 252, 248.
            return {keep12(p.x), keep12(p.y), static_cast<std::uint8_t>(p.r & 0xF8),
                    static_cast<std::uint8_t>(p.g & 0xFC), static_cast<std::uint8_t>(p.b & 0xF8)};
        default:
            return {keep12(p.x), keep12(p.y), p.r, p.g, p.b};
    }
}
