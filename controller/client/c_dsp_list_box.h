// The picker's list of the controllers seen: one line "name (a.b.c.d)" per controller in
// natural order of the names, refilled from the table of controllers whenever the table changes
// while the refresh runs. It holds the lines and the selection; a window only shows them.
#pragma once

#include <cstdint>
#include <functional>

#include "controller/client/c_dsp_list_box_interface.h"
#include "controller/client/dsp_table_entry.h"
#include "controller/system/a_string.h"
#include "controller/system/h_array.h"

namespace hsdsp {

class CDspListBox {
  public:
    // A copy of the table of controllers seen, in the table's order.
    using TableCopier = std::function<HArray<DspTableEntry>()>;

    explicit CDspListBox(TableCopier copyTable);

    void SetInterface(CDspListBoxInterface* owner) { owner_ = owner; }
    // Starts the refresh, unless it runs, and fills the list at once.
    void StartRefresh();
    void Fill(const HArray<DspTableEntry>& copy);
    // A tick of the refresh timer: refills when the table differs from the last copy in more
    // than the times its controllers were last heard.
    void OnTimer();
    // The list's window goes: the refresh stops.
    void OnDestroy() { timerId_ = 0; }

    // Empty when no line is selected.
    AString GetSelectedText() const;
    // Selects the first line that begins with text, without regard to case; clears the
    // selection when none does. Gives the selected text.
    AString SelectText(const AString& text);
    AString SelectFirst();

    std::int32_t GetCount() const { return lines_.GetCount(); }
    AString GetText(std::int32_t line) const;
    // -1 when no line is selected.
    std::int32_t GetCurSel() const { return selected_; }
    // Selects a line, or none for an index outside the list.
    void SetCurSel(std::int32_t line);
    // Counts the refills.
    std::uint32_t GetLinesVersion() const { return linesVersion_; }

  private:
    CDspListBoxInterface* owner_ = nullptr;
    std::uintptr_t timerId_ = 0;
    // False while a tick refills, so a tick that comes meanwhile does nothing.
    bool ready_ = false;
    HArray<DspTableEntry> lastCopy_;
    TableCopier copyTable_;
    // Windows-1252 lines in the list's order.
    HArray<AString> lines_;
    std::int32_t selected_ = -1;
    std::uint32_t linesVersion_ = 0;
};

}  // namespace hsdsp
