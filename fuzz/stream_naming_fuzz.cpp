// Glowscope's stream naming on any channel names: the input is the names, one a line (a line
// of the single byte 7F stands for a null name; a first byte 7F for a missing name array).
// Oracle: an independent reading of the rule, a stream at each name whose letters are "x",
// taking the first y, r, g and b after it, and names reduced to lower-case ASCII letters only.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "CPlusPlus_Common.h"
#include "fuzz/fuzz_bytes.h"
#include "visualiser/operator/stream_channels.h"

using namespace qv::glowscope;
using qv::fuzz::check;

namespace {

std::string letters(std::string_view name) {
    std::string out;
    for (const unsigned char c : name) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            out.push_back(static_cast<char>(c | 0x20));
        }
    }
    return out;
}

std::vector<StreamChannels> expectedStreams(const std::vector<const char*>& names, bool array) {
    std::vector<StreamChannels> streams;
    const std::size_t n = names.size();
    std::vector<std::string> reduced(n);
    for (std::size_t i = 0; i < n; ++i) {
        reduced[i] = array && names[i] ? letters(names[i]) : "";
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (reduced[i] != "x") {
            continue;
        }
        StreamChannels s;
        s.stream = static_cast<int32_t>(streams.size());
        s.x = static_cast<int32_t>(i);
        int32_t* fields[] = {&s.y, &s.r, &s.g, &s.b};
        const char* wanted[] = {"y", "r", "g", "b"};
        for (std::size_t j = i + 1; j < n && reduced[j] != "x"; ++j) {
            for (std::size_t f = 0; f < 4; ++f) {
                if (*fields[f] == -1 && reduced[j] == wanted[f]) {
                    *fields[f] = static_cast<int32_t>(j);
                }
            }
        }
        streams.push_back(s);
    }
    return streams;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const bool array = !(size > 0 && data[0] == 0x7F && (size == 1 || data[1] != '\n'));
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    std::vector<const char*> names;
    for (const std::string& line : lines) {
        names.push_back(line == "\x7F" ? nullptr : line.c_str());
    }

    OP_CHOPInput input{};
    input.numChannels = static_cast<int32_t>(names.size());
    input.numSamples = 1;
    input.nameData = array ? names.data() : nullptr;
    const std::vector<StreamChannels> streams = findStreams(input);
    check(streams == expectedStreams(names, array), "streams as the naming rule gives them");

    for (const std::string& line : lines) {
        const std::string reduced = lettersToLower(line);
        check(reduced == letters(line), "names keep their ASCII letters, lower-cased");
    }
    return 0;
}
