/*
 * Finds a request's fields by name and turns a whole request into one line for people. describe
 * walks the fields in recorded order, writes numbers and texts itself and hands lists to
 * describeList. The outcome follows, then the error object and the reason for a malformed request
 * where there is one.
 */
#include "tools/fake_controller/recorded_request.h"

#include <sstream>

#include "tools/fake_controller/command_code.h"

namespace qv::fake_controller {

const FieldValue* RecordedRequest::find(std::string_view name) const {
    // The first match wins if a name occurs twice. The pointer leads into fields and is invalid
    // once that vector reallocates.
    for (const Field& field : fields) {
        if (field.name == name)
            return &field.value;
    }
    return nullptr;
}

namespace {

const char* outcomeName(RecordedRequest::Outcome outcome) {
    // Without a default case, compilers can warn here when an enumerator is added.
    switch (outcome) {
        case RecordedRequest::Outcome::answered:
            return "answered";
        case RecordedRequest::Outcome::failed:
            return "failed as told";
        case RecordedRequest::Outcome::rawReply:
            return "answered with the bytes given";
        case RecordedRequest::Outcome::dropped:
            return "dropped as told";
        case RecordedRequest::Outcome::malformed:
            return "malformed";
    }
    return "?";
}

// Lists show their length and first elements; people read these lines.
template <class T>
void describeList(std::ostream& out, const std::vector<T>& list) {
    out << '[' << list.size() << ':';
    for (std::size_t i = 0; i < list.size() && i < 8; ++i) {
        // The unary plus below promotes a byte to int; without it a uint8_t would print as a
        // character.
        if constexpr (std::is_same_v<T, DspFloat>)
            out << ' ' << list[i].value();
        else if constexpr (std::is_same_v<T, Picture>)
            out << " \"" << list[i].name << "\"/" << list[i].pointCount;
        else
            out << ' ' << +list[i];
    }
    out << (list.size() > 8 ? " ...]" : "]");
}

}  // namespace

std::string describe(const RecordedRequest& request) {
    std::ostringstream out;
    out << "#" << request.connection << ' ' << commandName(request.code) << " (" << request.code
        << ")";
    for (const Field& field : request.fields) {
        out << ' ' << field.name << '=';
        std::visit(
            [&](const auto& value) {
                using T = std::decay_t<decltype(value)>;
                // The last branch takes whatever is neither number nor text, so a new FieldValue
                // alternative must be a vector to compile.
                if constexpr (std::is_same_v<T, std::int64_t>)
                    out << value;
                else if constexpr (std::is_same_v<T, std::string>)
                    out << '"' << value << '"';
                else
                    describeList(out, value);
            },
            field.value);
    }
    out << " -> " << outcomeName(request.outcome);
    // A warning shows here too, although its outcome reads "answered".
    if (request.reply.severity != 0)
        out << " (severity " << request.reply.severity << " \"" << request.reply.text << "\")";
    if (!request.problem.empty())
        out << ": " << request.problem;
    return out.str();
}

}  // namespace qv::fake_controller
