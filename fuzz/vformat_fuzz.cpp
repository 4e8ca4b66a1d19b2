// The framework's formatted print with any format and hostile arguments: any directives, flags
// and widths; texts, integers and reals of the wrong kind, missing, null, huge or not numbers;
// a buffer already holding text of any length, with or without its terminating 0. Layout: the
// buffer's text length, the argument count, the arguments, then the format. Oracles: the buffer
// holds what a model of the print written from its rules gives (fuzz/print_model.h), byte for
// byte up to its terminating 0; the text already in the buffer stays; the result ends with a 0
// inside the 256 bytes; nothing is written outside the buffer (the sanitizer watches its exact
// allocation).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "controller/system/format.h"
#include "fuzz/fuzz_bytes.h"
#include "fuzz/print_model.h"

using namespace hsdsp;
using qv::fuzz::check;
using qv::fuzz::FuzzBytes;
namespace print_model = qv::fuzz::print_model;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzBytes in(data, size);
    const std::size_t held = in.u8() % 257;  // 256: a full buffer without a 0
    const std::size_t argumentCount = in.u8() % 12;
    std::vector<std::string> texts;
    texts.reserve(argumentCount);
    std::vector<FormatArg> arguments;
    for (std::size_t i = 0; i < argumentCount; ++i) {
        switch (in.u8() % 4) {
            case 0: {
                const auto text = in.take(in.u8() % 40);
                texts.emplace_back(text.begin(), text.end());
                arguments.emplace_back(texts.back().c_str());
                break;
            }
            case 1:
                arguments.emplace_back(static_cast<const char*>(nullptr));
                break;
            case 2:
                arguments.emplace_back(in.i32());
                break;
            default:
                arguments.emplace_back(in.f64());
                break;
        }
    }
    const auto rest = in.rest();
    const std::string format(rest.begin(), rest.end());

    const auto buffer = std::make_unique<char[]>(kFormatBufferSize);
    std::memset(buffer.get(), 'h', held);
    if (held < kFormatBufferSize) {
        std::memset(buffer.get() + held, 0, kFormatBufferSize - held);
    }
    const std::size_t kept = std::min(held, kFormatTextLimit);
    VFormatArgs(format.c_str(), buffer.get(), arguments);
    check(std::string(buffer.get(), kept) == std::string(kept, 'h'), "the text held stays");
    check(std::memchr(buffer.get(), 0, kFormatBufferSize) != nullptr, "the result ends with a 0");
    check(std::strlen(buffer.get()) >= kept, "the text held is not cut");

    const print_model::Printed want = print_model::print(format, std::string(kept, 'h'), arguments);
    check(std::memcmp(buffer.get(), want.text.data(), want.text.size()) == 0,
          "the text the print model gives");
    check(!want.whole || buffer[want.text.size()] == 0, "the model's text, and no more");
    return 0;
}
