/*
 * Runs the picker as a modal Windows dialog around a PickerDialogLogic that holds all the state.
 * PickerProc receives the messages, Handle passes user actions and timer ticks to the logic, and
 * Show then copies the logic's state back into the controls. The dialog closes when Show finds
 * that the logic has ended, or when an exception reaches PickerProc.
 */
#include "platform/picker_dialog.h"

#include <windows.h>

#include "platform/win32/picker_dialog_ids.h"

namespace qv::platform {

namespace {

constexpr UINT_PTR kRefreshTimer = 1;
// Ten ticks a second: changes the logic makes by itself appear within about this time.
constexpr UINT kRefreshMs = 100;

// Lives on the stack of runPickerDialog, which does not return before the dialog is gone, so the
// pointer kept in the dialog stays valid.
struct PickerWindow {
    PickerDialogLogic& logic;
    // Forces the first fill of the list, even if the logic's version then equals the initial 0
    // below.
    bool linesShown = false;
    std::uint32_t linesVersion = 0;
    // Set while the window writes its own controls: their notifications are not the user's.
    bool showing = false;
};

// The module that holds this code holds the dialog's resource too (the library, or a test
// program linked with it).
HMODULE ThisModule() {
    HMODULE module = nullptr;
    // The function's own address identifies the module. The reference count is left alone, so
    // there is no handle to free afterwards.
    GetModuleHandleExA(
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        reinterpret_cast<LPCSTR>(&ThisModule), &module);
    return module;
}

std::string WindowText(HWND window) {
    const int length = GetWindowTextLengthA(window);
    // One extra place for the terminator that GetWindowTextA writes: for "abc" length is 3, the
    // buffer 4, and the final resize brings it back to 3.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    const int got = GetWindowTextA(window, text.data(), length + 1);
    text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return text;
}

// Brings the controls to the logic's state, and ends the dialog once the logic has.
void Show(HWND dialog, PickerWindow& window) {
    PickerDialogLogic& logic = window.logic;
    // SetWindowTextA below sends EN_CHANGE before it returns, so Handle runs again inside this
    // call. The flag keeps it from reporting our own text as typed.
    window.showing = true;
    HWND list = GetDlgItem(dialog, IDC_PICKER_LIST);
    if (!window.linesShown || logic.GetLinesVersion() != window.linesVersion) {
        // Painting is off during the refill, so the list does not flicker; it is invalidated once
        // at the end.
        SendMessageA(list, WM_SETREDRAW, FALSE, 0);
        SendMessageA(list, LB_RESETCONTENT, 0, 0);
        // The list is unsorted, so each line goes to the end.
        for (const std::string& line : logic.GetLines())
            SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
        SendMessageA(list, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(list, nullptr, TRUE);
        window.linesVersion = logic.GetLinesVersion();
        window.linesShown = true;
    }
    // Comes after the refill, because LB_RESETCONTENT also drops the selection. With no selection
    // LB_GETCURSEL gives -1, and setting -1 clears it.
    const int selected = logic.GetSelectedLine();
    if (SendMessageA(list, LB_GETCURSEL, 0, 0) != selected)
        SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
    HWND edit = GetDlgItem(dialog, IDC_PICKER_EDIT);
    const std::string text = logic.GetEditText();
    // Written only when different: setting the text moves the caret, which would disturb typing at
    // each timer tick.
    if (WindowText(edit) != text)
        SetWindowTextA(edit, text.c_str());
    window.showing = false;
    // EndDialog only marks the dialog; it closes once the dialog procedure has returned.
    switch (logic.GetEnd()) {
        case PickerDialogEnd::connect:
            EndDialog(dialog, IDOK);
            break;
        case PickerDialogEnd::cancel:
            EndDialog(dialog, IDCANCEL);
            break;
        case PickerDialogEnd::open:
            break;
    }
}

// True when the message was the window's to handle.
bool Handle(HWND dialog, PickerWindow& window, UINT message, WPARAM wParam, LPARAM lParam) {
    PickerDialogLogic& logic = window.logic;
    switch (message) {
        case WM_TIMER:
            if (wParam != kRefreshTimer)
                return false;
            logic.OnTimer();
            break;
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            const int code = HIWORD(wParam);
            if (id == IDC_PICKER_EDIT && code == EN_CHANGE) {
                if (window.showing)
                    return true;
                logic.OnEditChange(WindowText(reinterpret_cast<HWND>(lParam)));
            } else if (id == IDC_PICKER_LIST && code == LBN_SELCHANGE) {
                const auto line = SendMessageA(reinterpret_cast<HWND>(lParam), LB_GETCURSEL, 0, 0);
                logic.OnLineSelected(line == LB_ERR ? -1 : static_cast<int>(line));
            } else if (id == IDC_PICKER_LIST && code == LBN_DBLCLK) {
                logic.OnListDblClk();
            } else if (id == IDOK) {
                // The Enter key arrives here as well as a button with this id; likewise Esc
                // arrives as IDCANCEL.
                logic.OnOK();
            } else if (id == IDCANCEL) {
                logic.OnCancel();
            } else {
                return false;
            }
            break;
        }
        // Leaves without Show, since the controls are going away.
        case WM_DESTROY:
            KillTimer(dialog, kRefreshTimer);
            logic.OnDestroy();
            return false;
        default:
            return false;
    }
    Show(dialog, window);
    return true;
}

INT_PTR CALLBACK PickerProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null for messages that arrive before WM_INITDIALOG, such as WM_SETFONT; those get the
    // default handling.
    auto* window = reinterpret_cast<PickerWindow*>(GetWindowLongPtrA(dialog, DWLP_USER));
    // Nothing may unwind through the system's message dispatch: a failure ends the dialog
    // as Cancel does.
    try {
        if (message == WM_INITDIALOG) {
            window = reinterpret_cast<PickerWindow*>(lParam);
            SetWindowLongPtrA(dialog, DWLP_USER, lParam);
            window->logic.OnInitDialog();
            Show(dialog, *window);
            SetFocus(GetDlgItem(dialog, IDC_PICKER_LIST));
            SetTimer(dialog, kRefreshTimer, kRefreshMs, nullptr);
            // The focus is set.
            return FALSE;
        }
        return window != nullptr && Handle(dialog, *window, message, wParam, lParam);
    } catch (...) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
}

}  // namespace

bool runPickerDialog(PickerDialogLogic& logic) {
    PickerWindow window{logic};
    const INT_PTR result = DialogBoxParamA(ThisModule(), MAKEINTRESOURCEA(IDD_PICKER_DIALOG),
                                           nullptr, &PickerProc, reinterpret_cast<LPARAM>(&window));
    // DialogBoxParamA gives 0 or -1 when the dialog cannot be created, so that returns false just
    // like Cancel.
    return result == IDOK;
}

}  // namespace qv::platform
