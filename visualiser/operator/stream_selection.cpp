/*
 * Turns the text of a stream selection into a set of 0-based stream numbers. parseStreamSelection
 * trims the text, handles a lone star and splits the rest into words; addWord reads each as a
 * number or a range through readNumber, and addRange clips it to the existing streams. Repeated or
 * overlapping words collapse in the set, which iterates in ascending order.
 */
#include "visualiser/operator/stream_selection.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace qv::glowscope {

namespace {

constexpr std::string_view kTrimmed = " \t\r\n";
constexpr std::string_view kWordSeparators = " \t\n\v\f\r";

// An optional sign and decimal digits; anything after the digits is ignored, so "1,2"
// reads as 1. Values outside the 32-bit range cannot be read.
std::optional<int32_t> readNumber(std::string_view text) {
    std::size_t pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    const std::size_t digitsStart = pos;
    int64_t magnitude = 0;
    constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        // Clamping one past the limit keeps long digit strings from overflowing, and the clamped
        // 2147483649 is still rejected with either sign, while -2147483648 is accepted.
        magnitude = std::min(magnitude * 10 + (text[pos] - '0'), kLimit + 1);
        ++pos;
    }
    if (pos == digitsStart) {
        return std::nullopt;
    }
    const int64_t value = negative ? -magnitude : magnitude;
    if (value < std::numeric_limits<int32_t>::min() ||
        value > std::numeric_limits<int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<int32_t>(value);
}

// Adds the 0-based numbers of every stream from first to last (1-based, inclusive) that
// exists; only the overlap with 1..count is walked, so huge ranges cost nothing.
void addRange(std::set<int32_t>& streams, int32_t first, int32_t last, int32_t count) {
    // With five streams, "3-9" adds 2, 3 and 4. A lone "0" gives the empty span 1 to 0: it adds
    // nothing, yet is not malformed. The 64-bit counter can step past the largest 32-bit count.
    const int64_t from = std::max<int64_t>(first, 1);
    const int64_t to = std::min<int64_t>(last, count);
    for (int64_t v = from; v <= to; ++v) {
        streams.insert(static_cast<int32_t>(v - 1));
    }
}

// Returns false for a malformed word.
bool addWord(std::set<int32_t>& streams, std::string_view word, int32_t count) {
    // The first dash splits the word, so "-3" and "3-" are refused and "1-3-5" reads as 1 to 3,
    // since readNumber stops at the second dash.
    const std::size_t dash = word.find('-');
    if (dash == std::string_view::npos) {
        const std::optional<int32_t> number = readNumber(word);
        if (!number) {
            return false;
        }
        addRange(streams, *number, *number, count);
        return true;
    }
    if (dash == 0 || dash + 1 == word.size()) {
        return false;
    }
    const std::optional<int32_t> first = readNumber(word.substr(0, dash));
    const std::optional<int32_t> last = readNumber(word.substr(dash + 1));
    if (!first || !last || *first > *last) {
        return false;
    }
    addRange(streams, *first, *last, count);
    return true;
}

}  // namespace

StreamSelection parseStreamSelection(std::string_view text, int32_t completeCount) {
    StreamSelection selection;
    const std::size_t begin = text.find_first_not_of(kTrimmed);
    if (begin == std::string_view::npos) {
        return selection;
    }
    text = text.substr(begin, text.find_last_not_of(kTrimmed) - begin + 1);
    // The star counts only as the whole text; as one word among others, as in "1 *", it is
    // malformed.
    if (text == "*") {
        addRange(selection.streams, 1, completeCount, completeCount);
        return selection;
    }
    std::size_t pos = 0;
    while (true) {
        const std::size_t start = text.find_first_not_of(kWordSeparators, pos);
        if (start == std::string_view::npos) {
            break;
        }
        // The last word has no separator after it; the minimum turns npos into the text's end.
        const std::size_t end = std::min(text.find_first_of(kWordSeparators, start), text.size());
        if (!addWord(selection.streams, text.substr(start, end - start), completeCount)) {
            selection.malformed = true;
        }
        pos = end;
    }
    return selection;
}

}  // namespace qv::glowscope
