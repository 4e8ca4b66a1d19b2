// Glowscope's stream selection text: two bytes of complete-stream count, then the text.
// Oracle: an independent reading of the rule ("*" for all; words of numbers and ranges
// counted from 1; a word that cannot be read marks the text malformed and adds nothing), and
// only streams that exist are selected.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <string_view>

#include "fuzz/fuzz_bytes.h"
#include "visualiser/operator/stream_selection.h"

using namespace qv::glowscope;
using qv::fuzz::check;

namespace {

// A sign, then at least one digit; what follows the digits does not count.
std::optional<int64_t> number(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    // from_chars would take a second sign.
    if (text.empty() || text[0] < '0' || text[0] > '9') {
        return std::nullopt;
    }
    int64_t magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (error != std::errc()) {
        return std::nullopt;
    }
    const int64_t value = negative ? -magnitude : magnitude;
    if (value < std::numeric_limits<int32_t>::min() ||
        value > std::numeric_limits<int32_t>::max()) {
        return std::nullopt;
    }
    return value;
}

StreamSelection expected(std::string_view text, int32_t count) {
    StreamSelection out;
    const auto add = [&](int64_t first, int64_t last) {
        for (int64_t v = std::max<int64_t>(first, 1); v <= std::min<int64_t>(last, count); ++v) {
            out.streams.insert(static_cast<int32_t>(v - 1));
        }
    };
    const auto isTrimmed = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && isTrimmed(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isTrimmed(text.back())) {
        text.remove_suffix(1);
    }
    if (text == "*") {
        add(1, count);
        return out;
    }
    const auto isSpace = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    };
    std::size_t i = 0;
    while (i < text.size()) {
        if (isSpace(text[i])) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < text.size() && !isSpace(text[j])) {
            ++j;
        }
        const std::string_view word = text.substr(i, j - i);
        i = j;
        const std::size_t dash = word.find('-');
        std::optional<int64_t> first;
        std::optional<int64_t> last;
        if (dash == std::string_view::npos) {
            first = last = number(word);
        } else if (dash > 0 && dash + 1 < word.size()) {
            first = number(word.substr(0, dash));
            last = number(word.substr(dash + 1));
        }
        if (!first || !last || *first > *last) {
            out.malformed = true;
            continue;
        }
        add(*first, *last);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qv::fuzz::FuzzBytes in(data, size);
    const int32_t count = in.u16() % 1100;
    const auto rest = in.rest();
    const std::string_view text(reinterpret_cast<const char*>(rest.data()), rest.size());
    const StreamSelection selection = parseStreamSelection(text, count);
    const StreamSelection reference = expected(text, count);
    check(selection.streams == reference.streams, "the streams the rule selects");
    check(selection.malformed == reference.malformed, "malformed exactly when a word is");
    for (const int32_t s : selection.streams) {
        check(s >= 0 && s < count, "only streams that exist");
    }
    return 0;
}
