// Every command against the fake controller, whose own decoder names the fields it received,
// and the range tests that send nothing.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "controller/client/dsp_float.h"
#include "controller/client/l_dsp_dll_client.h"
#include "controller/client/pic.h"
#include "testing/controller/controller_fixture.h"
#include "tools/fake_controller/wire_writer.h"

namespace hsdsp::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;
using qv::fake_controller::WireWriter;
using namespace std::chrono_literals;

std::string TextOf(const CError& error) {
    return error.GetText().GetText();
}

class CommandTest : public ControllerTest {
  protected:
    void SetUp() override {
        ControllerTest::SetUp();
        TakeRequests();
    }
    // The one request that the last command sent.
    fc::RecordedRequest OnlyRequest() {
        std::vector<fc::RecordedRequest> requests = TakeRequests();
        EXPECT_EQ(requests.size(), 1u);
        return requests.empty() ? fc::RecordedRequest{} : requests[0];
    }
    template <class Use>
    decltype(auto) State(Use&& use) {
        return fake->withState(std::forward<Use>(use));
    }
};

TEST_F(CommandTest, ExeCmdSendsTheTimeoutAndTheLine) {
    ASSERT_FALSE(client.ExeCmd("PLAY 3").IsError());
    const auto r = OnlyRequest();
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.integer("timeout"), kTimeout);
    EXPECT_EQ(r.text("command_line"), "PLAY 3");
}

TEST_F(CommandTest, SetGlobalValuesCarriesTheCountTwiceAndTheValues) {
    const DspFloat values[] = {DspFloat::FromDouble(1.0), DspFloat::FromDouble(-0.5),
                               DspFloat::FromDouble(1000000.0)};
    ASSERT_FALSE(client.SetGlobalValues(10, 3, values).IsError());
    auto r = OnlyRequest();
    EXPECT_EQ(r.code, 8);
    EXPECT_EQ(r.integer("timeout"), kTimeout);
    EXPECT_EQ(r.integer("reply_flag"), 0);
    EXPECT_EQ(r.integer("zero"), 0);
    EXPECT_EQ(r.integer("first"), 10);
    EXPECT_EQ(r.integer("last"), 12);
    EXPECT_EQ(r.integer("count"), 3);
    EXPECT_EQ(r.integer("count_again"), 3);
    EXPECT_EQ(
        r.get<std::vector<fc::DspFloat>>("values"),
        (std::vector<fc::DspFloat>{{0x8001, 0x400000}, {0x7FFF, 0x800000}, {0x8014, 0x7A1200}}));
    EXPECT_EQ(State([](auto& s) { return s.globalValue(11); }), -0.5);

    // No values for a positive count: one zero value, counted once in both places.
    ASSERT_FALSE(client.SetGlobalValues(20, 5, nullptr).IsError());
    r = OnlyRequest();
    EXPECT_EQ(r.integer("first"), 20);
    EXPECT_EQ(r.integer("last"), 24);
    EXPECT_EQ(r.integer("count"), 1);
    EXPECT_EQ(r.integer("count_again"), 1);
    EXPECT_EQ(r.get<std::vector<fc::DspFloat>>("values"), (std::vector<fc::DspFloat>{{32768, 0}}));

    // Count 0: last is first - 1 and no values follow.
    ASSERT_FALSE(client.SetGlobalValues(7, 0, values).IsError());
    r = OnlyRequest();
    EXPECT_EQ(r.integer("last"), 6);
    EXPECT_EQ(r.integer("count"), 0);
    EXPECT_FALSE(r.has("count_again"));
}

TEST_F(CommandTest, SetGlobalTextSendsFourTextsAndTheFlag) {
    const AString texts[4] = {"one", "", "three", "four"};
    ASSERT_FALSE(client.SetGlobalText(texts, true).IsError());
    const auto r = OnlyRequest();
    EXPECT_EQ(r.code, 10);
    EXPECT_EQ(r.integer("zero"), 0);
    EXPECT_EQ(r.integer("flag"), 1);
    EXPECT_EQ(State([](auto& s) { return s.globalTexts; }),
              (std::array<std::string, 4>{"one", "", "three", "four"}));
}

TEST_F(CommandTest, GetGlobalValueAsksForTheNamedValue) {
    State([](auto& s) { s.globalValues.assign(8, 0.0), s.globalValues[7] = 2.5; });
    double value = -1;
    ASSERT_FALSE(client.GetGlobalValue(7, value).IsError());
    EXPECT_EQ(value, 2.5);
    const auto r = OnlyRequest();
    EXPECT_EQ(r.code, 11);
    EXPECT_EQ(r.text("variable"), "GlobalValue");
    EXPECT_EQ(r.integer("index"), 7);
    for (const char* zero : {"zero1", "zero2", "zero3"}) {
        EXPECT_EQ(r.integer(zero), 0);
    }
    // A refusal: the value is 0, the results that follow it are read, the connection stays.
    EXPECT_EQ(TextOf(client.GetGlobalValue(2000000, value)), "Index out of range!");
    EXPECT_EQ(value, 0.0);
    // The results of a refusal are read to stay in step, but its value is not handed out.
    fake->replyNextWith(WireWriter().error({2, 5, "No!"}).i32(0).u32(0x40040000).u32(0).bytes());
    EXPECT_EQ(TextOf(client.GetGlobalValue(7, value)), "No!");
    EXPECT_EQ(value, 0.0);
    EXPECT_FALSE(client.GetGlobalValue(7, value).IsError());
    EXPECT_EQ(value, 2.5);
    EXPECT_EQ(TakeRequests().size(), 3u);
}

// The protocol numbers no request: a reply that comes unasked (here the first one again) must
// not be read as the answer to the next request, nor shift every answer after it.
TEST_F(CommandTest, AReplySentTwiceIsNotTakenForTheNextRequestsReply) {
    State([](auto& s) { s.globalValues = {0.5, 1.5, 2.5, 3.5, 4.5, 5.5}; });
    fake->answerNextTwice(100ms);
    double value = -1;
    ASSERT_FALSE(client.GetGlobalValue(1, value).IsError());
    EXPECT_EQ(value, 1.5);
    ASSERT_TRUE(fake->waitFor([](const auto& r) { return r.repeatedReplies == 1; }));
    for (std::int32_t index = 2; index <= 5; ++index) {
        const CError error = client.GetGlobalValue(index, value);
        EXPECT_FALSE(error.IsError()) << TextOf(error);
        EXPECT_EQ(value, index + 0.5) << index;
    }
    EXPECT_EQ(TakeRequests().size(), 5u);
}

// Unasked input beyond what the drain before a request takes (1 MiB) would be read as the
// reply, zeros as a value of 0 reported as success: the request goes to a new connection.
TEST_F(CommandTest, MoreStaleInputThanTheDrainTakesMovesTheRequestToANewConnection) {
    State([](auto& s) { s.globalValues = {0.5, 1.5, 22.5}; });
    constexpr std::size_t kJunk = 2u << 20;
    fake->trailNextReply(Bytes(kJunk, 0));
    double value = -1;
    ASSERT_FALSE(client.GetGlobalValue(1, value).IsError());
    EXPECT_EQ(value, 1.5);
    // Every byte of it has left before the next request.
    ASSERT_TRUE(fake->waitFor([&](const auto& r) { return r.trailingBytesSent == kJunk; }));
    const CError error = client.GetGlobalValue(2, value);
    EXPECT_FALSE(error.IsError()) << TextOf(error);
    EXPECT_EQ(value, 22.5);
    const auto requests = TakeRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_NE(requests[1].connection, requests[0].connection);
    EXPECT_EQ(requests[1].integer("index"), 2);
}

// A reply that streams faster than it is read (2^31-1 fader-button words) ends when its wait
// does, pending bytes or not; the repeat on a new connection gets the same wait.
// The command's wait bounds the command, its repeat included: the first attempt spends it all
// on the endless reply, so no second request goes out.
TEST_F(CommandTest, AnEndlessReplyEndsTheCommandWithinItsWait) {
    // No error, then the word count; zero words follow until the client lets go.
    fake->streamNextReply(WireWriter().error({}).compact(0x7FFFFFFF).bytes(), 2);
    std::array<std::uint8_t, 64> buttons;
    buttons.fill(7);
    const auto start = std::chrono::steady_clock::now();
    const CError error = client.GetFaderButtons(0, 64, buttons.data());
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(TextOf(error), "UnbufferedReadRaw: Timeout!");
    // One wait of 1000 ticks, and a little for a loaded machine.
    EXPECT_LT(took, 11500ms) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                             << " ms";
    for (const std::uint8_t button : buttons) {
        EXPECT_EQ(button, 0);
    }
    EXPECT_EQ(TakeRequests().size(), 1u);
    EXPECT_FALSE(client.ExeCmd("next").IsError());
}

TEST_F(CommandTest, GetNamesListsCatalogsPicturesAndAnimations) {
    State([](auto& s) {
        s.catalogs = {{"Show", {}}, {"Intro", {}}};
        s.catalogs[0].pictures.resize(2);
        s.catalogs[0].pictures[0].name = "b10";
        s.catalogs[0].pictures[1].name = "b9";
        s.animations = {"Spin"};
    });
    const auto names = [&](std::int32_t kind, const char* catalog) {
        HArray<AString> list;
        const CError error = client.GetNames(kind, catalog, list);
        std::vector<std::string> texts;
        for (const AString& name : list.Elements()) {
            texts.emplace_back(name.GetText());
        }
        return std::pair(TextOf(error), texts);
    };
    using Names = std::vector<std::string>;
    // In the controller's order: sorting is the caller's.
    EXPECT_EQ(names(0, ""), std::pair(std::string(), Names{"Show", "Intro"}));
    EXPECT_EQ(names(1, "Show"), std::pair(std::string(), Names{"b10", "b9"}));
    EXPECT_EQ(names(2, ""), std::pair(std::string(), Names{"Spin"}));
    EXPECT_EQ(names(1, "None"), std::pair(std::string("Catalog not found!"), Names{}));
    const auto requests = TakeRequests();
    ASSERT_EQ(requests.size(), 4u);
    for (const auto& r : requests) {
        EXPECT_EQ(r.code, 19);
        EXPECT_EQ(r.integer("pair_first"), 0);
        EXPECT_EQ(r.integer("pair_second"), 0);
    }
    EXPECT_FALSE(requests[0].has("catalog"));
    EXPECT_EQ(requests[1].text("catalog"), "Show");
    EXPECT_EQ(requests[2].integer("kind"), 2);
}

TEST_F(CommandTest, SetPictureUploadsOnePicture) {
    const DspPoint points[] = {{0x2005, -100, 200, 0}, {0x0000, 32767, -32768, 5}};
    DspColorRecord colors[2];
    colors[0].SetRgb(255, 0, 0);
    AMem<Pic> picture = Pic::Create("Logo", 2, true, Pic::PenMaskOf(points), points, colors);
    ASSERT_TRUE(picture);
    ASSERT_FALSE(client.SetPicture("Show", *picture.GetData()).IsError());
    const auto r = OnlyRequest();
    EXPECT_EQ(r.code, 22);
    EXPECT_EQ(r.text("catalog"), "Show");
    EXPECT_EQ(r.text("picture_name"), "");
    EXPECT_EQ(r.integer("reply_flag"), 0);
    EXPECT_EQ(r.integer("picture_count"), 1);
    const auto& pictures = r.get<std::vector<fc::Picture>>("pictures");
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].name, "Logo");
    EXPECT_EQ(pictures[0].header, (std::array<std::uint16_t, 5>{8, 0, 0x03, 0, 0}));
    EXPECT_EQ(pictures[0].points,
              (std::vector<fc::PicturePoint>{{0x2005, -100, 200, 0}, {0, 32767, -32768, 5}}));
    EXPECT_EQ(pictures[0].colours,
              (std::vector<std::array<std::uint8_t, 4>>{{0, 0, 255, 255}, {0, 0, 0, 0}}));
}

TEST_F(CommandTest, FaderValuesGoOutAndComeBackAsSixteenBitWords) {
    const std::int16_t values[] = {-1, 300};
    ASSERT_FALSE(client.SetFaderValues(62, 2, values).IsError());
    auto r = OnlyRequest();
    EXPECT_EQ(r.code, 25);
    EXPECT_FALSE(r.has("timeout"));
    EXPECT_EQ(r.raw, (Bytes{25, 62, 63, 0xFF, 0xFF, 0x01, 0x2C}));
    std::int16_t back[3] = {9, 9, 9};
    ASSERT_FALSE(client.GetFaderValues(61, 3, back).IsError());
    EXPECT_EQ(std::vector<std::int16_t>(back, back + 3), (std::vector<std::int16_t>{0, -1, 300}));
    r = OnlyRequest();
    EXPECT_EQ(r.raw, (Bytes{26, 61, 63}));
}

TEST_F(CommandTest, SharedVariablesGoOutAndComeBackAsFloats) {
    const float values[] = {1.5F, -2.25F, 0.0F, 1e-3F};
    ASSERT_FALSE(client.SetSharedVars(60, 4, values).IsError());
    auto r = OnlyRequest();
    EXPECT_EQ(r.code, 27);
    EXPECT_EQ(r.integer("timeout"), kTimeout);
    EXPECT_EQ(r.integer("first"), 60);
    EXPECT_EQ(r.integer("last"), 63);
    float back[4] = {};
    ASSERT_FALSE(client.GetSharedVars(60, 4, back).IsError());
    EXPECT_EQ(std::vector<float>(back, back + 4), std::vector<float>(values, values + 4));
    r = OnlyRequest();
    EXPECT_EQ(r.code, 28);
    EXPECT_EQ(r.integer("timeout"), kTimeout);
}

TEST_F(CommandTest, GotoSendsBothNumbersWhateverTheirSign) {
    ASSERT_FALSE(client.Goto(-1, 70000).IsError());
    const auto r = OnlyRequest();
    EXPECT_EQ(r.raw, (Bytes{29, kTimeout, 255, 0xFF, 0xFF, 0xFF, 0xFF, 255, 0, 1, 0x11, 0x70}));
    EXPECT_EQ(State([](auto& s) { return s.gotos; }),
              (std::vector<std::pair<std::int64_t, std::int64_t>>{{-1, 70000}}));
}

TEST_F(CommandTest, FaderButtonsTravelAsStateAndMaskWords) {
    const std::uint8_t states[] = {1, 0, 1, 1};
    ASSERT_FALSE(client.SetFaderButtons(14, 4, states).IsError());
    const auto r = OnlyRequest();
    EXPECT_EQ(r.code, 30);
    EXPECT_EQ(r.integer("word_count"), 4);
    EXPECT_EQ(r.get<std::vector<std::uint16_t>>("states"),
              (std::vector<std::uint16_t>{0x4000, 0x0003, 0, 0}));
    EXPECT_EQ(r.get<std::vector<std::uint16_t>>("masks"),
              (std::vector<std::uint16_t>{0xC000, 0x0003, 0, 0}));

    State([](auto& s) { s.faderButtons = {0x8001, 0x0000, 0x0001, 0x8000}; });
    std::uint8_t back[64] = {};
    ASSERT_FALSE(client.GetFaderButtons(0, 64, back).IsError());
    EXPECT_EQ(OnlyRequest().raw, Bytes{31});
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(back[i], (i == 0 || i == 15 || i == 32 || i == 63) ? 1 : 0) << i;
    }
    // Words the controller leaves out count as 0; words beyond four are read and ignored,
    // however many; a negative count announces none.
    for (const std::int32_t sent : {2, 6, 65, 1000, -3}) {
        State([&](auto& s) { s.faderButtonWordsSent = sent; });
        ASSERT_FALSE(client.GetFaderButtons(31, 33, back).IsError()) << sent;
        EXPECT_EQ(back[0], 0);                  // button 31
        EXPECT_EQ(back[1], sent > 2 ? 1 : 0);   // button 32
        EXPECT_EQ(back[32], sent > 2 ? 1 : 0);  // button 63
        EXPECT_FALSE(client.ExeCmd("in step").IsError());
    }
    // The words beyond four belong to the reply however late they come: left unread, they
    // would be read as the next request's reply (a severity of 7 fails it, and it is repeated
    // on a new connection).
    TakeRequests();
    fake->replyNextWith(WireWriter()
                            .error({0, 0, ""})
                            .compact(6)
                            .u16(0x8001)
                            .u16(0)
                            .u16(0)
                            .u16(0)
                            .u16(0x0707)
                            .u16(0x0707)
                            .bytes(),
                        4, 300ms);
    ASSERT_FALSE(client.GetFaderButtons(0, 16, back).IsError());
    EXPECT_EQ(back[0], 1);
    EXPECT_EQ(back[15], 1);
    EXPECT_FALSE(client.ExeCmd("in step").IsError());
    const auto requests = TakeRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].code, 1);
    EXPECT_EQ(requests[1].connection, requests[0].connection);
}

TEST_F(CommandTest, GetGlobalValuesReadsDoublesAtTheTopOfTheRange) {
    State([](auto& s) {
        s.globalValues.assign(1000001, 0.0);
        s.globalValues[999999] = -3.0;
        s.globalValues[1000000] = 0.1;
    });
    double values[3] = {};
    ASSERT_FALSE(client.GetGlobalValues(999998, 3, values).IsError());
    EXPECT_EQ(std::vector<double>(values, values + 3), (std::vector<double>{0.0, -3.0, 0.1}));
    const auto r = OnlyRequest();
    EXPECT_EQ(r.code, 32);
    EXPECT_EQ(r.integer("first"), 999998);
    EXPECT_EQ(r.integer("last"), 1000000);
}

TEST_F(CommandTest, SetDmxOutSendsTheChannelBytes) {
    const std::uint8_t values[] = {0, 1, 127, 128, 254, 255};
    ASSERT_FALSE(client.SetDmxOut(250, 6, values).IsError());
    const auto r = OnlyRequest();
    EXPECT_EQ(r.code, 33);
    EXPECT_EQ(r.get<std::vector<std::uint8_t>>("values"), Bytes(values, values + 6));
    const auto dmx = State([](auto& s) { return s.dmx; });
    EXPECT_EQ(Bytes(dmx.begin() + 250, dmx.end()), Bytes(values, values + 6));
}

TEST_F(CommandTest, GetEntriesSpreadsTheBitsOverTheCallersBytes) {
    State([](auto& s) {
        s.entries[3] = {true, false, false, false, false, false, false, true, true, false};
    });
    std::uint8_t flags[12];
    std::fill_n(flags, 12, std::uint8_t{7});
    ASSERT_FALSE(client.GetEntries(3, flags, 12).IsError());
    EXPECT_EQ(Bytes(flags, flags + 12), (Bytes{1, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0}));
    EXPECT_EQ(OnlyRequest().raw, (Bytes{103, 3}));
    // A shorter buffer takes the first entries; none at all still reads the whole reply.
    ASSERT_FALSE(client.GetEntries(3, flags, 8).IsError());
    EXPECT_EQ(flags[7], 1);
    ASSERT_FALSE(client.GetEntries(300, nullptr, 0).IsError());
    EXPECT_EQ(TakeRequests().back().integer("selector"), 255);
    ASSERT_FALSE(client.GetEntries(3, flags, 12).IsError());
    EXPECT_EQ(flags[8], 1);
}

TEST_F(CommandTest, GetEntryNameCutsAndConvertsTheName) {
    // 0x84 and 0x94 are a-umlaut and o-umlaut in the controller's set, 0xE4 and 0xF6 in
    // Windows-1252.
    State([](auto& s) {
        s.entryNames[{255, 65535}] = "K\x84se";
        s.entryNames[{1, 2}] = std::string(1200, 'x') + "\x94";
    });
    AString name;
    ASSERT_FALSE(client.GetEntryName(300, -1, name).IsError());
    EXPECT_STREQ(name.GetText(), "K\xE4se");
    const auto r = OnlyRequest();
    EXPECT_EQ(r.raw, (Bytes{104, 255, 0xFF, 0xFF}));
    ASSERT_FALSE(client.GetEntryName(1, 2, name).IsError());
    EXPECT_EQ(std::string(name.GetText()), std::string(1000, 'x'));
    ASSERT_FALSE(client.GetEntryName(1, 3, name).IsError());
    EXPECT_STREQ(name.GetText(), "");
}

TEST_F(CommandTest, SelectorsAndIndicesOutsideTheirFieldsGoOutAsTheLargestValue) {
    const struct {
        std::int32_t selector, index;
        Bytes entries, entryName;
    } cases[] = {
        {-2, -2, {103, 255}, {104, 255, 0xFF, 0xFF}},
        {256, 65536, {103, 255}, {104, 255, 0xFF, 0xFF}},
        {255, 65535, {103, 255}, {104, 255, 0xFF, 0xFF}},
        {0, 0, {103, 0}, {104, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selector);
        std::uint8_t flags[1];
        ASSERT_FALSE(client.GetEntries(c.selector, flags, 1).IsError());
        EXPECT_EQ(OnlyRequest().raw, c.entries);
        AString name;
        ASSERT_FALSE(client.GetEntryName(c.selector, c.index, name).IsError());
        EXPECT_EQ(OnlyRequest().raw, c.entryName);
    }
}

TEST_F(CommandTest, LoadBootSendsTheTextUnconverted) {
    ASSERT_FALSE(client.LoadBoot("boot\x84.bin", -5).IsError());
    const auto r = OnlyRequest();
    EXPECT_EQ(r.raw, (Bytes{110, 0xFF, 0xFF, 0xFF, 0xFB, 0, 9, 'b', 'o', 'o', 't', 0x84, '.', 'b',
                            'i', 'n'}));
    // Its length travels in 16 bits.
    const std::string tooLong(65536, 'a');
    EXPECT_EQ(TextOf(client.LoadBoot(tooLong.c_str(), 1)), "Invalid parameter!");
    EXPECT_TRUE(TakeRequests().empty());
    EXPECT_FALSE(client.LoadBoot(std::string(65535, 'a').c_str(), 1).IsError());
}

TEST_F(CommandTest, RangeTestsSendNothing) {
    std::int16_t words[70] = {};
    float floats[70] = {};
    std::uint8_t bytes[300] = {};
    static double doubles[1000002];
    const struct {
        const char* what;
        std::function<CError()> call;
        bool valid;
    } cases[] = {
        {"shared 60+4", [&] { return client.GetSharedVars(60, 4, floats); }, true},
        {"shared 60+5", [&] { return client.GetSharedVars(60, 5, floats); }, false},
        {"shared -1", [&] { return client.SetSharedVars(-1, 2, floats); }, false},
        {"shared count 0", [&] { return client.SetSharedVars(5, 0, floats); }, false},
        {"shared null", [&] { return client.GetSharedVars(0, 1, nullptr); }, false},
        {"fader 0+64", [&] { return client.SetFaderValues(0, 64, words); }, true},
        {"fader 64", [&] { return client.GetFaderValues(64, 1, words); }, false},
        {"fader huge count", [&] { return client.GetFaderValues(1, 0x7FFFFFFF, words); }, false},
        {"fader null", [&] { return client.SetFaderValues(0, 1, nullptr); }, false},
        {"buttons 63+1", [&] { return client.SetFaderButtons(63, 1, bytes); }, true},
        {"buttons 63+2", [&] { return client.SetFaderButtons(63, 2, bytes); }, false},
        {"buttons null", [&] { return client.GetFaderButtons(0, 1, nullptr); }, false},
        {"buttons -1", [&] { return client.GetFaderButtons(-1, 1, bytes); }, false},
        {"globals 0+1000001", [&] { return client.GetGlobalValues(0, 1000001, doubles); }, true},
        {"globals 0+1000002", [&] { return client.GetGlobalValues(0, 1000002, doubles); }, false},
        {"globals 1000001", [&] { return client.GetGlobalValues(1000001, 1, doubles); }, false},
        {"globals null", [&] { return client.GetGlobalValues(0, 1, nullptr); }, false},
        {"dmx 0+256", [&] { return client.SetDmxOut(0, 256, bytes); }, true},
        {"dmx 1+256", [&] { return client.SetDmxOut(1, 256, bytes); }, false},
        {"dmx -1", [&] { return client.SetDmxOut(-1, 1, bytes); }, false},
        {"dmx null", [&] { return client.SetDmxOut(0, 1, nullptr); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CError error = c.call();
        if (c.valid) {
            EXPECT_FALSE(error.IsError()) << TextOf(error);
            EXPECT_EQ(TakeRequests().size(), 1u);
        } else {
            EXPECT_EQ(TextOf(error), "Invalid parameter!");
            EXPECT_TRUE(TakeRequests().empty());
            EXPECT_TRUE(client.IsCurrentOpen());
        }
    }
}

// Counts and lengths that a reply announces are checked: one too large or below zero fails the
// request at once and closes the connection instead of allocating for it, waiting for what
// never comes or reading the rest out of step.
TEST_F(CommandTest, RepliesAnnouncingImpossibleCountsFailAtOnce) {
    const auto namesLeftEmpty = [&] {
        HArray<AString> names;
        const CError error = client.GetNames(0, "", names);
        EXPECT_EQ(names.GetCount(), 0);
        return error;
    };
    const struct {
        const char* what;
        Bytes reply;
        std::function<CError()> call;
        const char* text;
    } cases[] = {
        {"names",
         {0, 255, 0x7F, 0xFF, 0xFF, 0xFF},
         namesLeftEmpty,
         "Reply announces 2147483647 names, at most 65535 expected!"},
        {"a name of negative length",
         {0, 2, 255, 0xFF, 0xFF, 0, 0, 1, 'a'},
         namesLeftEmpty,
         "LArchiveBase::ReadCountMinMax: -65536 bytes available, but min 0 bytes required!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Twice: the broken connection is made again and the request repeated once.
        fake->replyNextWith(c.reply);
        fake->replyNextWith(c.reply);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(TextOf(c.call()), c.text);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        EXPECT_FALSE(client.IsCurrentOpen());
        EXPECT_FALSE(client.ExeCmd("next").IsError());
        TakeRequests();
    }
}

// The names of one list reply hold at most 1 MiB together: a list that reaches it is read, one
// byte more fails the request and closes the connection.
TEST_F(CommandTest, ANameListMayHoldOneMebibyteOfNames) {
    const auto reply = [](std::size_t secondLength) {
        WireWriter w;
        w.error({0, 0, ""}).compact(2);
        w.text(std::string(524288, 'a')).text(std::string(secondLength, 'b'));
        return w.bytes();
    };
    fake->replyNextWith(reply(524288));
    HArray<AString> names;
    CError error = client.GetNames(0, "", names);
    EXPECT_FALSE(error.IsError()) << TextOf(error);
    ASSERT_EQ(names.GetCount(), 2);
    EXPECT_EQ(names.GetAt(1)->GetLength(), 524288);
    EXPECT_EQ(names.GetAt(1)->GetText()[524287], 'b');

    // Twice: the broken connection is made again and the request repeated once.
    fake->replyNextWith(reply(524289));
    fake->replyNextWith(reply(524289));
    error = client.GetNames(0, "", names);
    EXPECT_EQ(TextOf(error), "Reply's names exceed 1048576 bytes in all!");
    EXPECT_EQ(names.GetCount(), 0);
    EXPECT_FALSE(client.IsCurrentOpen());
    EXPECT_FALSE(client.ExeCmd("next").IsError());
}

}  // namespace
}  // namespace hsdsp::testing
