/*
 * Reads the command code, then lets that command's table row read the fields; a failure anywhere
 * collects in the reader and becomes the malformed outcome.
 */
#include "tools/fake_controller/request_decoder.h"

#include "tools/fake_controller/command_table.h"
#include "tools/fake_controller/field_reader.h"

namespace qv::fake_controller {

RecordedRequest decodeRequest(WireReader& in) {
    RecordedRequest request;
    request.code = in.compact();
    FieldReader fields(in, request);
    if (const CommandRow* command = findCommand(request.code))
        command->readFields(fields);
    else
        in.fail("unknown command code " + std::to_string(request.code));
    if (in.failed()) {
        request.outcome = RecordedRequest::Outcome::malformed;
        request.problem = in.failure();
    }
    // Taken after a failure too, so a malformed request keeps its consumed bytes.
    request.raw = in.takeConsumed();
    return request;
}

}  // namespace qv::fake_controller
