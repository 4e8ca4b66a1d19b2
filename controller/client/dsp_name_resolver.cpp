/*
 * Finds a controller's address by trying the text itself first and the table of seen controllers
 * last. ResolveName answers literal addresses without consulting the table; whatever is left goes
 * to FindDsp, which takes fresh copies of the table until Pick chooses an entry or discovery's
 * wait has run out. Lookups change no member, and the table, the wait and the sleep all come from
 * the source functions.
 */
#include "controller/client/dsp_name_resolver.h"

#include <string_view>
#include <utility>

#include "controller/system/collation.h"
#include "controller/system/dotted_quad.h"
#include "controller/system/dsp_charset.h"

namespace hsdsp {

namespace {

// ParseDottedQuad of text[from, to).
std::uint32_t ParseBetween(std::string_view text, std::size_t from, std::size_t to) {
    return ParseDottedQuad(std::string(text.substr(from, to - from)).c_str());
}

}  // namespace

// The fragment is converted once here, because Pick searches it in names that are in the
// controller character set.
DspNameResolver::DspNameResolver(Source source, std::string preferredNameFragment)
    : source_(std::move(source)),
      preferredFragment_(AnsiTextToDsp(AString(preferredNameFragment.c_str()))) {}

std::uint32_t DspNameResolver::ResolveName(const char* target) const {
    const std::string_view text = target != nullptr ? target : "";
    const std::string whole(text);
    if (const std::uint32_t address = ParseDottedQuad(whole.c_str()); address != 0) {
        return address;
    }
    // The bracketed address that a controller list appends comes last, and the name before it
    // may hold brackets of its own, an address even: only a text with one bracketed part names
    // its address directly. With more, the last part counts and the table must know it.
    const std::size_t open = text.rfind('(');
    if (open != std::string_view::npos && text.find('(') == open) {
        const std::size_t close = text.find(')', open + 1);
        if (close != std::string_view::npos) {
            if (const std::uint32_t address = ParseBetween(text, open + 1, close); address != 0) {
                return address;
            }
        }
    }
    std::uint32_t address = 0;
    AString entryName;
    return FindDsp(whole.c_str(), address, entryName) ? address : 0;
}

bool DspNameResolver::FindDsp(const char* name, std::uint32_t& address, AString& entryName) const {
    address = 0;
    entryName = AString();
    const std::string_view text = name != nullptr ? name : "";
    // A wanted of 0 stands for no address in the text, which makes Pick go by name instead.
    std::uint32_t wanted = ParseDottedQuad(std::string(text).c_str());
    if (wanted == 0 && !text.empty()) {
        const std::size_t open = text.rfind('(');
        if (open != std::string_view::npos) {
            const std::size_t close = text.find(')', open + 1);
            if (close != std::string_view::npos) {
                wanted = ParseBetween(text, open + 1, close);
            }
        }
    }
    // Controller names are compared in their own character set, where the case fold is made.
    const AString dspName = AnsiTextToDsp(AString(std::string(text).c_str()));
    for (;;) {
        // The wait is read before the entries are copied. In the other order, a controller heard
        // between the copy and the end of the wait would be missed by the last look. A wait
        // already over still gets one look.
        const bool waited = source_.waitTime() < 1;
        const HArray<DspTableEntry> entries = source_.entries();
        const std::int32_t chosen = Pick(entries, wanted, dspName, waited);
        if (chosen >= 0) {
            // The index belongs to this copy, so changes to the table in the meantime cannot shift
            // it.
            const DspTableEntry& entry = *entries.GetAt(chosen);
            address = entry.address;
            entryName = DspTextToAnsi(entry.name);
            return true;
        }
        if (waited) {
            return false;
        }
        source_.sleepTick();
    }
}

std::int32_t DspNameResolver::Pick(const HArray<DspTableEntry>& entries, std::uint32_t wanted,
                                   const AString& dspName, bool waited) const {
    const std::int32_t count = entries.GetCount();
    // An address decides alone: when no entry has it, the name is not tried and the caller looks
    // again or gives up.
    if (wanted != 0) {
        for (std::int32_t i = 0; i < count; ++i) {
            if (entries.GetAt(i)->address == wanted) {
                return i;
            }
        }
        return -1;
    }
    if (dspName.GetLength() > 0) {
        for (std::int32_t i = 0; i < count; ++i) {
            if (StrEqualNoCase(entries.GetAt(i)->name.GetText(), dspName.GetText())) {
                return i;
            }
        }
        return -1;
    }
    // With nothing named, the choice is held back until the wait is over, so that a preferred
    // controller that answers late can still win over the first.
    if (!waited || count == 0) {
        return -1;
    }
    std::int32_t chosen = 0;
    if (preferredFragment_.GetLength() > 0) {
        // Entry 0 is already the choice, so the search begins at 1 and runs on after a match to
        // let the last one win: matches at 2 and 5 choose 5.
        for (std::int32_t i = 1; i < count; ++i) {
            if (entries.GetAt(i)->name.Find(preferredFragment_.GetText(), 0) >= 0) {
                chosen = i;
            }
        }
    }
    return chosen;
}

}  // namespace hsdsp
