/*
 * Prints nodes as indented text for a person to read. The full report asks the node for its
 * parameters, info channels, info table and messages in turn, and marks an empty part with
 * "(none)" so that it is seen to be empty rather than left out. The summary picks its wording by
 * operator family, since a node's output is read through a different call for each.
 */
#include "tools/qvhost/report.h"

#include "tools/qvhost/number_text.h"

namespace qv::qvhost {

namespace {

void printText(std::ostream& out, const char* label, const std::string& text) {
    out << "  " << label << ": ";
    if (text.empty()) {
        out << "(none)\n";
        return;
    }
    // Multi-line texts (popups) keep their lines, indented under the label.
    for (const char c : text) {
        out << c;
        // The indent is written after each line break, so "a\nb" puts b on a new line four blanks
        // in, one level deeper than the label.
        if (c == '\n')
            out << "    ";
    }
    out << '\n';
}

}  // namespace

void printInfo(std::ostream& out, host::Node& node) {
    const auto& info = node.info();
    out << "node " << node.name() << ": " << host::familyName(info.family) << " \"" << info.opType
        << "\" (" << info.opLabel << "), API " << info.apiVersion << ", version "
        << info.majorVersion << '.' << info.minorVersion << '\n';

    out << "  parameters:\n";
    if (node.parameters().empty())
        out << "    (none)\n";
    for (const auto& p : node.parameters()) {
        out << "    " << p.name() << " (" << host::kindName(p.kind());
        // The page is named only when the parameter has one; the bracket is closed after it in
        // either case.
        if (!p.declaration.page.empty())
            out << ", page \"" << p.declaration.page << '"';
        out << ") = " << p.describe() << '\n';
    }

    const auto channels = node.infoChannels();
    out << "  info channels:\n";
    if (channels.empty())
        out << "    (none)\n";
    for (const auto& chan : channels)
        out << "    " << chan.name << " = " << numberText(chan.value) << '\n';

    const auto table = node.infoTable();
    // A table that is present but has no rows still gets its size line, which sets it apart from
    // no table at all.
    if (!table.present) {
        out << "  info table: (none)\n";
    } else {
        out << "  info table (" << table.rows << " x " << table.cols << "):\n";
        for (const auto& row : table.cells) {
            // Three blanks here and one before the first cell give the same indent of four as the
            // other lists.
            out << "   ";
            for (size_t c = 0; c < row.size(); ++c)
                out << (c ? " | " : " ") << row[c];
            out << '\n';
        }
    }
    printText(out, "warning", node.warning());
    printText(out, "error", node.error());
    printText(out, "popup", node.popup());
}

void printSummary(std::ostream& out, const host::Node& node) {
    out << node.name() << ": " << host::familyName(node.family()) << ", " << node.cookCount()
        << (node.cookCount() == 1 ? " frame" : " frames") << " cooked, ";
    // The family has to be tested before the output is fetched; a node that is not a CHOP is
    // treated as a SOP here.
    if (node.family() == host::OperatorFamily::Chop) {
        const auto& output = node.chopOutput();
        // The channel count comes from the current output, while the sample count is the node's
        // own tally.
        out << output.numChannels() << " channels, " << node.samplesWritten()
            << " samples per channel written at " << numberText(output.sampleRate) << " Hz\n";
    } else {
        const auto& geometry = node.sopOutput();
        out << geometry.points.size() << " points, " << geometry.primitives.size()
            << " primitives\n";
    }
}

}  // namespace qv::qvhost
