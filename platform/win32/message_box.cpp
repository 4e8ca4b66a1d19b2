/*
 * Shows a system message box with no owner window, blocks until it is answered, and translates the
 * button pressed into a MessageBoxAnswer.
 */
#include <windows.h>

#include "platform/shared/message_box_calls.h"

namespace qv::platform::message_box_calls {

MessageBoxAnswer showSystemMessageBox(const char* text, const char* caption,
                                      MessageBoxStyle style) {
    const UINT type = style == MessageBoxStyle::errorYesNoCancel ? MB_YESNOCANCEL | MB_ICONERROR
                                                                 : MB_YESNO | MB_ICONQUESTION;
    switch (MessageBoxA(nullptr, text, caption, type)) {
        case IDYES:
            return MessageBoxAnswer::yes;
        case IDNO:
            return MessageBoxAnswer::no;
        case IDCANCEL:
            return MessageBoxAnswer::cancel;
        // MessageBoxA returns 0 when it could not show the box, which lands here.
        default:
            return MessageBoxAnswer::failed;
    }
}

}  // namespace qv::platform::message_box_calls
