// The fake controller's own table of the commands it knows, one row per command: its code and
// name, how its fields are read, what it does and answers, and the results its reply carries
// after a failure. It is written apart from the client library's table, so that a mistake made
// in one shows as a difference against the other.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "tools/fake_controller/controller_error.h"
#include "tools/fake_controller/controller_state.h"
#include "tools/fake_controller/field_reader.h"
#include "tools/fake_controller/recorded_request.h"
#include "tools/fake_controller/wire_writer.h"

namespace qv::fake_controller {

struct CommandRow {
    std::int32_t code;
    std::string_view name;
    // The fields after the code.
    void (*readFields)(FieldReader& fields);
    // Runs a well-formed request on the state, writing the results; answers the outcome.
    ControllerError (*execute)(const RecordedRequest& request, ControllerState& state,
                               WireWriter& results);
    // The results that follow a failure, for the commands whose results the client reads
    // whatever the error holds: zero or empty.
    void (*writeResultsOfFailure)(WireWriter& reply);
};

std::span<const CommandRow> commandTable();
// The row of the code, null for a code the fake does not know.
const CommandRow* findCommand(std::int64_t code);

}  // namespace qv::fake_controller
