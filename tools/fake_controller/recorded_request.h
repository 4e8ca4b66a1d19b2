// One request as the fake controller received it: the command code, every field decoded in
// wire order under its name, the raw bytes, and what the fake did with it.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tools/fake_controller/controller_error.h"
#include "tools/fake_controller/dsp_float.h"
#include "tools/fake_controller/picture.h"

namespace qv::fake_controller {

// Integers (compacts, bytes, words, truth bytes) as int64; texts as their bytes.
using FieldValue =
    std::variant<std::int64_t, std::string, std::vector<std::uint8_t>, std::vector<std::uint16_t>,
                 std::vector<float>, std::vector<DspFloat>, std::vector<Picture>>;

struct Field {
    std::string name;
    FieldValue value;

    bool operator==(const Field&) const = default;
};

struct RecordedRequest {
    enum class Outcome {
        answered,   // with the command's outcome (or an injected warning)
        failed,     // with an injected error instead of the outcome
        rawReply,   // with injected bytes
        dropped,    // connection closed without a reply, as told
        malformed,  // could not be read; connection closed (see problem)
    };

    std::uint64_t connection = 0;  // command connections are numbered from 1 in accept order
    std::int64_t code = -1;
    std::vector<Field> fields;
    std::vector<std::uint8_t> raw;
    Outcome outcome = Outcome::answered;
    ControllerError reply;  // the error object sent, when one was
    std::string problem;    // why a malformed request could not be read

    bool has(std::string_view name) const { return find(name) != nullptr; }
    // The named field; throws std::out_of_range when it is missing or of another type.
    template <class T>
    const T& get(std::string_view name) const {
        const FieldValue* value = find(name);
        if (value == nullptr || !std::holds_alternative<T>(*value))
            throw std::out_of_range("request " + std::to_string(code) + " has no field \"" +
                                    std::string(name) + "\" of that type");
        return std::get<T>(*value);
    }
    std::int64_t integer(std::string_view name) const { return get<std::int64_t>(name); }
    const std::string& text(std::string_view name) const { return get<std::string>(name); }

  private:
    const FieldValue* find(std::string_view name) const;
};

// One line for people: "#3 ExeCmd (1) timeout=100 command_line="ROOT" -> answered".
std::string describe(const RecordedRequest& request);

}  // namespace qv::fake_controller
