/*
 * Holds one row for each command the fake controller knows, and finds a row by its code. A request
 * passes through its row in two steps: readFields takes the fields off the wire in order and
 * stores them under names, and execute later fetches them by those same names, changes or reads
 * the state and writes results. The two steps share nothing but the recorded request, so a field
 * name must match in both. Limits on counts are checked while reading, and limits that concern
 * global values are checked while executing.
 */
#include "tools/fake_controller/command_table.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "tools/fake_controller/command_code.h"

namespace qv::fake_controller {

namespace {

// Bounds that keep a faulty client from making the fake allocate without limit.
constexpr std::size_t kMaxText = 1 << 20;
constexpr std::int64_t kMaxGlobalValues = 1'000'001;
constexpr std::int64_t kMaxPictures = 16;
constexpr std::int64_t kMaxPicturePoints = 65535;
constexpr std::int64_t kButtonWords = 4;
constexpr std::int64_t kLastFader = 63;
constexpr std::int64_t kLastDmxChannel = 255;

using Request = RecordedRequest;
using State = ControllerState;

// Severity 2 counts as a failure, so the reply drops whatever execute wrote and carries the row's
// failure results instead.
ControllerError refusal(const char* text) {
    return {2, 0, text};
}

// The end is exclusive: a count of 1 admits indexes 0 to kGlobalValueCount - 1. A count of 0
// passes even at kGlobalValueCount itself.
bool inGlobalValues(std::int64_t first, std::int64_t count) {
    return first >= 0 && count >= 0 && first + count <= ControllerState::kGlobalValueCount;
}

// Changes a signed wire integer to an array index. The caller must already have ruled out
// negatives, since -1 would turn into the largest size_t.
template <class T>
std::size_t index(T value) {
    return static_cast<std::size_t>(value);
}

// The request's values into the slots from its first index on; the decoder has checked the
// range against the slots.
template <class T, std::size_t N>
void storeRange(const Request& r, std::array<T, N>& slots) {
    const auto& values = r.get<std::vector<T>>("values");
    // Only the first index and the number of values matter here: first 10 with three values fills
    // slots 10 to 12.
    std::copy(values.begin(), values.end(), slots.begin() + r.integer("first"));
}

// Every read moves the reader on, so the order of these statements is the order of the wire. A
// mismatch is recorded with fail() and the partly filled picture is returned, so the caller must
// look at the reader's state rather than at the picture.
Picture readPicture(WireReader& in) {
    Picture p;
    p.pairFirst = in.compact();
    p.pairSecond = in.compact();
    p.pointCount = in.compact();
    p.withColours = in.u8();
    p.name = in.text(kMaxText);
    p.extra = in.compact();
    for (std::uint16_t& word : p.header)
        word = in.u16();
    const std::int64_t count = p.pointCount;
    const std::int64_t pointBytes = in.compact();
    // A point is four 16-bit words, or 8 bytes, so 100 points must announce 800. The check stands
    // before reserve() so that a negative or huge count allocates nothing.
    if (count < 0 || count > kMaxPicturePoints || pointBytes != count * 8) {
        in.fail("picture of " + std::to_string(count) + " points announces " +
                std::to_string(pointBytes) + " bytes of points");
        return p;
    }
    p.points.reserve(static_cast<std::size_t>(count));
    // Testing failed() in each round ends the loop once a read has failed, instead of adding empty
    // points up to the announced count.
    for (std::int64_t i = 0; i < count && !in.failed(); ++i) {
        PicturePoint point;
        point.status = in.u16();
        // Coordinates are read as unsigned words and reinterpreted as signed, so 0xFFFF becomes
        // -1. The status word stays unsigned.
        point.x = static_cast<std::int16_t>(in.u16());
        point.y = static_cast<std::int16_t>(in.u16());
        point.z = static_cast<std::int16_t>(in.u16());
        p.points.push_back(point);
    }
    const std::int64_t colourBytes = in.compact();
    // Colours are all or nothing: either no bytes, or 4 for each point, which makes 400 for 100
    // points. The loop below therefore runs either zero times or once per point.
    if (colourBytes != 0 && colourBytes != count * 4) {
        in.fail("picture of " + std::to_string(count) + " points announces " +
                std::to_string(colourBytes) + " bytes of colours");
        return p;
    }
    for (std::int64_t i = 0; i < colourBytes / 4 && !in.failed(); ++i) {
        std::array<std::uint8_t, 4> colour{};
        for (std::uint8_t& byte : colour)
            byte = in.u8();
        p.colours.push_back(colour);
    }
    return p;
}

// Gathers the names for any of the three kinds into one list, so that the count and the texts are
// written in one place. Both refusals return before anything is written.
ControllerError listNames(const Request& r, State& s, WireWriter& out) {
    std::vector<std::string> names;
    switch (r.integer("kind")) {
        case 0:
            for (const ControllerState::Catalog& c : s.catalogs)
                names.push_back(c.name);
            break;
        case 1: {
            // The catalog field exists only in requests of kind 1, because the GetNames row reads
            // it for that kind alone. Fetch it in no other case.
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

// For the commands whose reply to a failure is the error object alone.
void noResults(WireWriter&) {}

// The rows hold plain function pointers, so the outer lambdas must not capture. What execute needs
// has to arrive through the request or the state. The inner lambdas handed to list() run while the
// fields are being read and may capture.
const std::array kCommands = {
    CommandRow{kExeCmd, "ExeCmd",
               [](FieldReader& f) {
                   f.compact("timeout");
                   f.text("command_line");
               },
               [](const Request& r, State& s, WireWriter&) -> ControllerError {
                   s.commandLines.push_back(r.text("command_line"));
                   return {};
               },
               noResults},
    CommandRow{kSetGlobalValues, "SetGlobalValues",
               [](FieldReader& f) {
                   f.compact("timeout");
                   f.u8("reply_flag");
                   f.compact("zero");
                   f.compact("first");
                   f.compact("last");
                   // The values and their second count follow only when the first count is above
                   // zero. The second count sets the length of the list. Otherwise no "values"
                   // field is stored, and execute has to ask for it with has().
                   if (f.compact("count") > 0) {
                       const std::int64_t count = f.compact("count_again");
                       if (f.bounded("value count", count, kMaxGlobalValues)) {
                           f.list<DspFloat>("values", count, [&] {
                               // The exponent comes first on the wire, so it is read in a
                               // statement of its own before the other word.
                               const std::int32_t exponent = f.in().i32();
                               return DspFloat{exponent, f.in().i32()};
                           });
                       }
                   }
               },
               [](const Request& r, State& s, WireWriter&) -> ControllerError {
                   // A request without values is a success that changes nothing.
                   if (!r.has("values"))
                       return {};
                   const auto& values = r.get<std::vector<DspFloat>>("values");
                   const std::int64_t first = r.integer("first");
                   // The range is judged by the values that actually arrived, before the state is
                   // touched, so a refused request stores none of them.
                   if (!inGlobalValues(first, static_cast<std::int64_t>(values.size())))
                       return refusal("Index out of range!");
                   // The store grows only as far as it is written: three values from index 10 need
                   // 13 slots. It is never shrunk here, so a later write at a lower index keeps
                   // what lies above it.
                   if (s.globalValues.size() < index(first) + values.size())
                       s.globalValues.resize(index(first) + values.size());
                   for (std::size_t i = 0; i < values.size(); ++i)
                       s.globalValues[index(first) + i] = values[i].value();
                   return {};
               },
               noResults},
    CommandRow{
        kSetGlobalText, "SetGlobalText",
        [](FieldReader& f) {
            f.compact("timeout");
            f.compact("zero");
            for (const char* name : {"text1", "text2", "text3", "text4"})
                f.text(name);
            f.u8("flag");
        },
        [](const Request& r, State& s, WireWriter&) -> ControllerError {
            s.globalTexts = {r.text("text1"), r.text("text2"), r.text("text3"), r.text("text4")};
            s.globalTextFlag = r.integer("flag");
            return {};
        },
        noResults},
    CommandRow{kGetGlobalValue, "GetGlobalValue",
               [](FieldReader& f) {
                   f.compact("timeout");
                   f.text("variable");
                   f.compact("index");
                   for (const char* name : {"zero1", "zero2", "zero3"})
                       f.compact(name);
               },
               [](const Request& r, State& s, WireWriter& out) -> ControllerError {
                   if (r.text("variable") != "GlobalValue")
                       return refusal("Unknown variable!");
                   if (!inGlobalValues(r.integer("index"), 1))
                       return refusal("Index out of range!");
                   // A 32-bit zero precedes the value. The failure results below write the same
                   // two fields, so the client can read the reply in the same way in both cases.
                   out.i32(0).f64(s.globalValue(r.integer("index")));
                   return {};
               },
               [](WireWriter& out) { out.i32(0).f64(0.0); }},
    CommandRow{kGetNames, "GetNames",
               [](FieldReader& f) {
                   f.compact("timeout");
                   f.pair("pair_first", "pair_second");
                   // The kind decides the layout: a catalog name follows on the wire for kind 1
                   // and for no other.
                   if (f.compact("kind") == 1)
                       f.text("catalog");
               },
               listNames, [](WireWriter& out) { out.compact(0); }},
    CommandRow{kSetPicture, "SetPicture",
               [](FieldReader& f) {
                   f.compact("timeout");
                   f.pair("pair_first", "pair_second");
                   f.text("catalog");
                   f.text("picture_name");
                   f.u8("reply_flag");
                   const std::int64_t count = f.compact("picture_count");
                   // The count is checked before the list is read, so a large announced number
                   // starts no reading of pictures.
                   if (f.bounded("picture count", count, kMaxPictures))
                       f.list<Picture>("pictures", count, [&] { return readPicture(f.in()); });
               },
               [](const Request& r, State& s, WireWriter&) -> ControllerError {
                   for (const Picture& picture : r.get<std::vector<Picture>>("pictures"))
                       s.storePicture(r.text("catalog"), picture);
                   return {};
               },
               noResults},
    CommandRow{kSetFaderValues, "SetFaderValues",
               [](FieldReader& f) {
                   // range() supplies the number of values that follow and also leaves the "first"
                   // and "last" fields that execute uses.
                   f.list<std::uint16_t>("values", f.range(kLastFader),
                                         [&] { return f.in().u16(); });
               },
               [](const Request& r, State& s, WireWriter&) -> ControllerError {
                   storeRange(r, s.faderValues);
                   return {};
               },
               noResults},
    CommandRow{kGetFaderValues, "GetFaderValues", [](FieldReader& f) { f.range(kLastFader); },
               [](const Request& r, State& s, WireWriter& out) -> ControllerError {
                   // Both ends are included: first 3 and last 5 send three words. The loop writes
                   // no count, so the client has to know the length from its own request.
                   for (std::int64_t i = r.integer("first"); i <= r.integer("last"); ++i)
                       out.u16(s.faderValues[index(i)]);
                   return {};
               },
               noResults},
    CommandRow{kSetSharedVars, "SetSharedVars",
               [](FieldReader& f) {
                   f.compact("timeout");
                   f.list<float>("values", f.range(kLastFader), [&] { return f.in().f32(); });
               },
               [](const Request& r, State& s, WireWriter&) -> ControllerError {
                   storeRange(r, s.sharedVars);
                   return {};
               },
               noResults},
    CommandRow{kGetSharedVars, "GetSharedVars",
               [](FieldReader& f) {
                   f.compact("timeout");
                   f.range(kLastFader);
               },
               [](const Request& r, State& s, WireWriter& out) -> ControllerError {
                   for (std::int64_t i = r.integer("first"); i <= r.integer("last"); ++i)
                       out.f32(s.sharedVars[index(i)]);
                   return {};
               },
               noResults},
    CommandRow{kGoto, "Goto",
               [](FieldReader& f) {
                   f.compact("timeout");
                   f.compact("a");
                   f.compact("b");
               },
               [](const Request& r, State& s, WireWriter&) -> ControllerError {
                   s.gotos.emplace_back(r.integer("a"), r.integer("b"));
                   return {};
               },
               noResults},
    CommandRow{kSetFaderButtons, "SetFaderButtons",
               [](FieldReader& f) {
                   const std::int64_t words = f.compact("word_count");
                   // The bound also protects execute, which uses the position in these lists
                   // directly as an index into faderButtons.
                   if (f.bounded("button word count", words, kButtonWords)) {
                       // (state, mask) pairs on the wire, kept as two lists
                       std::vector<std::uint16_t> states, masks;
                       for (std::int64_t i = 0; i < words; ++i) {
                           states.push_back(f.in().u16());
                           masks.push_back(f.in().u16());
                       }
                       f.put("states", std::move(states));
                       f.put("masks", std::move(masks));
                   }
               },
               [](const Request& r, State& s, WireWriter&) -> ControllerError {
                   const auto& states = r.get<std::vector<std::uint16_t>>("states");
                   const auto& masks = r.get<std::vector<std::uint16_t>>("masks");
                   for (std::size_t w = 0; w < states.size(); ++w) {
                       // Only the bits set in the mask change. With 1100 held, state 0010 and mask
                       // 0110, the held word keeps 1000, the state gives 0010, and the result is
                       // 1010.
                       s.faderButtons[w] = static_cast<std::uint16_t>(
                           (s.faderButtons[w] & ~masks[w]) | (states[w] & masks[w]));
                   }
                   return {};
               },
               noResults},
    CommandRow{kGetFaderButtons, "GetFaderButtons", [](FieldReader&) {},
               [](const Request&, State& s, WireWriter& out) -> ControllerError {
                   out.compact(s.faderButtonWordsSent);
                   // The number of words sent is a setting of the state and may exceed the four
                   // that are held. With 6, the four held words go out, followed by two zeros.
                   for (std::int32_t w = 0; w < s.faderButtonWordsSent; ++w)
                       out.u16(w < 4 ? s.faderButtons[index(w)] : 0);
                   return {};
               },
               noResults},
    CommandRow{kGetGlobalValues, "GetGlobalValues",
               [](FieldReader& f) {
                   f.compact("timeout");
                   f.compact("first");
                   f.compact("last");
               },
               [](const Request& r, State& s, WireWriter& out) -> ControllerError {
                   const std::int64_t first = r.integer("first");
                   const std::int64_t last = r.integer("last");
                   // Both ends count, so 5 to 5 is one value. The reversed range needs its own
                   // test, because last = first - 1 would give a count of 0, which inGlobalValues
                   // accepts.
                   if (last < first || !inGlobalValues(first, last - first + 1))
                       return refusal("Index out of range!");
                   for (std::int64_t i = first; i <= last; ++i)
                       out.f64(s.globalValue(i));
                   return {};
               },
               noResults},
    CommandRow{kSetDmxOut, "SetDmxOut",
               [](FieldReader& f) {
                   f.compact("timeout");
                   f.list<std::uint8_t>("values", f.range(kLastDmxChannel),
                                        [&] { return f.in().u8(); });
               },
               [](const Request& r, State& s, WireWriter&) -> ControllerError {
                   storeRange(r, s.dmx);
                   return {};
               },
               noResults},
    CommandRow{kGetEntries, "GetEntries", [](FieldReader& f) { f.u8("selector"); },
               [](const Request& r, State& s, WireWriter& out) -> ControllerError {
                   const std::vector<bool>& flags = s.entries[r.integer("selector")];
                   out.u16(static_cast<std::uint16_t>(flags.size()));
                   // Packs eight flags to a byte, lowest bit first. Ten flags with numbers 0 and 9
                   // set give the bytes 0x01 and 0x02. The length written before them counts
                   // flags, not bytes, so the client can tell padding bits from real ones.
                   for (std::size_t byte = 0; byte * 8 < flags.size(); ++byte) {
                       std::uint8_t bits = 0;
                       for (std::size_t bit = 0; bit < 8 && byte * 8 + bit < flags.size(); ++bit)
                           bits = static_cast<std::uint8_t>(
                               bits | (flags[byte * 8 + bit] ? 1u << bit : 0u));
                       out.u8(bits);
                   }
                   return {};
               },
               [](WireWriter& out) { out.u16(0); }},
    CommandRow{
        kGetEntryName, "GetEntryName",
        [](FieldReader& f) {
            f.u8("selector");
            f.u16("index");
        },
        [](const Request& r, State& s, WireWriter& out) -> ControllerError {
            const auto found = s.entryNames.find({r.integer("selector"), r.integer("index")});
            // An unknown selector and index pair is no failure: it is answered with an empty name
            // of length 0.
            const std::string name = found == s.entryNames.end() ? "" : found->second;
            // The name goes out as a 16-bit length and its bare bytes, unlike the names in
            // GetNames, which are written with text().
            out.u16(static_cast<std::uint16_t>(name.size()));
            out.raw(std::span(reinterpret_cast<const std::uint8_t*>(name.data()), name.size()));
            return {};
        },
        [](WireWriter& out) { out.u16(0); }},
    CommandRow{kLoadBoot, "LoadBoot",
               [](FieldReader& f) {
                   f.i32("number");
                   // The length must be read first, since it says how many bytes of text to take.
                   // The text is built from that byte range, so a zero byte inside it does not cut
                   // it short.
                   const std::int64_t length = f.u16("length");
                   const std::vector<std::uint8_t> text =
                       f.in().bytes(static_cast<std::size_t>(length));
                   f.put("text", std::string(text.begin(), text.end()));
               },
               [](const Request& r, State& s, WireWriter&) -> ControllerError {
                   s.boots.push_back({r.integer("number"), r.text("text")});
                   return {};
               },
               noResults},
};

}  // namespace

// The span refers to the constant table itself, so it stays valid while the program runs.
std::span<const CommandRow> commandTable() {
    return kCommands;
}

// Searches the rows in order, so the first row with a code wins if two share it. The pointer leads
// into the constant table and must not be freed.
const CommandRow* findCommand(std::int64_t code) {
    const auto found = std::find_if(kCommands.begin(), kCommands.end(),
                                    [&](const CommandRow& row) { return row.code == code; });
    return found == kCommands.end() ? nullptr : &*found;
}

}  // namespace qv::fake_controller
