// Requests decoded from bytes worked out by hand, and the replies the fake answers them with.
#include <gtest/gtest.h>

#include "tools/fake_controller/command_answer.h"
#include "tools/fake_controller/request_decoder.h"

namespace fc = qv::fake_controller;
using Bytes = std::vector<std::uint8_t>;
using Fields = std::vector<fc::Field>;
using Outcome = fc::RecordedRequest::Outcome;

namespace {

// The reader has exactly these bytes, so a request that wants more runs into the end of the input.
fc::RecordedRequest decode(const Bytes& bytes) {
    fc::WireReader in(bytes);
    return fc::decodeRequest(in);
}

// The expected result for the picture bytes in the SetPicture case. Status 0x0010 is pen 0 with
// palette index 16; 0xE020 is pen 7 with index 32. The coordinates travel as two bytes each, so -1
// is FF FF and -32768 is 80 00.
fc::Picture squarePicture() {
    fc::Picture p;
    p.pointCount = 2;
    p.withColours = 1;
    p.name = "Sqr";
    // The pen mask 0x81 has bits 0 and 7 set, matching the pens of the two points.
    p.header = {8, 0, 0x81, 0, 0};
    p.points = {{0x0010, -1, 2, 0}, {0xE020, 32767, -32768, 1}};
    p.colours = {{0, 0, 255, 255}, {0, 80, 255, 255}};
    return p;
}

}  // namespace

// Each case is one complete request. Some commands change shape with their input: SetGlobalValues
// with count 0 ends there, without the second count or any values, and its last is then one below
// first.
TEST(RequestDecoder, FieldsOfEachShape) {
    const struct {
        const char* what;
        // The code, then the fields. Compacts take one byte up to 253, so 1000 is FE 03 E8 and 255
        // is FE 00 FF. Fields of fixed width have no such marks: the selector 255 of GetEntryName
        // is a plain FF, and the -2 of LoadBoot is four plain bytes. A DspFloat takes eight bytes;
        // 1.0 is 00 00 80 01 00 40 00 00.
        Bytes bytes;
        // Compared with names and order included. Fader buttons lie 16 to a word from the lowest
        // bit up: 14 and 15 are the top bits of word 0, 16 and 17 the low bits of word 1. Setting
        // them to 1, 0, 1, 1 thus gives the states 0x4000 and 0x0003 under the masks 0xC000 and
        // 0x0003.
        Fields fields;
    } cases[] = {
        {"ExeCmd",
         {1, 0xFE, 0x03, 0xE8, 4, 'R', 'O', 'O', 'T'},
         {{"timeout", 1000}, {"command_line", "ROOT"}}},
        {"SetGlobalValues: 1.0 and -0.5 from index 3",
         {8, 100,  0, 0, 3, 4, 2,    2,    0, 0,    0x80, 0x01,
          0, 0x40, 0, 0, 0, 0, 0x7F, 0xFF, 0, 0x80, 0,    0},
         {{"timeout", 100},
          {"reply_flag", 0},
          {"zero", 0},
          {"first", 3},
          {"last", 4},
          {"count", 2},
          {"count_again", 2},
          {"values", std::vector<fc::DspFloat>{{0x8001, 0x400000}, {0x7FFF, 0x800000}}}}},
        {"SetGlobalValues without values",
         {8, 100, 0, 0, 3, 2, 0},
         {{"timeout", 100},
          {"reply_flag", 0},
          {"zero", 0},
          {"first", 3},
          {"last", 2},
          {"count", 0}}},
        {"GetNames of a catalog",
         {19, 10, 0, 0, 1, 4, 'S', 'h', 'o', 'w'},
         {{"timeout", 10},
          {"pair_first", 0},
          {"pair_second", 0},
          {"kind", 1},
          {"catalog", "Show"}}},
        {"SetFaderValues 62..63",
         {25, 62, 63, 0x12, 0x34, 0xFF, 0xFF},
         {{"first", 62}, {"last", 63}, {"values", std::vector<std::uint16_t>{0x1234, 0xFFFF}}}},
        {"SetFaderButtons 14..17 to 1, 0, 1, 1",
         {30, 4, 0x40, 0x00, 0xC0, 0x00, 0x00, 0x03, 0x00, 0x03, 0, 0, 0, 0, 0, 0, 0, 0},
         {{"word_count", 4},
          {"states", std::vector<std::uint16_t>{0x4000, 0x0003, 0, 0}},
          {"masks", std::vector<std::uint16_t>{0xC000, 0x0003, 0, 0}}}},
        {"GetFaderButtons", {31}, {}},
        {"SetDmxOut 255",
         {33, 0, 0xFE, 0x00, 0xFF, 0xFE, 0x00, 0xFF, 7},
         {{"timeout", 0}, {"first", 255}, {"last", 255}, {"values", Bytes{7}}}},
        {"GetEntryName 255, 65535", {104, 0xFF, 0xFF, 0xFF}, {{"selector", 255}, {"index", 65535}}},
        {"LoadBoot",
         {110, 0xFF, 0xFF, 0xFF, 0xFE, 0x00, 0x02, 'a', 'b'},
         {{"number", -2}, {"length", 2}, {"text", "ab"}}},
        {"SetPicture: one picture of two points with colours",
         {22, 0, 0, 0, 4, 'S', 'h', 'o', 'w', 0, 0, 1,
          // the picture
          0, 0, 2, 1, 3, 'S', 'q', 'r', 0, 0x00, 0x08, 0x00, 0x00, 0x00, 0x81, 0x00, 0x00, 0x00,
          0x00, 16, 0x00, 0x10, 0xFF, 0xFF, 0x00, 0x02, 0x00, 0x00, 0xE0, 0x20, 0x7F, 0xFF, 0x80,
          0x00, 0x00, 0x01, 8, 0, 0, 255, 255, 0, 80, 255, 255},
         {{"timeout", 0},
          {"pair_first", 0},
          {"pair_second", 0},
          {"catalog", "Show"},
          {"picture_name", ""},
          {"reply_flag", 0},
          {"picture_count", 1},
          {"pictures", std::vector<fc::Picture>{squarePicture()}}}},
    };
    for (const auto& c : cases) {
        const fc::RecordedRequest r = decode(c.bytes);
        // answered is the value a request starts with; decoding changes it just for malformed
        // ones. Nothing has been answered yet.
        EXPECT_EQ(r.outcome, Outcome::answered) << c.what << ": " << r.problem;
        // The codes used here are below 254, so the first byte is the whole code.
        EXPECT_EQ(r.code, c.bytes[0]) << c.what;
        EXPECT_EQ(r.fields, c.fields) << c.what << ": " << describe(r);
        // raw holds what the reader consumed, so equality shows that decoding took the request to
        // its last byte.
        EXPECT_EQ(r.raw, c.bytes) << c.what;
    }
}

TEST(RequestDecoder, MalformedRequestsAreReportedNotGuessed) {
    const struct {
        const char* what;
        Bytes bytes;
        // The exact text is checked, numbers included. The short text announces 5 bytes and brings
        // 2, so 3 are missing. The value count FF FF FF FF FF is -1. The picture has 2 points of 8
        // bytes each, which makes 16, but announces 8.
        const char* problem;
    } cases[] = {
        {"unknown code", {99, 1, 2}, "unknown command code 99"},
        {"fader range beyond 63", {25, 60, 64}, "range 60..64 outside 0..63"},
        {"last before first", {27, 0, 5, 4}, "range 5..4 outside 0..63"},
        {"text cut short", {1, 0, 5, 'R', 'O'}, "input ends 3 bytes early"},
        {"negative value count",
         {8, 0, 0, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         "value count -1 outside 0..1000001"},
        {"picture whose point bytes disagree with its count",
         {22, 0, 0, 0, 1, 'C', 0, 0, 1, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8},
         "picture of 2 points announces 8 bytes of points"},
    };
    for (const auto& c : cases) {
        const fc::RecordedRequest r = decode(c.bytes);
        EXPECT_EQ(r.outcome, Outcome::malformed) << c.what;
        EXPECT_EQ(r.problem, c.problem) << c.what;
    }
}

TEST(CommandAnswer, RepliesFromTheState) {
    fc::ControllerState state;
    state.faderButtons = {0x8001, 0x0002, 0xFFFF, 0xFFFF};
    // Limits the reply to the first two words; the 0xFFFF words behind them must not show up.
    state.faderButtonWordsSent = 2;
    // Entries are packed from the lowest bit up: entries 0 and 3 give 0x09, entries 8 and 9 give
    // 0x03 in the second byte. The count 10 goes in front as 00 0A.
    state.entries[4] = {true, false, false, true, false, false, false, false, true, true};
    state.faderValues[0] = 0x1234;
    // Not in alphabetical order, so a reply that sorted the names would fail.
    state.catalogs = {{"Zeta", {}}, {"Alpha", {}}};
    const struct {
        const char* what;
        Bytes request;
        std::optional<fc::ControllerError> injected;
        // An error normally ends the reply after its text. GetGlobalValue and the name list go on
        // with zeros, because their results are expected even after a failure. The name list fails
        // without an injected error, as there is no catalog X in the state.
        Bytes reply;
    } cases[] = {
        {"fader buttons in two words", {31}, std::nullopt, {0, 2, 0x80, 0x01, 0x00, 0x02}},
        {"ten entries in two bytes", {103, 4}, std::nullopt, {0, 0x00, 0x0A, 0x09, 0x03}},
        {"catalogs in the controller's order",
         {19, 0, 0, 0, 0},
         std::nullopt,
         {0, 2, 4, 'Z', 'e', 't', 'a', 5, 'A', 'l', 'p', 'h', 'a'}},
        {"a warning goes in front of the results",
         {26, 0, 0},
         fc::ControllerError{1, 3, "Note"},
         {1, 3, 4, 'N', 'o', 't', 'e', 0x12, 0x34}},
        {"an error replaces the results",
         {26, 0, 0},
         fc::ControllerError{2, 7, "Busy"},
         {2, 7, 4, 'B', 'u', 's', 'y'}},
        {"a failed GetGlobalValue still carries its two numbers",
         {11, 0, 11, 'G', 'l', 'o', 'b', 'a', 'l', 'V', 'a', 'l', 'u', 'e', 5, 0, 0, 0},
         fc::ControllerError{3, 2, ""},
         {3, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"a failed name list still carries its count",
         {19, 0, 0, 0, 1, 1, 'X'},
         std::nullopt,
         {2,   0,   18,  'C', 'a', 't', 'a', 'l', 'o', 'g', ' ',
          'n', 'o', 't', ' ', 'f', 'o', 'u', 'n', 'd', '!', 0}},
    };
    for (const auto& c : cases) {
        const fc::RecordedRequest r = decode(c.request);
        ASSERT_EQ(r.outcome, Outcome::answered) << c.what << ": " << r.problem;
        // All cases share one state, so a case added here must not change what later ones read.
        EXPECT_EQ(fc::answerRequest(r, state, c.injected).reply, c.reply) << c.what;
    }
}

TEST(CommandAnswer, SetThenGetGlobalValuesAndRefusalsLeaveTheStateAlone) {
    fc::ControllerState state;
    // SetGlobalValues of 1.0 at index 2, then GetGlobalValues 1..2 answers 0.0 and 1.0.
    const Bytes set = {8, 0, 0, 0, 2, 2, 1, 1, 0, 0, 0x80, 0x01, 0, 0x40, 0, 0};
    EXPECT_EQ(fc::answerRequest(decode(set), state, std::nullopt).reply, Bytes{0});
    // Values are set as DspFloat but answered as eight-byte doubles: index 1 still holds 0.0, and
    // 3F F0 followed by six zeros is 1.0.
    EXPECT_EQ(fc::answerRequest(decode({32, 0, 1, 2}), state, std::nullopt).reply,
              (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0}));
    // FF 00 0F 42 41 is the index 1000001. The refusal comes as an error in the answer.
    EXPECT_EQ(fc::answerRequest(
                  decode({32, 0, 0xFF, 0x00, 0x0F, 0x42, 0x41, 0xFF, 0x00, 0x0F, 0x42, 0x41}),
                  state, std::nullopt)
                  .error.text,
              "Index out of range!");

    const Bytes exe = {1, 0, 2, 'G', 'O'};
    // The same request goes in twice. With the injected error it must store nothing; without it
    // the line GO is stored.
    const fc::CommandAnswer refused =
        fc::answerRequest(decode(exe), state, fc::ControllerError{2, 7, "Busy"});
    EXPECT_EQ(refused.error, (fc::ControllerError{2, 7, "Busy"}));
    EXPECT_TRUE(state.commandLines.empty());
    fc::answerRequest(decode(exe), state, std::nullopt);
    EXPECT_EQ(state.commandLines, std::vector<std::string>{"GO"});
}

TEST(CommandAnswer, WhatASetCommandStoresTheMatchingGetReads) {
    fc::ControllerState state;
    state.faderButtons[0] = 0x8000;  // outside the mask of the set below: cleared, inside: kept
    const struct {
        const char* what;
        Bytes set;
        Bytes get;
        // What the get must answer after the set. For the buttons, word 0 goes from 0x8000 to
        // 0x4000: the mask 0xC000 covers buttons 14 and 15, and the states switch 14 on and 15
        // off. Word 1 becomes 0x0003.
        Bytes reply;
    } cases[] = {
        {"fader values 62..63",
         {25, 62, 63, 0x12, 0x34, 0xFF, 0xFF},
         {26, 62, 63},
         {0, 0x12, 0x34, 0xFF, 0xFF}},
        {"shared variable 1",
         {27, 0, 1, 1, 0x3F, 0x80, 0, 0},
         {28, 0, 1, 1},
         {0, 0x3F, 0x80, 0, 0}},
        {"fader buttons under their masks",
         {30, 4, 0x40, 0x00, 0xC0, 0x00, 0x00, 0x03, 0x00, 0x03, 0, 0, 0, 0, 0, 0, 0, 0},
         {31},
         {0, 4, 0x40, 0x00, 0x00, 0x03, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        // A bare 0 means success without results; the set's effect shows in the get that follows
        // on the same state.
        EXPECT_EQ(fc::answerRequest(decode(c.set), state, std::nullopt).reply, Bytes{0}) << c.what;
        EXPECT_EQ(fc::answerRequest(decode(c.get), state, std::nullopt).reply, c.reply) << c.what;
    }
    // Checked in the state itself instead of through a get. The range 5..6 is stored under the
    // same indices, and the untouched 4 shows that nothing slipped down by one.
    fc::answerRequest(decode({33, 0, 5, 6, 9, 8}), state, std::nullopt);
    EXPECT_EQ(state.dmx[4], 0);
    EXPECT_EQ(state.dmx[5], 9);
    EXPECT_EQ(state.dmx[6], 8);
}
