/*
 * Copies the table once and turns each entry into a plain value that tests can compare and print.
 */
#include "testing/controller/seen_controllers.h"

namespace hsdsp::testing {

std::ostream& operator<<(std::ostream& out, const Seen& seen) {
    // std::hex stays set on the stream, so std::dec must follow before info.
    return out << seen.name << "@" << std::hex << seen.address << std::dec << "/" << seen.info;
}

std::vector<Seen> SeenControllers(DspTable& table) {
    std::vector<Seen> out;
    const HArray<DspTableEntry> copy = table.CopyOut();
    for (const DspTableEntry& e : copy.Elements()) {
        out.push_back({e.name.GetText(), e.address, e.info});
    }
    return out;
}

}  // namespace hsdsp::testing
