/*
 * Compares the interfaces that are up with the single name lo and turns anything else into an
 * error listing them.
 */
#include "testing/platform/require_only_loopback.h"

#include <string>
#include <vector>

#include "platform/udp_receiver.h"

namespace qv::testing {

qv::Result<void> requireOnlyLoopback() {
    const std::vector<std::string> up = qv::platform::interfacesUp();
    // The whole list must match, so lo beside another interface fails, and so does an empty list,
    // reported as "none".
    if (up == std::vector<std::string>{"lo"}) {
        return {};
    }
    std::string names;
    for (const std::string& name : up) {
        names += names.empty() ? "" : ", ";
        names += name;
    }
    return qv::Error<>{0,
                       "this sends broadcast or multicast datagrams: run it only in a private "
                       "network namespace with nothing but lo up (scripts/isolated); "
                       "interfaces up: " +
                           (names.empty() ? std::string("none") : names)};
}

}  // namespace qv::testing
