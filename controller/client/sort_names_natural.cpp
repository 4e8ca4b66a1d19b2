/*
 * Sorts in place by a strict "comes before" test, which puts "Laser 2" ahead of "Laser 10".
 */
#include "controller/client/sort_names_natural.h"

#include "controller/system/collation.h"

namespace hsdsp {

void SortNamesNatural(HArray<AString>& names) {
    names.Sort([](const AString& a, const AString& b) {
        return CompareNamesNatural(a.GetText(), b.GetText()) < 0;
    });
}

}  // namespace hsdsp
