// The window of the controller picker: a modal dialog with a list of lines, a text field,
// Connect and Cancel. The window holds no logic of its own: it reports what the user does to a
// PickerDialogLogic and, after every event, shows the state that the logic holds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qv::platform {

enum class PickerDialogEnd { open, connect, cancel };

class PickerDialogLogic {
  public:
    virtual ~PickerDialogLogic() = default;

    // The window stands, its refresh timer not yet running; the focus goes to the list next.
    virtual void OnInitDialog() = 0;
    // The refresh timer, every 100 ms from OnInitDialog until OnDestroy.
    virtual void OnTimer() = 0;
    // The user changed the text field.
    virtual void OnEditChange(const std::string& text) = 0;
    // The user selected a line (-1: none).
    virtual void OnLineSelected(int line) = 0;
    virtual void OnListDblClk() = 0;
    // Connect, or Enter.
    virtual void OnOK() = 0;
    // Cancel, Escape or the window's close box.
    virtual void OnCancel() = 0;
    // The window goes; no timer tick follows.
    virtual void OnDestroy() = 0;

    // Changes whenever the lines change, so the window rewrites its list only then.
    virtual std::uint32_t GetLinesVersion() const = 0;
    virtual std::vector<std::string> GetLines() const = 0;
    // -1 when no line is selected.
    virtual int GetSelectedLine() const = 0;
    virtual std::string GetEditText() const = 0;
    virtual PickerDialogEnd GetEnd() const = 0;
};

// Shows the dialog modal on the calling thread until the logic ends it; true when it ended
// with Connect. Where there is no dialog to show (only Windows has one) or it cannot be made,
// false at once, as Cancel, without calling the logic.
bool runPickerDialog(PickerDialogLogic& logic);

}  // namespace qv::platform
