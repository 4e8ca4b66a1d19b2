// Reads one request (the command code and its fields) from a connection's stream.
#pragma once

#include "tools/fake_controller/recorded_request.h"
#include "tools/fake_controller/wire_reader.h"

namespace qv::fake_controller {

// The request with its fields and raw bytes. A request that cannot be read (unknown code,
// a count out of bounds, input ended) comes back with Outcome::malformed and the problem;
// the stream is then out of step and the caller closes it.
RecordedRequest decodeRequest(WireReader& in);

}  // namespace qv::fake_controller
