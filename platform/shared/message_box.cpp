/*
 * Shows a message box through the responder when one is set, otherwise through the system, with
 * null texts passed on as empty ones.
 */
#include "platform/message_box.h"

#include <mutex>
#include <utility>

#include "platform/shared/message_box_calls.h"

namespace qv::platform {
namespace {

std::mutex responderLock;
MessageBoxResponder responder;

}  // namespace

MessageBoxAnswer showMessageBox(const char* text, const char* caption, MessageBoxStyle style) {
    // Copied under the lock but called outside it, so that a responder can itself call either
    // function here without a deadlock.
    MessageBoxResponder answer;
    {
        std::lock_guard lock(responderLock);
        answer = responder;
    }
    if (answer)
        return answer(text ? text : "", caption ? caption : "", style);
    return message_box_calls::showSystemMessageBox(text ? text : "", caption ? caption : "", style);
}

void setMessageBoxResponder(MessageBoxResponder newResponder) {
    std::lock_guard lock(responderLock);
    responder = std::move(newResponder);
}

}  // namespace qv::platform
