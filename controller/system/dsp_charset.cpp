#include "controller/system/dsp_charset.h"

#include <algorithm>

namespace hsdsp {
namespace {

constexpr unsigned char kRawMark = 0x01;
constexpr unsigned char kRawOpen = 0x01;
constexpr unsigned char kRawClose = 0x02;

// One walk over a text in the controller's layout: raw runs pass through, every other byte goes
// to convert(index, byte). Stops early when convert answers false.
template <class Convert>
void WalkText(std::string_view text, Convert&& convert) {
    const auto byte = [&](std::size_t i) {
        return i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
    };
    bool raw = false;
    std::size_t i = 0;
    while (byte(i) != 0) {
        const unsigned char c = byte(i);
        if (c == kRawMark && (byte(i + 1) == kRawOpen || byte(i + 1) == kRawClose)) {
            raw = byte(i + 1) == kRawOpen;
            i += 2;
        } else if (raw) {
            // A mark byte that opens or closes nothing is an ordinary raw byte: step over it,
            // or the walk would stand still on it.
            ++i;
        } else {
            if (!convert(i, c))
                return;
            ++i;
        }
    }
}

bool NeedsConversion(std::string_view text, const CharTable& table) {
    bool needed = false;
    WalkText(text, [&](std::size_t, unsigned char c) {
        needed = table[c] != c;
        return !needed;
    });
    return needed;
}

// Writes text.size() bytes to out.
void Convert(std::string_view text, char* out, const CharTable& table) {
    std::size_t end = 0;
    while (end < text.size() && text[end] != 0)
        ++end;
    for (std::size_t i = 0; i < text.size(); ++i)
        out[i] = i < end ? text[i] : '\0';
    WalkText(text, [&](std::size_t i, unsigned char c) {
        const unsigned char mapped = table[c];
        out[i] = static_cast<char>(mapped != 0 ? mapped : ' ');
        return true;
    });
}

std::string_view Bytes(const AString& text) {
    return {text.GetText(), static_cast<std::size_t>(text.GetLength())};
}

AString ConvertText(const AString& text, const CharTable& table) {
    if (!NeedsConversion(Bytes(text), table))
        return text;
    AString converted;
    if (char* out = converted.AllocBuffer(text.GetLength()))
        Convert(Bytes(text), out, table);
    return converted;
}

}  // namespace

AString DspTextToAnsi(const AString& text) {
    return ConvertText(text, kDspToAnsi);
}

AString AnsiTextToDsp(const AString& text) {
    return ConvertText(text, kAnsiToDsp);
}

AString DspTextToAnsi(std::string_view controllerText, std::size_t limit) {
    const auto largest = static_cast<std::size_t>(kMaxBlockBytes - 1);
    const std::size_t kept = std::min({controllerText.size(), limit, largest});
    AString converted;
    if (char* out = converted.AllocBuffer(static_cast<std::int64_t>(kept)))
        Convert(controllerText.substr(0, kept), out, kDspToAnsi);
    return converted;
}

}  // namespace hsdsp
