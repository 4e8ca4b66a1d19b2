/*
 * Prints the object's type name to stderr, then aborts, so no caller ever resumes.
 */
#include "host/host_object_deletion.h"

#include <cstdio>
#include <cstdlib>

namespace qv::host {

void refuseHostObjectDeletion(const char* type) {
    std::fprintf(stderr, "qvhost: a plug-in called the deleting destructor of the host's %s\n",
                 type);
    std::abort();
}

}  // namespace qv::host
