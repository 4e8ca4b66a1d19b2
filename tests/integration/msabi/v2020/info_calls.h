// The calls a 2020-generation host makes to show a node, before its first cook and after every
// cook, the same for a CHOP and a SOP: info channels, info table, warning, error and popup
// texts; printed for the log, dumped for the comparison with the stand-in host.
#pragma once

#include "CPlusPlus_Common.h"
#include "tests/integration/msabi/runtime/console.h"
#include "tests/integration/msabi/runtime/dump_line.h"
#include "tests/integration/msabi/runtime/guarded.h"
#include "tests/integration/msabi/v2020/host_string.h"

namespace qv::msabi::v2020 {

// Asks an operator for everything a host displays, in a fixed order: info channels, info table,
// then the warning, error and popup texts. Each plug-in call runs inside guarded, and what comes
// back is gathered in an InfoResult that a caller can search by channel name. Texts arrive through
// newly allocated HostStrings, which are not deleted here because their destructor traps.
struct InfoResult {
    // Bounds the two arrays below: of 20 reported channels only the first 16 are asked for.
    static constexpr int kMaxChannels = 16;

    int channels = 0;
    const char* names[kMaxChannels] = {};
    float values[kMaxChannels] = {};
    // Stays -1 when the operator has no table or its size is refused, which keeps that apart from
    // a table of 0 rows.
    int tableRows = -1;
    int tableCols = -1;
    const char* warning = "";
    const char* error = "";
    const char* popup = "";

    // A failure when the channel is missing.
    float value(const char* name) const {
        // Only the filled entries are compared, and the first match wins if two channels share a
        // name.
        for (int i = 0; i < channels; ++i) {
            if (sameText(names[i], name))
                return values[i];
        }
        callLog().failure("no info channel %s", name);
        return -1.0f;
    }
};

// Needs a non-null text, since the first character is read at once. Used for printing only; the
// dump gets the empty text itself.
inline const char* shown(const char* text) {
    return text[0] ? text : "(none)";
}

// The calls and the name check are made whether or not print or dump is set; the flags only choose
// the output.
template <class Operator>
InfoResult infoCalls(Operator* op, bool print, bool dump) {
    InfoResult result;
    // Starts at 0 so that the loop is skipped if the call ends without assigning a count.
    int32_t count = 0;
    guarded("getNumInfoCHOPChans", [&] { count = op->getNumInfoCHOPChans(nullptr); });
    if (print)
        say("  info channels:\n");
    for (int32_t i = 0; i < count && i < InfoResult::kMaxChannels; ++i) {
        auto* name = new HostString;
        OP_InfoCHOPChan chan{};
        chan.name = name;
        guarded("getInfoCHOPChan", [&] { op->getInfoCHOPChan(i, &chan, nullptr); });
        // Exactly one setString is accepted: none and two both miss the expectation, and the
        // channel is recorded either way.
        callLog().expect(name->sets() == 1, "info channel %d has no name", i);
        result.names[i] = name->text();
        result.values[i] = chan.value;
        result.channels = i + 1;
        if (print)
            say("    %s = %g\n", name->text(), static_cast<double>(chan.value));
        if (dump)
            DumpLine("info %s", name->text()).bits(chan.value);
    }

    OP_InfoDATSize size{};
    bool table = false;
    guarded("getInfoDATSize", [&] { table = op->getInfoDATSize(&size, nullptr); });
    // The upper limit keeps a line within the 64 pointers of cells, whichever way the table is
    // laid out.
    if (table && size.rows >= 0 && size.cols >= 0 && size.rows < 64 && size.cols < 64) {
        result.tableRows = size.rows;
        result.tableCols = size.cols;
        // A table of 3 rows and 5 columns is fetched as 5 lines of 3 entries when byColumn is set,
        // otherwise as 3 lines of 5.
        const int lines = size.byColumn ? size.cols : size.rows;
        const int entries = size.byColumn ? size.rows : size.cols;
        if (print)
            say("  info table (%d x %d):\n", size.rows, size.cols);
        HostString* cells[64];
        for (int l = 0; l < lines; ++l) {
            // New strings for every line, so a cell the operator leaves unset reads as empty and
            // not as the text of the line before.
            for (int e = 0; e < entries; ++e)
                cells[e] = new HostString;
            OP_InfoDATEntries row{};
            row.values = reinterpret_cast<OP_String**>(cells);
            guarded("getInfoDATEntries", [&] { op->getInfoDATEntries(l, entries, &row, nullptr); });
            if (print) {
                say("   ");
                for (int e = 0; e < entries; ++e)
                    say("%s%s", e ? " | " : " ", cells[e]->text());
                say("\n");
            }
            if (dump) {
                DumpLine line("table");
                for (int e = 0; e < entries; ++e)
                    line.text("|").text(cells[e]->text());
            }
        }
    }

    auto* warning = new HostString;
    auto* error = new HostString;
    auto* popup = new HostString;
    guarded("getWarningString", [&] { op->getWarningString(warning, nullptr); });
    guarded("getErrorString", [&] { op->getErrorString(error, nullptr); });
    guarded("getInfoPopupString", [&] { op->getInfoPopupString(popup, nullptr); });
    result.warning = warning->text();
    result.error = error->text();
    result.popup = popup->text();
    if (print)
        say("  warning: %s\n  error: %s\n  popup: %s\n", shown(result.warning), shown(result.error),
            shown(result.popup));
    // The popup text is printed above but is not part of the dump.
    if (dump) {
        DumpLine("warning").text(result.warning);
        DumpLine("error").text(result.error);
    }
    return result;
}

}  // namespace qv::msabi::v2020
