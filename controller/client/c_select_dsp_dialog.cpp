/*
 * Keeps the edit field and the list's selection in step while the modal runner calls the handlers.
 * Typing selects the first line that begins with the text, choosing a line writes it into the
 * field, and text_ follows both until RunModal hands it back.
 */
#include "controller/client/c_select_dsp_dialog.h"

#include <utility>

namespace hsdsp {

using qv::platform::PickerDialogEnd;

CSelectDspDialog::CSelectDspDialog(CDspListBox::TableCopier copyTable,
                                   std::function<void()> startDiscovery, ModalRunner runModal)
    : listBox_(std::move(copyTable)),
      startDiscovery_(std::move(startDiscovery)),
      runModal_(std::move(runModal)) {
    listBox_.SetInterface(this);
}

bool CSelectDspDialog::RunModal(AString& text) {
    text_ = text;
    end_ = PickerDialogEnd::open;
    if (!runModal_(*this))
        return false;
    text = text_;
    return true;
}

void CSelectDspDialog::OnInitDialog() {
    if (startDiscovery_)
        startDiscovery_();
    SetEditText(text_);
    listBox_.StartRefresh();
}

void CSelectDspDialog::OnEditChange(const std::string& text) {
    editText_ = AString(text.c_str());
    OnEditChange();
}

void CSelectDspDialog::OnLineSelected(int line) {
    listBox_.SetCurSel(line);
    OnListSelChange();
}

void CSelectDspDialog::OnOK() {
    if (listBox_.GetCurSel() >= 0)
        SetEditText(listBox_.GetSelectedText());
    end_ = PickerDialogEnd::connect;
}

std::vector<std::string> CSelectDspDialog::GetLines() const {
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(listBox_.GetCount()));
    for (std::int32_t i = 0; i < listBox_.GetCount(); ++i)
        lines.emplace_back(listBox_.GetText(i).GetText());
    return lines;
}

void CSelectDspDialog::ListChanged() {
    // With no text yet the first controller is taken into the edit field. Otherwise the text stays
    // and only its line is looked up again, as the refill cleared the selection.
    if (text_.GetLength() == 0) {
        listBox_.SelectFirst();
        OnListSelChange();
    } else {
        listBox_.SelectText(text_);
    }
}

void CSelectDspDialog::SetEditText(const AString& text) {
    editText_ = text;
    OnEditChange();
}

void CSelectDspDialog::OnEditChange() {
    text_ = editText_;
    listBox_.SelectText(text_);
}

void CSelectDspDialog::OnListSelChange() {
    const AString selected = listBox_.GetSelectedText();
    // With nothing selected the typed text is left alone.
    if (selected.GetLength() != 0)
        SetEditText(selected);
}

}  // namespace hsdsp
