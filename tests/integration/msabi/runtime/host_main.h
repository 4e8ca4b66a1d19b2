// Each MS-ABI host program defines hostMain; runtime/entry.cpp calls it with the command line.
#pragma once

namespace qv::msabi {

int hostMain(int argc, char** argv);

}  // namespace qv::msabi
