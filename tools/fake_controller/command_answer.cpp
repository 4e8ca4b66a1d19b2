/*
 * Turns one request into a reply by running its table row on the state, then writing the error
 * object followed by either the command's results or its failure results.
 */
#include "tools/fake_controller/command_answer.h"

#include "tools/fake_controller/command_table.h"
#include "tools/fake_controller/wire_writer.h"

namespace qv::fake_controller {

namespace {

// A request the fake cannot read never gets this far; this keeps a hand-made one answerable.
ControllerError execute(const RecordedRequest& r, ControllerState& s, WireWriter& out) {
    const CommandRow* command = findCommand(r.code);
    return command != nullptr ? command->execute(r, s, out)
                              : ControllerError{2, 0, "Unknown command!"};
}

void writeResultsOfFailure(std::int64_t code, WireWriter& out) {
    if (const CommandRow* command = findCommand(code))
        command->writeResultsOfFailure(out);
}

}  // namespace

CommandAnswer answerRequest(const RecordedRequest& request, ControllerState& state,
                            const std::optional<ControllerError>& injected) {
    // Results gather apart from the reply because the error must precede them and is known only
    // once the command has run.
    WireWriter results;
    CommandAnswer answer;
    if (injected && injected->failed()) {
        answer.error = *injected;
    } else {
        answer.error = execute(request, state, results);
        // A lesser injected error replaces a success but gives way to the command's own failure.
        if (injected && !answer.error.failed())
            answer.error = *injected;
    }
    WireWriter reply;
    reply.error(answer.error);
    if (answer.error.failed())
        writeResultsOfFailure(request.code, reply);
    else
        reply.raw(results.bytes());
    answer.reply = reply.take();
    return answer;
}

}  // namespace qv::fake_controller
