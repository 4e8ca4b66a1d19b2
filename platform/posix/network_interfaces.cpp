/*
 * Lists the names of the network interfaces that are up.
 */
#include <ifaddrs.h>
#include <net/if.h>

#include <algorithm>

#include "platform/udp_receiver.h"

namespace qv::platform {

std::vector<std::string> interfacesUp() {
    std::vector<std::string> names;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return {"(getifaddrs failed)"};
    for (ifaddrs* i = list; i != nullptr; i = i->ifa_next) {
        if (i->ifa_name == nullptr || (i->ifa_flags & IFF_UP) == 0)
            continue;
        // The system gives one entry per address, so an interface with an IPv4 and an IPv6 address
        // would otherwise appear twice.
        if (std::find(names.begin(), names.end(), i->ifa_name) == names.end()) {
            names.emplace_back(i->ifa_name);
        }
    }
    ::freeifaddrs(list);
    return names;
}

}  // namespace qv::platform
