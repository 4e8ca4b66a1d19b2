// The controller picker: lists the controllers seen on the network and lets the user choose
// one or type a name or address. The dialog runs modal in the system's window where there is
// one; this class is its whole logic, the window only shows its state.
#pragma once

#include <functional>

#include "controller/client/c_dsp_list_box.h"
#include "controller/client/c_dsp_list_box_interface.h"
#include "controller/system/a_string.h"
#include "platform/picker_dialog.h"

namespace hsdsp {

class CSelectDspDialog : public qv::platform::PickerDialogLogic, public CDspListBoxInterface {
  public:
    // Shows the dialog and waits until it ends; true when it ended with Connect.
    using ModalRunner = std::function<bool(qv::platform::PickerDialogLogic&)>;

    // startDiscovery starts the discovery of controllers unless it runs.
    CSelectDspDialog(CDspListBox::TableCopier copyTable, std::function<void()> startDiscovery,
                     ModalRunner runModal = qv::platform::runPickerDialog);

    // Runs the dialog with text as its first text. On Connect text becomes the chosen line,
    // or what the user typed when no line is selected, and the result is true; otherwise text
    // stays as it was. Where there is no dialog to show, false as Cancel.
    bool RunModal(AString& text);

    void OnInitDialog() override;
    void OnTimer() override { listBox_.OnTimer(); }
    void OnEditChange(const std::string& text) override;
    void OnLineSelected(int line) override;
    void OnListDblClk() override { OnOK(); }
    void OnOK() override;
    void OnCancel() override { end_ = qv::platform::PickerDialogEnd::cancel; }
    void OnDestroy() override { listBox_.OnDestroy(); }

    std::uint32_t GetLinesVersion() const override { return listBox_.GetLinesVersion(); }
    std::vector<std::string> GetLines() const override;
    int GetSelectedLine() const override { return listBox_.GetCurSel(); }
    std::string GetEditText() const override { return editText_.GetText(); }
    qv::platform::PickerDialogEnd GetEnd() const override { return end_; }

    void ListChanged() override;

  private:
    // The edit field's text := text, which raises the edit field's change.
    void SetEditText(const AString& text);
    void OnEditChange();
    void OnListSelChange();

    CDspListBox listBox_;
    std::function<void()> startDiscovery_;
    ModalRunner runModal_;
    // The first text, then the edit field's text as it changes: the result on Connect.
    AString text_;
    AString editText_;
    qv::platform::PickerDialogEnd end_ = qv::platform::PickerDialogEnd::open;
};

}  // namespace hsdsp
