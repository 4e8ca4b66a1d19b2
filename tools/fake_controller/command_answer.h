// What the controller does with a request and the reply it sends.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "tools/fake_controller/controller_error.h"
#include "tools/fake_controller/controller_state.h"
#include "tools/fake_controller/recorded_request.h"

namespace qv::fake_controller {

struct CommandAnswer {
    ControllerError error;            // the error object that begins the reply
    std::vector<std::uint8_t> reply;  // the whole reply
};

// Runs a well-formed request on the state and answers it. An injected error that counts as a
// failure (severity 2 or 3) replaces the outcome and leaves the state alone; a lesser one is
// sent in front of the command's own results. On failure the reply still carries the results
// that the client reads whatever the error holds (GetGlobalValue, GetNames, GetEntries,
// GetEntryName), zero or empty.
CommandAnswer answerRequest(const RecordedRequest& request, ControllerState& state,
                            const std::optional<ControllerError>& injected);

}  // namespace qv::fake_controller
