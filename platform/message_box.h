// A modal message box without owner window that asks the user a question.
#pragma once

#include <functional>

namespace qv::platform {

enum class MessageBoxStyle {
    errorYesNoCancel,  // error icon; Yes, No and Cancel
    questionYesNo,     // question icon; Yes and No
};

// failed: the box could not be shown.
enum class MessageBoxAnswer { yes, no, cancel, failed };

// Shows the box and waits for the answer. Windows shows the system's box; elsewhere a stand-in
// that never blocks writes caption and text to the standard error stream and answers No to an
// error box and Yes to a question.
MessageBoxAnswer showMessageBox(const char* text, const char* caption, MessageBoxStyle style);

// Answers every following box in place of the user (tests); an empty responder restores the
// system's box.
using MessageBoxResponder =
    std::function<MessageBoxAnswer(const char* text, const char* caption, MessageBoxStyle style)>;
void setMessageBoxResponder(MessageBoxResponder responder);

}  // namespace qv::platform
