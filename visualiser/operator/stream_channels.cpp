/*
 * Groups the channels of an input into laser streams by name and order. An x opens a new stream,
 * and the y, r, g and b channels after it fill that stream's slots until the next x. Streams are
 * numbered from 0 in the order of their x channels, whether complete or not.
 */
#include "visualiser/operator/stream_channels.h"

namespace qv::glowscope {

std::string lettersToLower(std::string_view name) {
    std::string letters;
    letters.reserve(name.size());
    // Keeps ASCII letters alone, so "X1" and "x" both become "x", while "tx1" becomes "tx" and
    // matches no channel.
    for (char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 'A' && byte <= 'Z') {
            letters.push_back(static_cast<char>(byte - 'A' + 'a'));
        } else if (byte >= 'a' && byte <= 'z') {
            letters.push_back(c);
        }
    }
    return letters;
}

namespace {

std::string_view channelName(const OP_CHOPInput& input, int32_t index) {
    if (input.nameData == nullptr) {
        return {};
    }
    const char* name = input.getChannelName(index);
    return name != nullptr ? std::string_view(name) : std::string_view();
}

}  // namespace

std::vector<StreamChannels> findStreams(const OP_CHOPInput& input) {
    std::vector<StreamChannels> streams;
    for (int32_t i = 0; i < input.numChannels; ++i) {
        const std::string letters = lettersToLower(channelName(input, i));
        if (letters == "x") {
            StreamChannels found;
            found.stream = static_cast<int32_t>(streams.size());
            found.x = i;
            streams.push_back(found);
            continue;
        }
        // Channels before the first x belong to no stream.
        if (streams.empty()) {
            continue;
        }
        StreamChannels& last = streams.back();
        // A slot still at -1 is free. The first match wins, so a second y in the same stream is
        // ignored.
        if (last.y == -1 && letters == "y") {
            last.y = i;
        } else if (last.r == -1 && letters == "r") {
            last.r = i;
        } else if (last.g == -1 && letters == "g") {
            last.g = i;
        } else if (last.b == -1 && letters == "b") {
            last.b = i;
        }
    }
    return streams;
}

}  // namespace qv::glowscope
