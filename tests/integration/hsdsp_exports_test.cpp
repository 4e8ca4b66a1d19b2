// HSDsp end to end: the library loaded through its exports, as a program loads it, against a
// fake controller "Stage left" on loopback. Loading the library starts discovery, which
// broadcasts: run only in a private network namespace with nothing but lo up
// (scripts/isolated). The tests run in their order of definition: the first one expects no
// connection yet.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "testing/platform/require_only_loopback.h"
#include "tools/fake_controller/fake_controller.h"
#include "tools/hsdsp_client/hsdsp_library.h"

namespace {

namespace fc = qv::fake_controller;
using qv::hsdsp_client::HSDspLibrary;
using Call = std::function<bool(const HSDspLibrary&)>;

// Calls the library's exports and checks both ends: what the caller gets back, and what the fake
// controller stored or was asked. One library and one controller serve the whole suite; the
// controller's state is renewed before each test, while the library keeps its connection from test
// to test, so tests that need one call connect() themselves. Failures are read through
// lastError(), which also clears the text, so a message has to be read before the next one is
// expected.
constexpr std::int32_t kTimeout = 100;

// The library and the controller sit in static holders shared by the suite; only the count of
// requests already looked at belongs to the single test.
class HSDspExports : public ::testing::Test {
  protected:
    // Runs once, before the first test. A failure is kept as text and leaves library() empty, so
    // SetUp fails each test with the reason.
    static void SetUpTestSuite() {
        // HSDsp broadcasts once loaded.
        const qv::Result<void> isolated = qv::testing::requireOnlyLoopback();
        // This has to come before the load, because loading is what starts the broadcasts.
        if (!isolated) {
            setupError() = isolated.error().text;
            return;
        }
        fc::FakeController::Config config;
        config.name = "Stage left";
        // The controller is started first, so that it is there to answer when the library begins
        // its discovery.
        fake() = std::make_unique<fc::FakeController>(config);
        if (const qv::Result<void> started = fake()->start(); !started) {
            setupError() = started.error().text;
            return;
        }
        qv::Result<HSDspLibrary> loaded = HSDspLibrary::load(QV_HSDSP_LIBRARY);
        if (!loaded) {
            setupError() = loaded.error().text;
            return;
        }
        library() = std::move(loaded).value();
    }

    // The library is checked first because fake() may still be null after a failed suite set-up.
    // Taking the current request count hides what earlier tests sent, and the fresh state drops
    // what they stored.
    void SetUp() override {
        ASSERT_TRUE(library()) << setupError();
        seen = fake()->records().requests.size();
        fake()->withState([](fc::ControllerState& s) { s = fc::ControllerState{}; });
    }

    static std::string& setupError() {
        static std::string error;
        return error;
    }
    static std::unique_ptr<fc::FakeController>& fake() {
        static std::unique_ptr<fc::FakeController> controller;
        return controller;
    }
    // First used after fake() when the set-up succeeds, so at program exit the library's holder is
    // destroyed before the controller.
    static std::optional<HSDspLibrary>& library() {
        static std::optional<HSDspLibrary> loaded;
        return loaded;
    }

    const HSDspLibrary& hsdsp() { return *library(); }
    // The library's error text, consumed.
    std::string lastError() { return hsdsp().lastError(); }
    // A failed assertion leaves only this helper; the calling test goes on and fails at its next
    // command.
    void connect() { ASSERT_TRUE(hsdsp().Connect("127.0.0.1", kTimeout)) << lastError(); }
    // The requests since the last look. Records are only read: taking them while a handshake
    // is being served would pull them from under it.
    std::vector<fc::RecordedRequest> requests() {
        // Works on a copy and cuts off the part already seen. With seen at 5 and 8 records it
        // returns the last 3 and moves seen to 8.
        std::vector<fc::RecordedRequest> all = fake()->records().requests;
        all.erase(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(seen));
        seen += all.size();
        return all;
    }
    std::size_t seen = 0;

    // Hands on whatever the callback returns, so a test can fetch a value as well as set or check
    // the state in place. An ASSERT in the callback leaves only the callback.
    template <class Use>
    decltype(auto) state(Use&& use) {
        return fake()->withState(std::forward<Use>(use));
    }

    // Every name that next hands out, until it answers false; a list that never ends fails
    // the test instead of hanging it.
    static std::vector<std::string> walk(bool (*next)(char*, std::int32_t)) {
        constexpr std::size_t kMostNames = 100'000;
        std::vector<std::string> names;
        char name[256];
        // The limit is tested before the call, so no further name is asked for once it is reached.
        while (names.size() < kMostNames && next(name, sizeof name)) {
            names.emplace_back(name);
        }
        EXPECT_LT(names.size(), kMostNames) << "the list never ended";
        // The buffer starts uninitialised, so even for a list without names the call that answers
        // false must have written a terminator.
        EXPECT_STREQ(name, "");
        return names;
    }
};

// Has to stay the first test: later ones connect, and the library would then have a connection to
// use.
TEST_F(HSDspExports, CommandsBeforeAnyConnectFailWithNoCurrentConnection) {
    double d[2] = {};
    float f[2] = {};
    std::int16_t w[2] = {};
    std::uint8_t b[2] = {};
    // Filled beforehand, so that the check after the loop can tell a cleared buffer from one left
    // alone.
    char text[16] = "untouched";
    const HSDspPoint point{};
    const HSDspPointRGB pointRgb{};
    const std::vector<std::pair<const char*, Call>> calls = {
        {"ExeCmd", [](auto& l) { return l.ExeCmd("PLAY"); }},
        {"RootMode", [](auto& l) { return l.RootMode(); }},
        {"Goto", [](auto& l) { return l.Goto(1, 2); }},
        {"GetCatalogNames", [](auto& l) { return l.GetCatalogNames(); }},
        {"GetPictureNames", [](auto& l) { return l.GetPictureNames("Show"); }},
        {"GetAnimationNames", [](auto& l) { return l.GetAnimationNames(); }},
        {"GetEntries", [&](auto& l) { return l.GetEntries(0, b, 2); }},
        {"GetEntryName", [&](auto& l) { return l.GetEntryName(0, 0, text, sizeof text); }},
        {"SetGlobalText", [](auto& l) { return l.SetGlobalText("a", "b", "c", "d", true); }},
        {"SetDmxOut", [&](auto& l) { return l.SetDmxOut(0, 2, b); }},
        {"GetSharedVars", [&](auto& l) { return l.GetSharedVars(0, 2, f); }},
        {"SetSharedVars", [&](auto& l) { return l.SetSharedVars(0, 2, f); }},
        {"GetFaderButtons", [&](auto& l) { return l.GetFaderButtons(0, 2, b); }},
        {"SetFaderButtons", [&](auto& l) { return l.SetFaderButtons(0, 2, b); }},
        {"GetFaderValues", [&](auto& l) { return l.GetFaderValues(0, 2, w); }},
        {"SetFaderValues", [&](auto& l) { return l.SetFaderValues(0, 2, w); }},
        {"GetGlobalValues", [&](auto& l) { return l.GetGlobalValues(0, 2, d); }},
        {"SetGlobalValues", [&](auto& l) { return l.SetGlobalValues(0, 2, d); }},
        {"GetGlobalValue", [&](auto& l) { return l.GetGlobalValue(0, d); }},
        {"SetGlobalValue", [](auto& l) { return l.SetGlobalValue(0, 1.0); }},
        {"LoadBoot", [](auto& l) { return l.LoadBoot("boot", 1); }},
        {"SetPicture", [&](auto& l) { return l.SetPicture("Show", "P", 1, &point); }},
        {"SetPictureRGB", [&](auto& l) { return l.SetPictureRGB("Show", "P", 1, &pointRgb); }},
    };
    // Reading the error clears it, so each call has to set the message anew and cannot pass on its
    // predecessor's.
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(call(hsdsp()));
        EXPECT_EQ(lastError(), "No current connection");
    }
    EXPECT_STREQ(text, "") << "a failed GetEntryName leaves an empty text";
    EXPECT_TRUE(requests().empty());
}

TEST_F(HSDspExports, ListsTheControllersSeenWithTheirAddresses) {
    // Takes the list and puts the cursor at its start; GetNextHelioscantDSP then hands out one
    // line per call.
    ASSERT_TRUE(hsdsp().GetHelioscantDSPs()) << lastError();
    EXPECT_EQ(walk(hsdsp().GetNextHelioscantDSP),
              std::vector<std::string>{"Stage left (127.0.0.1)"});
    // Reaching the end of the list answers false but does not count as an error.
    EXPECT_EQ(lastError(), "");

    // A short buffer gets the start of the line, a null one nothing; both move the cursor.
    ASSERT_TRUE(hsdsp().GetHelioscantDSPs());
    // Six bytes hold five characters and the terminator, hence "Stage".
    char text[6] = "xxxxx";
    EXPECT_TRUE(hsdsp().GetNextHelioscantDSP(text, sizeof text));
    EXPECT_STREQ(text, "Stage");
    // With one controller listed, a false answer here proves that the shortened read moved the
    // cursor.
    EXPECT_FALSE(hsdsp().GetNextHelioscantDSP(text, sizeof text));
    ASSERT_TRUE(hsdsp().GetHelioscantDSPs());
    EXPECT_TRUE(hsdsp().GetNextHelioscantDSP(nullptr, 0));
    // A capacity of 1 has room for the terminator alone, and it is still written.
    EXPECT_FALSE(hsdsp().GetNextHelioscantDSP(text, 1));
    EXPECT_STREQ(text, "");
}

TEST_F(HSDspExports, ConnectsByAddressOrName) {
    // All of these must lead to the same controller. The name matches whatever its case, and in
    // the last target the address in parentheses decides although the name before it is unknown.
    // Each target is also sent as a command, to prove that the connection works.
    for (const char* target :
         {"127.0.0.1", "Stage left (127.0.0.1)", "stage LEFT", "", "Elsewhere (127.0.0.1)"}) {
        SCOPED_TRACE(target);
        ASSERT_TRUE(hsdsp().Connect(target, kTimeout)) << lastError();
        ASSERT_TRUE(hsdsp().ExeCmd(target)) << lastError();
    }
    // One command line per target, so none of the connects led elsewhere.
    EXPECT_EQ(state([](auto& s) { return s.commandLines.size(); }), 5u);

    // A failed connect does not fall back on the previous connection: the command after it fails
    // too, until a new connect succeeds.
    EXPECT_FALSE(hsdsp().Connect("Nowhere", kTimeout));
    EXPECT_EQ(lastError(), "Cannot connect to DSP!");
    EXPECT_FALSE(hsdsp().ExeCmd("PLAY"));
    EXPECT_NE(lastError(), "");
    connect();
    EXPECT_TRUE(hsdsp().ExeCmd("PLAY")) << lastError();
}

TEST_F(HSDspExports, SettersReachTheController) {
    connect();
    const std::uint8_t dmx[3] = {1, 2, 255};
    const float shared[4] = {0.5f, -1.0f, 2.25f, 100.0f};
    const std::uint8_t buttons[4] = {1, 0, 1, 1};
    const std::int16_t faders[2] = {-1, 300};
    const double globals[2] = {1.5, -3.0};
    // Windows-1252 u-umlaut goes out as the controller's code 0x81.
    ASSERT_TRUE(hsdsp().ExeCmd("PLAY B\xFChne")) << lastError();
    // Has no request of its own in the controller's state: it shows up as the command line "ROOT".
    ASSERT_TRUE(hsdsp().RootMode()) << lastError();
    ASSERT_TRUE(hsdsp().Goto(3, -4)) << lastError();
    // The null fourth text is accepted and arrives as an empty one.
    ASSERT_TRUE(hsdsp().SetGlobalText("one", "two", "B\xFChne", nullptr, true)) << lastError();
    ASSERT_TRUE(hsdsp().SetDmxOut(10, 3, dmx)) << lastError();
    // Indices 60 to 63, the end of the range: one value more is refused, as
    // ParameterRefusalsSendNothing shows.
    ASSERT_TRUE(hsdsp().SetSharedVars(60, 4, shared)) << lastError();
    // Starts at button 14 so that the four buttons straddle two of the controller's 16-bit words.
    ASSERT_TRUE(hsdsp().SetFaderButtons(14, 4, buttons)) << lastError();
    ASSERT_TRUE(hsdsp().SetFaderValues(62, 2, faders)) << lastError();
    ASSERT_TRUE(hsdsp().SetGlobalValues(5, 2, globals)) << lastError();
    ASSERT_TRUE(hsdsp().SetGlobalValue(1000000, 0.75)) << lastError();
    ASSERT_TRUE(hsdsp().LoadBoot("boot.bin", 9)) << lastError();
    EXPECT_EQ(lastError(), "") << "a successful command leaves no error";

    state([&](fc::ControllerState& s) {
        EXPECT_EQ(s.commandLines, (std::vector<std::string>{"PLAY B\x81hne", "ROOT"}));
        EXPECT_EQ(s.gotos, (std::vector<std::pair<std::int64_t, std::int64_t>>{{3, -4}}));
        EXPECT_EQ(s.globalTexts, (std::array<std::string, 4>{"one", "two", "B\x81hne", ""}));
        EXPECT_EQ(s.globalTextFlag, 1);
        // The neighbours 9 and 13 are checked as well, to catch a block written one place off or
        // too long.
        EXPECT_EQ((std::array{s.dmx[9], s.dmx[10], s.dmx[11], s.dmx[12], s.dmx[13]}),
                  (std::array<std::uint8_t, 5>{0, 1, 2, 255, 0}));
        EXPECT_EQ(
            (std::array{s.sharedVars[60], s.sharedVars[61], s.sharedVars[62], s.sharedVars[63]}),
            (std::array{0.5f, -1.0f, 2.25f, 100.0f}));
        // Buttons 14 to 17 are 1, 0, 1, 1. Button 14 is bit 14 of the first word, 0x4000; buttons
        // 16 and 17 are bits 0 and 1 of the second, 0x0003.
        EXPECT_EQ(s.faderButtons, (std::array<std::uint16_t, 4>{0x4000, 0x0003, 0, 0}));
        // The controller keeps faders as unsigned 16-bit words, so -1 is stored as 0xFFFF.
        EXPECT_EQ(s.faderValues[62], 0xFFFF);
        EXPECT_EQ(s.faderValues[63], 300);
        EXPECT_EQ(s.globalValue(5), 1.5);
        EXPECT_EQ(s.globalValue(6), -3.0);
        EXPECT_EQ(s.globalValue(1000000), 0.75);
        ASSERT_EQ(s.boots.size(), 1u);
        EXPECT_EQ(s.boots[0].number, 9);
        EXPECT_EQ(s.boots[0].text, "boot.bin");
    });
}

TEST_F(HSDspExports, GettersBringTheControllersValuesBack) {
    connect();
    // The values are put straight into the controller, so the getters are tested without relying
    // on the setters.
    state([](fc::ControllerState& s) {
        s.sharedVars[0] = 2.5f;
        s.sharedVars[1] = -0.125f;
        s.faderValues[3] = 0x8000;
        // Sets buttons 0, 15 and 63, the outer bits of the first word and the very last button.
        s.faderButtons = {0x8001, 0, 0, 0x8000};
        s.globalValues = {0.0, 1e6, -2.75};
        s.entries[7] = {true, false, false, true, false, false, false, false, true, true};
        s.entryNames[{7, 2}] = "Laser \x81";
    });
    float shared[2] = {};
    ASSERT_TRUE(hsdsp().GetSharedVars(0, 2, shared)) << lastError();
    EXPECT_EQ(shared[0], 2.5f);
    EXPECT_EQ(shared[1], -0.125f);
    std::int16_t fader = 0;
    ASSERT_TRUE(hsdsp().GetFaderValues(3, 1, &fader)) << lastError();
    // The word 0x8000 read as a signed 16-bit value, the lowest a fader can have.
    EXPECT_EQ(fader, -32768);
    std::uint8_t buttons[4] = {9, 9, 9, 9};
    // Button 15 is set and 16, in the next word, is not. The third byte must keep its 9, since
    // only two were asked for.
    ASSERT_TRUE(hsdsp().GetFaderButtons(15, 2, buttons)) << lastError();
    EXPECT_EQ((std::array{buttons[0], buttons[1], buttons[2]}),
              (std::array<std::uint8_t, 3>{1, 0, 9}));
    // Button 63 is bit 15 of the fourth word, so the word index and the bit index are both at
    // their limit.
    ASSERT_TRUE(hsdsp().GetFaderButtons(63, 1, buttons)) << lastError();
    EXPECT_EQ(buttons[0], 1);
    double globals[2] = {};
    ASSERT_TRUE(hsdsp().GetGlobalValues(1, 2, globals)) << lastError();
    EXPECT_EQ(globals[0], 1e6);
    EXPECT_EQ(globals[1], -2.75);
    double one = 7;
    ASSERT_TRUE(hsdsp().GetGlobalValue(2, &one)) << lastError();
    EXPECT_EQ(one, -2.75);
    std::uint8_t entries[12];
    // The controller has ten entries and twelve are asked for; the 9s show that the last two are
    // really written as 0.
    std::fill(std::begin(entries), std::end(entries), 9);
    ASSERT_TRUE(hsdsp().GetEntries(7, entries, 12)) << lastError();
    EXPECT_EQ(std::vector(entries, entries + 12),
              (std::vector<std::uint8_t>{1, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0}));
    char name[32] = "x";
    ASSERT_TRUE(hsdsp().GetEntryName(7, 2, name, sizeof name)) << lastError();
    // The controller's code 0x81 comes back as the Windows-1252 u-umlaut, the reverse of what the
    // setters do.
    EXPECT_STREQ(name, "Laser \xFC");
    // Four bytes hold three characters and the terminator; a shortened name still counts as
    // success.
    ASSERT_TRUE(hsdsp().GetEntryName(7, 2, name, 4));
    EXPECT_STREQ(name, "Las");
    EXPECT_TRUE(hsdsp().GetEntryName(7, 2, nullptr, 0));
}

TEST_F(HSDspExports, ControllerRefusalsBecomeTheLastErrorOnce) {
    connect();
    // A reply for the controller to give, whether the command should then succeed, and the text
    // the caller should read.
    struct Case {
        fc::ControllerError reply;
        bool ok;
        const char* shown;
    };
    // Replies starting with 2 or 3 fail the command, the one starting with 1 does not and leaves
    // no error. The second and third share the code 7: a text sent by the controller takes the
    // place of the message built from the code.
    const Case cases[] = {
        {{2, 0, "Catalog \x81 missing"}, false, "Catalog \xFC missing"},
        {{3, 7, ""}, false, "Filesystem error (7)!"},
        {{3, 7, "Disk full"}, false, "Disk full"},
        {{1, 0, "only a note"}, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply.text);
        fake()->failNext(c.reply);
        EXPECT_EQ(hsdsp().ExeCmd("PLAY"), c.ok);
        char text[64] = "x";
        // GetLastError answers true exactly when there is a text to show.
        EXPECT_EQ(hsdsp().GetLastError(text, sizeof text), *c.shown != '\0');
        EXPECT_STREQ(text, c.shown);
        EXPECT_FALSE(hsdsp().GetLastError(text, sizeof text)) << "read once, the error is gone";
        EXPECT_STREQ(text, "");
    }
}

TEST_F(HSDspExports, LastErrorFitsTheCallersBuffer) {
    connect();
    // Leaves "Invalid parameter!" behind without asking the controller. It is called before each
    // read that expects a text, because a read uses the error up.
    const auto fail = [&] { ASSERT_FALSE(hsdsp().GetSharedVars(60, 5, nullptr)); };
    char text[32] = "x";
    fail();
    // Eight bytes hold the first seven characters and the terminator.
    EXPECT_TRUE(hsdsp().GetLastError(text, 8));
    EXPECT_STREQ(text, "Invalid");
    fail();
    // There was an error, so the answer is true even though only the terminator fits.
    EXPECT_TRUE(hsdsp().GetLastError(text, 1));
    EXPECT_STREQ(text, "");
    fail();
    EXPECT_FALSE(hsdsp().GetLastError(nullptr, 32));
    EXPECT_FALSE(hsdsp().GetLastError(text, sizeof text)) << "a null buffer still consumes it";
    EXPECT_TRUE(requests().empty()) << "a parameter refusal sends nothing";
}

TEST_F(HSDspExports, ParameterRefusalsSendNothing) {
    connect();
    float shared[5] = {};
    EXPECT_TRUE(hsdsp().GetSharedVars(60, 4, shared)) << lastError();
    EXPECT_FALSE(hsdsp().GetSharedVars(60, 5, shared));
    EXPECT_EQ(lastError(), "Invalid parameter!");
    EXPECT_FALSE(hsdsp().GetGlobalValue(0, nullptr));
    EXPECT_EQ(lastError(), "Invalid parameter!");
    // Only the valid read of 60 to 63 was sent; connecting does not count as a request.
    EXPECT_EQ(requests().size(), 1u);
}

TEST_F(HSDspExports, NameListsComeInNaturalOrder) {
    connect();
    state([](fc::ControllerState& s) {
        // Given out of order and in mixed case: digits must compare as numbers, putting show9
        // before show10, and capitals must not matter.
        s.catalogs = {{"show10", {}}, {"show9", {}}, {"Show1", {}}, {"B\x81hne", {}}};
        s.catalogs[3].pictures.resize(2);
        s.catalogs[3].pictures[0].name = "p10";
        s.catalogs[3].pictures[1].name = "p2";
        s.animations = {"b", "", "a"};
    });
    ASSERT_TRUE(hsdsp().GetCatalogNames()) << lastError();
    EXPECT_EQ(walk(hsdsp().GetNextCatalogName),
              (std::vector<std::string>{"B\xFChne", "Show1", "show9", "show10"}));
    // The caller's Windows-1252 name has to be converted to find the catalog, which the controller
    // holds with the code 0x81.
    ASSERT_TRUE(hsdsp().GetPictureNames("B\xFChne")) << lastError();
    // In natural order p2 precedes p10, so this call passes p2 and the walk finds only p10.
    EXPECT_TRUE(hsdsp().GetNextPictureName(nullptr, 0)) << "a null buffer still moves on";
    EXPECT_EQ(walk(hsdsp().GetNextPictureName), std::vector<std::string>{"p10"});

    // An empty name ends a walk; the cursor has passed it.
    ASSERT_TRUE(hsdsp().GetAnimationNames()) << lastError();
    EXPECT_EQ(walk(hsdsp().GetNextAnimationName), std::vector<std::string>{});
    EXPECT_EQ(walk(hsdsp().GetNextAnimationName), (std::vector<std::string>{"a", "b"}));

    // Fills the list first, so that names left over after the failed call would show in the walk.
    ASSERT_TRUE(hsdsp().GetCatalogNames());
    fake()->failNext({2, 0, "Busy"});
    EXPECT_FALSE(hsdsp().GetCatalogNames());
    EXPECT_EQ(lastError(), "Busy");
    EXPECT_EQ(walk(hsdsp().GetNextCatalogName), std::vector<std::string>{})
        << "a failed list leaves it empty";
}

TEST_F(HSDspExports, PicturesUpload) {
    connect();
    // The first word of each point, 0xE002 included, must arrive unchanged when no colours are
    // sent.
    const HSDspPoint points[3] = {{0x0001, -100, 200, 0}, {0xE002, 300, -400, 5}, {0, 0, 0, 0}};
    ASSERT_TRUE(hsdsp().SetPicture("Show", "Twenty characters..", 3, points)) << lastError();
    HSDspPointRGB rgb[3] = {};
    const std::array<std::uint8_t, 3> colours[3] = {{255, 0, 0}, {0, 255, 0}, {128, 128, 128}};
    for (int i = 0; i < 3; ++i) {
        // The low six bits are all set, so any that survived the palette index would show. The x
        // value numbers the points and reveals a changed order.
        rgb[i].point = {0x003F, static_cast<std::int16_t>(i), 0, 0};
        rgb[i].red = colours[i][0];
        rgb[i].green = colours[i][1];
        rgb[i].blue = colours[i][2];
    }
    ASSERT_TRUE(hsdsp().SetPictureRGB("Show", "Colours", 3, rgb)) << lastError();

    state([](fc::ControllerState& s) {
        fc::ControllerState::Catalog* show = s.findCatalog("Show");
        ASSERT_NE(show, nullptr);
        ASSERT_EQ(show->pictures.size(), 2u);
        const fc::Picture& plain = show->pictures[0];
        // The name is cut to its first 14 characters, and the upload still succeeds.
        EXPECT_EQ(plain.name, "Twenty charact");
        EXPECT_EQ(plain.header, (std::array<std::uint16_t, 5>{0, 0, 0x81, 0, 0}));
        EXPECT_EQ(plain.points, (std::vector<fc::PicturePoint>{
                                    {0x0001, -100, 200, 0}, {0xE002, 300, -400, 5}, {0, 0, 0, 0}}));
        EXPECT_TRUE(plain.colours.empty());
        const fc::Picture& coloured = show->pictures[1];
        // The first header word is 8 for a picture with colours, against 0 for the plain one
        // above.
        EXPECT_EQ(coloured.header[0], 8);
        // Palette indices 16 (red), 32 (green) and 0 (grey) replace the caller's index bits.
        EXPECT_EQ(coloured.points,
                  (std::vector<fc::PicturePoint>{{16, 0, 0, 0}, {32, 1, 0, 0}, {0, 2, 0, 0}}));
        // The second byte is the hue on a circle of 240 steps: red is 0, and green at 120 of 360
        // degrees is 120 * 240 / 360 = 80. Grey has no hue or saturation, only its brightness 128
        // in the last byte.
        EXPECT_EQ(coloured.colours, (std::vector<std::array<std::uint8_t, 4>>{
                                        {0, 0, 255, 255}, {0, 80, 255, 255}, {0, 0, 0, 128}}));
    });

    std::vector<HSDspPoint> many(30001);
    // 30000 points are the most that one picture may have; PictureChecksComeBeforeAnythingIsSent
    // has 30001 refused.
    ASSERT_TRUE(hsdsp().SetPicture("Show", "Many", 30000, many.data())) << lastError();
    std::vector<HSDspPointRGB> manyRgb(30000);
    ASSERT_TRUE(hsdsp().SetPictureRGB("Show", "Many", 30000, manyRgb.data())) << lastError();
}

TEST_F(HSDspExports, ColorUploadsFromTwoThreadsKeepTheirOwnColors) {
    connect();
    // Each thread uploads pictures of one colour; the conversion storage is shared.
    const auto upload = [&](const char* name, std::uint8_t red, std::uint8_t blue) {
        // The largest picture makes each conversion long, which gives the two threads a good
        // chance to overlap.
        std::vector<HSDspPointRGB> points(30000);
        for (auto& p : points) {
            p.red = red;
            p.blue = blue;
        }
        for (int round = 0; round < 4; ++round) {
            EXPECT_TRUE(hsdsp().SetPictureRGB(name, "P", 30000, points.data()));
        }
    };
    // The test's own thread uploads the other colour at the same time, so two threads are enough.
    std::thread reds(upload, "Red", 255, 0);
    upload("Blue", 0, 255);
    // Both uploads must be over before the pictures are compared.
    reds.join();
    state([](fc::ControllerState& s) {
        // Blue lies at 240 of 360 degrees, which is 160 on the circle of 240 steps. A colour from
        // the other thread's picture would show the wrong hue.
        for (const auto& [catalog, hue] : {std::pair{"Red", 0}, std::pair{"Blue", 160}}) {
            const fc::ControllerState::Catalog* c = s.findCatalog(catalog);
            ASSERT_NE(c, nullptr);
            for (const auto& colour : c->pictures.at(0).colours) {
                // An assertion, so the first wrong point ends the check instead of reporting
                // thousands.
                ASSERT_EQ(colour[1], hue) << catalog;
            }
        }
    });
}

TEST_F(HSDspExports, PictureChecksComeBeforeAnythingIsSent) {
    connect();
    const HSDspPoint point{};
    const HSDspPointRGB pointRgb{};
    // One set of arguments with the message it should give; points says whether a real point or
    // null is passed.
    struct Case {
        const char* catalog;
        const char* name;
        std::int32_t count;
        bool points;
        const char* error;
    };
    // Each case spoils a single argument and keeps the others valid, so the message must come from
    // that argument's check.
    const Case cases[] = {
        {"", "P", 1, true, "Catalog name must not be empty!"},
        {nullptr, "P", 1, true, "Catalog name must not be empty!"},
        {"Show", "", 1, true, "Picture name must not be empty!"},
        {"Show", "P", 0, true, "Invalid number of points!"},
        {"Show", "P", 30001, true, "Invalid number of points!"},
        {"Show", "P", 1, false, "Point array not specified!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        // Both exports get the same arguments and must refuse them with the same words.
        EXPECT_FALSE(hsdsp().SetPicture(c.catalog, c.name, c.count, c.points ? &point : nullptr));
        EXPECT_EQ(lastError(), c.error);
        EXPECT_FALSE(
            hsdsp().SetPictureRGB(c.catalog, c.name, c.count, c.points ? &pointRgb : nullptr));
        EXPECT_EQ(lastError(), c.error);
    }
    EXPECT_TRUE(requests().empty());
}

// A controller that trickles its handshake, a byte every 9.5 s, holds a connect (and the
// library's lock with it) for one idle time-out of 10 s at most, so another thread's
// GetLastError waits no longer.
TEST_F(HSDspExports, ATricklingHandshakeHoldsTheLibraryForOneIdleTimeoutAtMost) {
    using Clock = std::chrono::steady_clock;
    using namespace std::chrono_literals;
    fc::FakeController::Config config;
    config.name = "Trickler";
    // A second loopback address, so this controller can run beside "Stage left".
    config.address = 0x7F000002;
    // Reached by its address alone, so it has no need to announce itself.
    config.discovery = false;
    // Just under the idle time-out of 10 s: if every byte started the wait afresh, the time-out
    // would never strike.
    config.handshake.trickle = 9500ms;
    config.handshake.wideCompacts = true;
    fc::FakeController trickler(config);
    ASSERT_TRUE(trickler.start().ok());
    // Starts as true, so that only a connect that really failed can satisfy the check below.
    bool connected = true;
    Clock::duration connectTook{};
    std::thread connecting([&] {
        const auto start = Clock::now();
        connected = hsdsp().Connect("127.0.0.2", kTimeout);
        connectTook = Clock::now() - start;
    });
    // The handshake has begun, under the library's lock.
    ASSERT_TRUE(trickler.waitFor([](const auto& r) { return !r.handshakes.empty(); }));
    const auto asked = Clock::now();
    // The text does not matter here, only how long the call waits for the lock.
    hsdsp().lastError();
    const auto answeredAfter = Clock::now() - asked;
    // The connecting thread writes connected and connectTook, so they may be read only after the
    // join.
    connecting.join();
    EXPECT_FALSE(connected);
    // 10 s and a little for a loaded machine; a fresh wait per read takes minutes.
    const auto ms = [](Clock::duration d) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
    };
    EXPECT_LT(connectTook, 11500ms) << ms(connectTook) << " ms";
    EXPECT_LT(answeredAfter, 11500ms) << ms(answeredAfter) << " ms";
}

TEST_F(HSDspExports, SelectDialogWithoutABufferShowsNothing) {
    // No thread drives a dialog here, so a window that opened would keep the call waiting. Both
    // calls must return at once and leave the text alone.
    char text[8] = "keep";
    EXPECT_FALSE(hsdsp().SelectDialog(nullptr, 8));
    EXPECT_FALSE(hsdsp().SelectDialog(text, 0));
    EXPECT_STREQ(text, "keep");
}

}  // namespace
