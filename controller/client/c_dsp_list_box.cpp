/*
 * Turns copies of the controller table into sorted text lines and keeps one of them selected.
 * StartRefresh fills the list at once; after that each timer tick takes a fresh copy and refills
 * only when it differs visibly from the last one. A refill drops the selection and then tells the
 * owner, which has to select again.
 */
#include "controller/client/c_dsp_list_box.h"

#include <utility>

#include "controller/system/collation.h"
#include "controller/system/dotted_quad.h"
#include "controller/system/dsp_charset.h"
#include "controller/system/format.h"

namespace hsdsp {

namespace {

// Windows-1252 letters folded to upper case, as the system's list box compares its lines.
constexpr unsigned char FoldAnsi(unsigned char c) {
    // 0xF7 is the division sign, which has no upper case; 0xE4 becomes 0xC4.
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return static_cast<unsigned char>(c - 0x20);
    switch (c) {
        case 0x9A:  // s caron
        case 0x9C:  // oe
        case 0x9E:  // z caron
            return static_cast<unsigned char>(c - 0x10);
        // Subtracting 0x20 would give 0xDF, the sharp s, so this letter has its own case.
        case 0xFF:  // y diaeresis
            return 0x9F;
        default:
            return c;
    }
}

// An empty prefix matches every line.
bool BeginsWithNoCase(const AString& line, const AString& prefix) {
    if (prefix.GetLength() > line.GetLength())
        return false;
    const auto* a = reinterpret_cast<const unsigned char*>(line.GetText());
    const auto* b = reinterpret_cast<const unsigned char*>(prefix.GetText());
    for (std::int32_t i = 0; i < prefix.GetLength(); ++i)
        if (FoldAnsi(a[i]) != FoldAnsi(b[i]))
            return false;
    return true;
}

bool ShownBefore(const DspTableEntry& a, const DspTableEntry& b) {
    const int byName = CompareNamesNatural(a.name.GetText(), b.name.GetText());
    // Controllers of the same name are ordered by address, so their lines don't depend on the
    // table's order.
    return byName != 0 ? byName < 0 : a.address < b.address;
}

// Differences the list shows; the time last heard is not one.
bool ShowsDifferently(const HArray<DspTableEntry>& a, const HArray<DspTableEntry>& b) {
    if (a.GetCount() != b.GetCount())
        return true;
    // Entries are compared place by place, so a changed order counts as a difference too.
    for (std::int32_t i = 0; i < a.GetCount(); ++i) {
        const DspTableEntry& x = *a.GetAt(i);
        const DspTableEntry& y = *b.GetAt(i);
        if (!(x.name == y.name) || x.address != y.address || x.info != y.info)
            return true;
    }
    return false;
}

}  // namespace

CDspListBox::CDspListBox(TableCopier copyTable) : copyTable_(std::move(copyTable)) {}

void CDspListBox::StartRefresh() {
    if (timerId_ != 0)
        return;
    timerId_ = 1;
    ready_ = true;
    Fill(copyTable_());
}

void CDspListBox::Fill(const HArray<DspTableEntry>& copy) {
    // Kept in the table's order, not the sorted one, since the next tick compares it with an
    // unsorted copy.
    lastCopy_ = copy;
    HArray<DspTableEntry> sorted(copy);
    sorted.Sort(ShownBefore);
    lines_.RemoveAll();
    selected_ = -1;
    for (const DspTableEntry& entry : sorted.Elements()) {
        const AString address = FormatDottedQuad(entry.address);
        // A line that cannot be added is skipped.
        lines_.Append(
            DspTextToAnsi(FormatAString("%s (%s)", entry.name.GetText(), address.GetText())));
    }
    ++linesVersion_;
    // Told last, when lines, version and cleared selection are all in place, because the owner may
    // select a line from within this call.
    if (owner_ != nullptr)
        owner_->ListChanged();
}

void CDspListBox::OnTimer() {
    if (timerId_ == 0 || !ready_)
        return;
    ready_ = false;
    const HArray<DspTableEntry> copy = copyTable_();
    if (ShowsDifferently(copy, lastCopy_))
        Fill(copy);
    ready_ = true;
}

AString CDspListBox::GetText(std::int32_t line) const {
    const AString* text = lines_.GetAt(line);
    return text != nullptr ? *text : AString();
}

AString CDspListBox::GetSelectedText() const {
    return GetText(selected_);
}

void CDspListBox::SetCurSel(std::int32_t line) {
    selected_ = line >= 0 && line < lines_.GetCount() ? line : -1;
}

AString CDspListBox::SelectText(const AString& text) {
    // Cleared first, so that a text no line begins with leaves nothing selected.
    selected_ = -1;
    for (std::int32_t i = 0; i < lines_.GetCount(); ++i) {
        if (BeginsWithNoCase(*lines_.GetAt(i), text)) {
            selected_ = i;
            break;
        }
    }
    return GetSelectedText();
}

AString CDspListBox::SelectFirst() {
    // On an empty list index 0 is out of range, which gives -1 and an empty text.
    SetCurSel(0);
    return GetSelectedText();
}

}  // namespace hsdsp
