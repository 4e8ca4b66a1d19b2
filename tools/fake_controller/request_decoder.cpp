#include "tools/fake_controller/request_decoder.h"

#include "tools/fake_controller/command_code.h"

namespace qv::fake_controller {

namespace {

// Bounds that keep a faulty client from making the fake allocate without limit.
constexpr std::size_t kMaxText = 1 << 20;
constexpr std::int64_t kMaxGlobalValues = 1'000'001;
constexpr std::int64_t kMaxPictures = 16;
constexpr std::int64_t kMaxPicturePoints = 65535;
constexpr std::int64_t kButtonWords = 4;

// Reads fields into the request, each under its name, in wire order.
class FieldReader {
  public:
    FieldReader(WireReader& in, RecordedRequest& request) : in_(in), request_(request) {}

    std::int64_t compact(const char* name) { return keep(name, in_.compact()); }
    std::int64_t u8(const char* name) { return keep(name, in_.u8()); }
    std::int64_t u16(const char* name) { return keep(name, in_.u16()); }
    std::int64_t i32(const char* name) { return keep(name, in_.i32()); }
    void text(const char* name) { put(name, in_.text(kMaxText)); }
    void put(const char* name, FieldValue value) {
        request_.fields.push_back({name, std::move(value)});
    }
    void pair(const char* first, const char* second) {
        compact(first);
        compact(second);
    }

    // first and last (compacts) that must lie in 0..maximum with last >= first; answers the
    // count they span, 0 after a failure.
    std::int64_t range(std::int64_t maximum) {
        const std::int64_t first = compact("first");
        const std::int64_t last = compact("last");
        if (first < 0 || last > maximum || last < first) {
            in_.fail("range " + std::to_string(first) + ".." + std::to_string(last) +
                     " outside 0.." + std::to_string(maximum));
            return 0;
        }
        return in_.failed() ? 0 : last - first + 1;
    }

    template <class T, class ReadOne>
    void list(const char* name, std::int64_t count, ReadOne readOne) {
        std::vector<T> values;
        for (std::int64_t i = 0; i < count && !in_.failed(); ++i)
            values.push_back(readOne());
        put(name, std::move(values));
    }

    bool bounded(const char* what, std::int64_t value, std::int64_t maximum) {
        if (value >= 0 && value <= maximum)
            return true;
        in_.fail(std::string(what) + " " + std::to_string(value) + " outside 0.." +
                 std::to_string(maximum));
        return false;
    }

  private:
    std::int64_t keep(const char* name, std::int64_t value) {
        request_.fields.push_back({name, value});
        return value;
    }

    WireReader& in_;
    RecordedRequest& request_;
};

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
    if (count < 0 || count > kMaxPicturePoints || pointBytes != count * 8) {
        in.fail("picture of " + std::to_string(count) + " points announces " +
                std::to_string(pointBytes) + " bytes of points");
        return p;
    }
    p.points.reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count && !in.failed(); ++i) {
        PicturePoint point;
        point.status = in.u16();
        point.x = static_cast<std::int16_t>(in.u16());
        point.y = static_cast<std::int16_t>(in.u16());
        point.z = static_cast<std::int16_t>(in.u16());
        p.points.push_back(point);
    }
    const std::int64_t colourBytes = in.compact();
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

// The fields after the code; false for a code the fake does not know.
bool readFields(std::int64_t code, WireReader& in, FieldReader& f) {
    switch (code) {
        case kExeCmd:
            f.compact("timeout");
            f.text("command_line");
            return true;
        case kSetGlobalValues: {
            f.compact("timeout");
            f.u8("reply_flag");
            f.compact("zero");
            f.compact("first");
            f.compact("last");
            if (f.compact("count") > 0) {
                const std::int64_t count = f.compact("count_again");
                if (f.bounded("value count", count, kMaxGlobalValues)) {
                    f.list<DspFloat>("values", count, [&] {
                        const std::int32_t exponent = in.i32();
                        return DspFloat{exponent, in.i32()};
                    });
                }
            }
            return true;
        }
        case kSetGlobalText:
            f.compact("timeout");
            f.compact("zero");
            for (const char* name : {"text1", "text2", "text3", "text4"})
                f.text(name);
            f.u8("flag");
            return true;
        case kGetGlobalValue:
            f.compact("timeout");
            f.text("variable");
            f.compact("index");
            for (const char* name : {"zero1", "zero2", "zero3"})
                f.compact(name);
            return true;
        case kGetNames:
            f.compact("timeout");
            f.pair("pair_first", "pair_second");
            if (f.compact("kind") == 1)
                f.text("catalog");
            return true;
        case kSetPicture: {
            f.compact("timeout");
            f.pair("pair_first", "pair_second");
            f.text("catalog");
            f.text("picture_name");
            f.u8("reply_flag");
            const std::int64_t count = f.compact("picture_count");
            if (f.bounded("picture count", count, kMaxPictures))
                f.list<Picture>("pictures", count, [&] { return readPicture(in); });
            return true;
        }
        case kSetFaderValues:
            f.list<std::uint16_t>("values", f.range(63), [&] { return in.u16(); });
            return true;
        case kGetFaderValues:
            f.range(63);
            return true;
        case kSetSharedVars:
            f.compact("timeout");
            f.list<float>("values", f.range(63), [&] { return in.f32(); });
            return true;
        case kGetSharedVars:
            f.compact("timeout");
            f.range(63);
            return true;
        case kGoto:
            f.compact("timeout");
            f.compact("a");
            f.compact("b");
            return true;
        case kSetFaderButtons: {
            const std::int64_t words = f.compact("word_count");
            if (f.bounded("button word count", words, kButtonWords)) {
                // (state, mask) pairs on the wire, kept as two lists
                std::vector<std::uint16_t> states, masks;
                for (std::int64_t i = 0; i < words; ++i) {
                    states.push_back(in.u16());
                    masks.push_back(in.u16());
                }
                f.put("states", std::move(states));
                f.put("masks", std::move(masks));
            }
            return true;
        }
        case kGetFaderButtons:
            return true;
        case kGetGlobalValues:
            f.compact("timeout");
            f.compact("first");
            f.compact("last");
            return true;
        case kSetDmxOut:
            f.compact("timeout");
            f.list<std::uint8_t>("values", f.range(255), [&] { return in.u8(); });
            return true;
        case kGetEntries:
            f.u8("selector");
            return true;
        case kGetEntryName:
            f.u8("selector");
            f.u16("index");
            return true;
        case kLoadBoot: {
            f.i32("number");
            const std::int64_t length = f.u16("length");
            const std::vector<std::uint8_t> text = in.bytes(static_cast<std::size_t>(length));
            f.put("text", std::string(text.begin(), text.end()));
            return true;
        }
        default:
            return false;
    }
}

}  // namespace

RecordedRequest decodeRequest(WireReader& in) {
    RecordedRequest request;
    request.code = in.compact();
    FieldReader fields(in, request);
    if (!readFields(request.code, in, fields))
        in.fail("unknown command code " + std::to_string(request.code));
    if (in.failed()) {
        request.outcome = RecordedRequest::Outcome::malformed;
        request.problem = in.failure();
    }
    request.raw = in.takeConsumed();
    return request;
}

}  // namespace qv::fake_controller
