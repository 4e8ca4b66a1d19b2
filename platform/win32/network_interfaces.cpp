#include <winsock2.h>
// iphlpapi.h needs the Winsock declarations first.
#include <iphlpapi.h>

#include <algorithm>

#include "platform/udp_receiver.h"
#include "platform/win32/win32_text.h"

namespace qv::platform {

// Adapters that are up, by friendly name. The loopback adapter is called "lo", as on Linux,
// so that "only lo is up" means the same on both systems.
std::vector<std::string> interfacesUp() {
    ULONG size = 16 * 1024;
    std::vector<unsigned char> buffer;
    ULONG result = ERROR_BUFFER_OVERFLOW;
    for (int attempt = 0; attempt < 4 && result == ERROR_BUFFER_OVERFLOW; ++attempt) {
        buffer.resize(size);
        result = GetAdaptersAddresses(
            AF_UNSPEC, GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER,
            nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
    }
    if (result != NO_ERROR)
        return {"(GetAdaptersAddresses failed)"};
    std::vector<std::string> names;
    for (auto* a = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()); a != nullptr;
         a = a->Next) {
        if (a->OperStatus != IfOperStatusUp)
            continue;
        std::string name = a->IfType == IF_TYPE_SOFTWARE_LOOPBACK
                               ? std::string("lo")
                               : win32::narrow(a->FriendlyName ? a->FriendlyName : L"");
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(std::move(name));
    }
    return names;
}

}  // namespace qv::platform
