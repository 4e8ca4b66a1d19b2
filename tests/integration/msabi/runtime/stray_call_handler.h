// A call through a broken table can jump to an address outside any module (often 0). Wine
// cannot unwind from there and reports the fault as unhandled, past every __except (even with
// the context stepped back to the caller). This vectored handler counts such a call as a
// fault and returns from it with 0, so the run goes on to its summary.
#pragma once

namespace qv::msabi {

void installStrayCallHandler();

}  // namespace qv::msabi
