/*
 * Tests the list box that shows the table of controllers as "name (address)" lines: their order,
 * selection by typed text or index, and the refresh on timer ticks. Each list gets a function that
 * returns a copy of the table; tests of order and selection pass tables to Fill directly and leave
 * that function empty, while the refresh tests change the table behind it and call OnTimer by
 * hand. CountingOwner counts the refills through ListChanged.
 */
#include "controller/client/c_dsp_list_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hsdsp {
namespace {

DspTableEntry Entry(const char* name, std::uint32_t address, std::uint32_t info = 0,
                    std::uint32_t lastSeen = 0) {
    return {AString(name), address, info, lastSeen};
}

HArray<DspTableEntry> Table(const std::vector<DspTableEntry>& entries) {
    HArray<DspTableEntry> table;
    for (const DspTableEntry& entry : entries)
        table.Append(entry);
    return table;
}

std::vector<std::string> Lines(const CDspListBox& list) {
    std::vector<std::string> lines;
    for (std::int32_t i = 0; i < list.GetCount(); ++i)
        lines.emplace_back(list.GetText(i).GetText());
    return lines;
}

struct CountingOwner : CDspListBoxInterface {
    void ListChanged() override { ++changes; }
    int changes = 0;
};

TEST(CDspListBox, FillsOneLinePerControllerInNaturalOrderThenByAddress) {
    CDspListBox list([] { return HArray<DspTableEntry>(); });
    CountingOwner owner;
    list.SetInterface(&owner);
    list.Fill(Table({
        Entry("Stage", 0xC8000001),  // 200.0.0.1: after 10.0.0.2, read unsigned
        Entry("Laser 10", 0x0A000001), Entry("Stage", 0x0A000002),
        Entry("\x90"
              "clair",
              0xC0A800FF),  // the controller set's E acute
        Entry("Laser 2", 0x7F000001),
        Entry("stage", 0x0A000001),  // the same name without regard to case
    }));
    // The lines are in Windows-1252: the controller set's 0x90 comes out as 0xC9. "stage" and
    // "Stage" count as one name, so their addresses decide.
    EXPECT_EQ(Lines(list), (std::vector<std::string>{
                               "Laser 2 (127.0.0.1)",
                               "Laser 10 (10.0.0.1)",
                               "stage (10.0.0.1)",
                               "Stage (10.0.0.2)",
                               "Stage (200.0.0.1)",
                               "\xC9"
                               "clair (192.168.0.255)",
                           }));
    EXPECT_EQ(list.GetCurSel(), -1);
    EXPECT_EQ(owner.changes, 1);

    list.Fill(Table({}));
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(owner.changes, 2) << "the owner hears of every refill";
}

TEST(CDspListBox, SelectsTheFirstLineThatBeginsWithTheTextWithoutRegardToCase) {
    CDspListBox list([] { return HArray<DspTableEntry>(); });
    list.Fill(Table({Entry("Stage left", 0x0A000005), Entry("Stage right", 0x0A000006),
                     Entry("\x90"
                           "clair",
                           0x0A000007)}));
    struct Case {
        const char* typed;
        std::int32_t line;
    };
    for (const Case& c : {
             Case{"stage r", 1}, Case{"STAGE", 0}, Case{"Stage left (10.0.0.5)", 0},
             Case{"Stage left (10.0.0.5)x", -1},
             Case{"\xE9"
                  "CL",
                  2},                            // e acute matches E acute
             Case{"10.0.0.6", -1}, Case{"", 0},  // every line begins with the empty text
         }) {
        SCOPED_TRACE(c.typed);
        // Cleared for each case, so a selection left by the one before cannot pass for a match.
        list.SetCurSel(-1);
        const AString selected = list.SelectText(c.typed);
        EXPECT_EQ(list.GetCurSel(), c.line);
        // For a case without a match this asks for the text of line -1, so both calls must give
        // the same text there.
        EXPECT_STREQ(selected.GetText(), list.GetText(c.line).GetText());
    }
}

TEST(CDspListBox, SelectFirstAndSetCurSelStayInsideTheList) {
    CDspListBox list([] { return HArray<DspTableEntry>(); });
    EXPECT_STREQ(list.SelectFirst().GetText(), "");
    EXPECT_EQ(list.GetCurSel(), -1);
    list.Fill(Table({Entry("B", 2), Entry("A", 1)}));
    EXPECT_STREQ(list.SelectFirst().GetText(), "A (0.0.0.1)");
    list.SetCurSel(2);
    EXPECT_EQ(list.GetCurSel(), -1);
    EXPECT_STREQ(list.GetSelectedText().GetText(), "");
    list.SetCurSel(1);
    EXPECT_STREQ(list.GetSelectedText().GetText(), "B (0.0.0.2)");
    list.Fill(Table({Entry("B", 2), Entry("A", 1)}));
    EXPECT_EQ(list.GetCurSel(), -1) << "a refill clears the selection";
}

// The table as the timer finds it next, and whether the list is refilled.
TEST(CDspListBox, RefillsOnATickOnlyWhenTheTableShowsDifferently) {
    const std::vector<DspTableEntry> first = {Entry("Stage", 0x0A000005, 7, 100),
                                              Entry("Beam", 0x0A000006, 8, 100)};
    struct Case {
        const char* what;
        std::vector<DspTableEntry> next;
        bool refilled;
    };
    // What counts is the copied table, not the lines made from it: a new info word or another
    // order refills although the sorted lines come out the same. Only the time last seen, the
    // fourth value, is left out, or each announcement would refill the list.
    const Case cases[] = {
        {"the same", first, false},
        {"heard again later",
         {Entry("Stage", 0x0A000005, 7, 900), Entry("Beam", 0x0A000006, 8, 950)},
         false},
        {"a name in other letter case",
         {Entry("STAGE", 0x0A000005, 7, 100), Entry("Beam", 0x0A000006, 8, 100)},
         true},
        {"another address",
         {Entry("Stage", 0x0A000005, 7, 100), Entry("Beam", 0x0A000009, 8, 100)},
         true},
        {"another info word",
         {Entry("Stage", 0x0A000005, 7, 100), Entry("Beam", 0x0A000006, 9, 100)},
         true},
        {"the same controllers in another order", {first[1], first[0]}, true},
        {"one gone", {first[0]}, true},
        {"one more", {first[0], first[1], Entry("New", 0x0A00000A)}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HArray<DspTableEntry> table = Table(first);
        // Captured by reference, so the assignment to table below is what the next tick finds.
        CDspListBox list([&table] { return table; });
        CountingOwner owner;
        list.SetInterface(&owner);
        list.StartRefresh();
        ASSERT_EQ(owner.changes, 1) << "the refresh fills at once";
        table = Table(c.next);
        list.OnTimer();
        EXPECT_EQ(owner.changes, c.refilled ? 2 : 1);
        // The table has not changed since the last tick, so a second refill here would mean the
        // list still compares with the copy from before.
        list.OnTimer();
        EXPECT_EQ(owner.changes, c.refilled ? 2 : 1) << "the new copy is the one compared next";
    }
}

TEST(CDspListBox, TicksRefillOnlyWhileTheRefreshRuns) {
    HArray<DspTableEntry> table = Table({Entry("A", 1)});
    int copies = 0;
    // Counts how often the list asks for the table, which shows a tick that does nothing apart
    // from one that finds no change.
    CDspListBox list([&] {
        ++copies;
        return table;
    });
    CountingOwner owner;
    list.SetInterface(&owner);
    list.OnTimer();
    EXPECT_EQ(copies, 0) << "no refresh started";
    list.StartRefresh();
    list.StartRefresh();
    EXPECT_EQ(copies, 1) << "a running refresh is not started again";
    EXPECT_EQ(Lines(list), std::vector<std::string>{"A (0.0.0.1)"});
    // Ends the refresh: the tick below must neither ask for the table nor show B, though the table
    // has changed.
    list.OnDestroy();
    table = Table({Entry("B", 2)});
    list.OnTimer();
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(Lines(list), std::vector<std::string>{"A (0.0.0.1)"});
}

}  // namespace
}  // namespace hsdsp
