// The conversion of controller texts to Windows-1252 and back, on any bytes: two bytes of
// limit, then the text. Oracles: an independent walk of the rule (raw runs opened by 01 01 and
// closed by 01 02 pass unchanged with their marks, every other byte maps through the table or
// becomes a space, everything from the first 0 byte on becomes 0); the length is kept; a text
// whose every converted byte has a counterpart comes back unchanged from the round trip.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "controller/system/a_string.h"
#include "controller/system/dsp_charset.h"
#include "fuzz/fuzz_bytes.h"

using namespace hsdsp;
using qv::fuzz::check;

namespace {

struct Expected {
    std::string text;
    bool reversible = true;
};

Expected expected(std::string_view in, const CharTable& table) {
    Expected out;
    out.text.assign(in.size(), '\0');
    bool raw = false;
    for (std::size_t i = 0; i < in.size() && in[i] != 0; ++i) {
        const auto c = static_cast<unsigned char>(in[i]);
        const unsigned char next = i + 1 < in.size() ? static_cast<unsigned char>(in[i + 1]) : 0;
        if (c == 1 && (next == 1 || next == 2)) {
            raw = next == 1;
            out.text[i] = in[i];
            out.text[i + 1] = in[i + 1];
            ++i;
        } else if (raw) {
            out.text[i] = in[i];
        } else {
            out.text[i] = static_cast<char>(table[c] != 0 ? table[c] : ' ');
            out.reversible = out.reversible && table[c] != 0;
        }
    }
    return out;
}

AString bytesText(std::string_view bytes) {
    AString text;
    if (char* out = text.AllocBuffer(static_cast<std::int64_t>(bytes.size()))) {
        std::memcpy(out, bytes.data(), bytes.size());
    }
    return text;
}

std::string_view view(const AString& text) {
    return {text.GetText(), static_cast<std::size_t>(text.GetLength())};
}

// An unchanged text comes back as it was: the bytes after its first 0 are not cleared then.
bool sameUpToZero(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    const std::size_t end = std::min(a.find('\0'), a.size());
    return a.substr(0, end) == b.substr(0, end) &&
           b.substr(end).find_first_not_of(std::string_view("\0", 1)) == std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qv::fuzz::FuzzBytes in(data, size);
    const std::size_t limit = in.u16();
    const auto rest = in.rest();
    const std::string_view text(reinterpret_cast<const char*>(rest.data()), rest.size());

    const std::string_view kept = text.substr(0, std::min(text.size(), limit));
    const AString fromController = DspTextToAnsi(text, limit);
    check(view(fromController) == expected(kept, kDspToAnsi).text,
          "a controller text converts as the rule says, cut at the limit");

    const AString whole = bytesText(text);
    const Expected toAnsi = expected(text, kDspToAnsi);
    const AString ansi = DspTextToAnsi(whole);
    check(sameUpToZero(view(ansi), toAnsi.text), "texts convert to Windows-1252 by the rule");
    const Expected toDsp = expected(text, kAnsiToDsp);
    check(sameUpToZero(view(AnsiTextToDsp(whole)), toDsp.text),
          "texts convert to the controller set by the rule");
    if (toAnsi.reversible) {
        std::string cleared(text);
        std::fill(
            cleared.begin() + static_cast<std::ptrdiff_t>(std::min(text.find('\0'), text.size())),
            cleared.end(), '\0');
        check(sameUpToZero(view(AnsiTextToDsp(ansi)), cleared),
              "a text with a counterpart for every byte survives the round trip");
    }
    return 0;
}
