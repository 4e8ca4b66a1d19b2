#include "tools/fake_controller/command_answer.h"

#include <algorithm>

#include "tools/fake_controller/command_code.h"
#include "tools/fake_controller/wire_writer.h"

namespace qv::fake_controller {

namespace {

ControllerError refusal(const char* text) {
    return {2, 0, text};
}

bool inGlobalValues(std::int64_t first, std::int64_t count) {
    return first >= 0 && count >= 0 && first + count <= ControllerState::kGlobalValueCount;
}

template <class T>
std::size_t index(T value) {
    return static_cast<std::size_t>(value);
}

// The request's values into the slots from its first index on; the decoder has checked the
// range against the slots.
template <class T, std::size_t N>
void storeRange(const RecordedRequest& r, std::array<T, N>& slots) {
    const auto& values = r.get<std::vector<T>>("values");
    std::copy(values.begin(), values.end(), slots.begin() + r.integer("first"));
}

ControllerError listNames(const RecordedRequest& r, ControllerState& s, WireWriter& out) {
    std::vector<std::string> names;
    switch (r.integer("kind")) {
        case 0:
            for (const ControllerState::Catalog& c : s.catalogs)
                names.push_back(c.name);
            break;
        case 1: {
            const ControllerState::Catalog* catalog = s.findCatalog(r.text("catalog"));
            if (catalog == nullptr)
                return refusal("Catalog not found!");
            for (const Picture& p : catalog->pictures)
                names.push_back(p.name);
            break;
        }
        case 2:
            names = s.animations;
            break;
        default:
            return refusal("Invalid list kind!");
    }
    out.compact(static_cast<std::int32_t>(names.size()));
    for (const std::string& name : names)
        out.text(name);
    return {};
}

ControllerError execute(const RecordedRequest& r, ControllerState& s, WireWriter& out) {
    switch (r.code) {
        case kExeCmd:
            s.commandLines.push_back(r.text("command_line"));
            return {};
        case kSetGlobalValues: {
            if (!r.has("values"))
                return {};
            const auto& values = r.get<std::vector<DspFloat>>("values");
            const std::int64_t first = r.integer("first");
            if (!inGlobalValues(first, static_cast<std::int64_t>(values.size())))
                return refusal("Index out of range!");
            if (s.globalValues.size() < index(first) + values.size())
                s.globalValues.resize(index(first) + values.size());
            for (std::size_t i = 0; i < values.size(); ++i)
                s.globalValues[index(first) + i] = values[i].value();
            return {};
        }
        case kSetGlobalText:
            s.globalTexts = {r.text("text1"), r.text("text2"), r.text("text3"), r.text("text4")};
            s.globalTextFlag = r.integer("flag");
            return {};
        case kGetGlobalValue: {
            if (r.text("variable") != "GlobalValue")
                return refusal("Unknown variable!");
            if (!inGlobalValues(r.integer("index"), 1))
                return refusal("Index out of range!");
            out.i32(0).f64(s.globalValue(r.integer("index")));
            return {};
        }
        case kGetNames:
            return listNames(r, s, out);
        case kSetPicture:
            for (const Picture& picture : r.get<std::vector<Picture>>("pictures"))
                s.storePicture(r.text("catalog"), picture);
            return {};
        case kSetFaderValues:
            storeRange(r, s.faderValues);
            return {};
        case kGetFaderValues:
            for (std::int64_t i = r.integer("first"); i <= r.integer("last"); ++i)
                out.u16(s.faderValues[index(i)]);
            return {};
        case kSetSharedVars:
            storeRange(r, s.sharedVars);
            return {};
        case kGetSharedVars:
            for (std::int64_t i = r.integer("first"); i <= r.integer("last"); ++i)
                out.f32(s.sharedVars[index(i)]);
            return {};
        case kGoto:
            s.gotos.emplace_back(r.integer("a"), r.integer("b"));
            return {};
        case kSetFaderButtons: {
            const auto& states = r.get<std::vector<std::uint16_t>>("states");
            const auto& masks = r.get<std::vector<std::uint16_t>>("masks");
            for (std::size_t w = 0; w < states.size(); ++w) {
                s.faderButtons[w] = static_cast<std::uint16_t>((s.faderButtons[w] & ~masks[w]) |
                                                               (states[w] & masks[w]));
            }
            return {};
        }
        case kGetFaderButtons:
            out.compact(s.faderButtonWordsSent);
            for (std::int32_t w = 0; w < s.faderButtonWordsSent; ++w)
                out.u16(w < 4 ? s.faderButtons[index(w)] : 0);
            return {};
        case kGetGlobalValues: {
            const std::int64_t first = r.integer("first");
            const std::int64_t last = r.integer("last");
            if (last < first || !inGlobalValues(first, last - first + 1))
                return refusal("Index out of range!");
            for (std::int64_t i = first; i <= last; ++i)
                out.f64(s.globalValue(i));
            return {};
        }
        case kSetDmxOut:
            storeRange(r, s.dmx);
            return {};
        case kGetEntries: {
            const std::vector<bool>& flags = s.entries[r.integer("selector")];
            out.u16(static_cast<std::uint16_t>(flags.size()));
            for (std::size_t byte = 0; byte * 8 < flags.size(); ++byte) {
                std::uint8_t bits = 0;
                for (std::size_t bit = 0; bit < 8 && byte * 8 + bit < flags.size(); ++bit)
                    bits =
                        static_cast<std::uint8_t>(bits | (flags[byte * 8 + bit] ? 1u << bit : 0u));
                out.u8(bits);
            }
            return {};
        }
        case kGetEntryName: {
            const auto found = s.entryNames.find({r.integer("selector"), r.integer("index")});
            const std::string name = found == s.entryNames.end() ? "" : found->second;
            out.u16(static_cast<std::uint16_t>(name.size()));
            out.raw(std::span(reinterpret_cast<const std::uint8_t*>(name.data()), name.size()));
            return {};
        }
        case kLoadBoot:
            s.boots.push_back({r.integer("number"), r.text("text")});
            return {};
        default:
            return refusal("Unknown command!");
    }
}

// The results that follow a failure for the commands whose results are read regardless.
void writeResultsOfFailure(std::int64_t code, WireWriter& out) {
    switch (code) {
        case kGetGlobalValue:
            out.i32(0).f64(0.0);
            break;
        case kGetNames:
            out.compact(0);
            break;
        case kGetEntries:
        case kGetEntryName:
            out.u16(0);
            break;
        default:
            break;
    }
}

}  // namespace

CommandAnswer answerRequest(const RecordedRequest& request, ControllerState& state,
                            const std::optional<ControllerError>& injected) {
    WireWriter results;
    CommandAnswer answer;
    if (injected && injected->failed()) {
        answer.error = *injected;
    } else {
        answer.error = execute(request, state, results);
        if (injected && !answer.error.failed())
            answer.error = *injected;
    }
    WireWriter reply;
    reply.error(answer.error);
    if (answer.error.failed())
        writeResultsOfFailure(request.code, reply);
    else
        reply.raw(results.bytes());
    answer.reply = reply.take();
    return answer;
}

}  // namespace qv::fake_controller
