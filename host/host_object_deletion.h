// The deleting-destructor slot of the host's objects. They belong to the host, which
// destroys them itself; a plug-in that calls the slot has a fault the real host would not
// survive either, so the stand-in host stops there with the object's type named.
#pragma once

namespace qv::host {

[[noreturn]] void refuseHostObjectDeletion(const char* type);

}  // namespace qv::host
