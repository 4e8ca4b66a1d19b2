/*
 * Stores parameters in a fixed array in the order of their declaration and finds them by comparing
 * names from the front. Both declare functions go through add, while settings and reads go through
 * lookup, which reports unknown names. For a menu, values[0] holds the index of the current entry,
 * and text() serves that entry instead of the text field.
 */
#include "tests/integration/msabi/runtime/parameter_list.h"

#include "tests/integration/msabi/runtime/call_log.h"
#include "tests/integration/msabi/runtime/console.h"
#include "tests/integration/msabi/runtime/text_copy.h"

namespace qv::msabi {

Parameter* ParameterList::add(const char* kind, const char* name, const char* page) {
    if (name == nullptr || count_ == kMax) {
        callLog().failure("a parameter without a name, or more than %d parameters", kMax);
        return nullptr;
    }
    // A duplicate is reported but still stored; find returns the first one, so the second shows
    // only in count, at and print.
    callLog().expect(find(name) == nullptr, "parameter %s declared twice", name);
    Parameter& p = parameters_[count_++];
    p.name = copyText(name);
    // The kind is kept as a pointer, not copied like the name and page, so it must outlive the
    // list.
    p.kind = kind;
    p.page = page ? copyText(page) : nullptr;
    return &p;
}

void ParameterList::declareNumeric(const char* kind, const char* name, const char* page, int size,
                                   const double* defaults) {
    Parameter* p = add(kind, name, page);
    if (p == nullptr)
        return;
    // defaults must hold this many values: a size of 6 reads four, a size of 0 reads one.
    p->size = size < 1 ? 1 : (size > 4 ? 4 : size);
    for (int i = 0; i < p->size; ++i)
        p->values[i] = defaults[i];
}

void ParameterList::declareText(const char* kind, const char* name, const char* page,
                                const char* defaultValue, int menuCount,
                                const char* const* menuNames) {
    Parameter* p = add(kind, name, page);
    if (p == nullptr)
        return;
    p->text = copyText(defaultValue);
    if (menuCount > 0 && menuNames != nullptr) {
        p->menuCount = menuCount;
        p->menuNames = new const char*[menuCount];
        for (int i = 0; i < menuCount; ++i) {
            p->menuNames[i] = copyText(menuNames[i]);
            // With the entries a, b, c and the default b this stores 1; without a match the index
            // stays 0, the first entry.
            if (sameText(p->text, p->menuNames[i]))
                p->values[0] = i;
        }
    }
}

Parameter* ParameterList::find(const char* name) {
    for (int i = 0; i < count_; ++i) {
        if (sameText(parameters_[i].name, name))
            return &parameters_[i];
    }
    return nullptr;
}

Parameter* ParameterList::lookup(const char* call, const char* name) {
    Parameter* p = find(name);
    callLog().expect(p != nullptr, "%s of the undeclared parameter \"%s\"", call,
                     name ? name : "(null)");
    return p;
}

void ParameterList::setNumber(const char* name, double v0, double v1) {
    if (Parameter* p = lookup("the host's setting", name)) {
        p->values[0] = v0;
        p->values[1] = v1;
    }
}

void ParameterList::setText(const char* name, const char* text) {
    Parameter* p = lookup("the host's setting", name);
    if (p == nullptr)
        return;
    p->text = copyText(text);
    // A text that matches no entry leaves the menu's choice as it was.
    for (int i = 0; i < p->menuCount; ++i) {
        if (sameText(text, p->menuNames[i]))
            p->values[0] = i;
    }
}

double ParameterList::number(const char* call, const char* name, int index) {
    Parameter* p = lookup(call, name);
    // An index outside 0 to 3 reads as 0.0 and is not reported.
    if (p == nullptr || index < 0 || index > 3)
        return 0.0;
    return p->values[index];
}

const char* ParameterList::text(const char* call, const char* name) {
    Parameter* p = lookup(call, name);
    if (p == nullptr)
        return "";
    if (p->menuCount > 0) {
        // The fraction is dropped, so 1.9 selects entry 1; an index outside the menu gives an
        // empty string, not null.
        const int index = static_cast<int>(p->values[0]);
        return index >= 0 && index < p->menuCount ? p->menuNames[index] : "";
    }
    return p->text ? p->text : "";
}

void ParameterList::print() const {
    for (int i = 0; i < count_; ++i) {
        const Parameter& p = parameters_[i];
        if (p.page != nullptr && p.page[0] != 0)
            say("    %s (%s, page \"%s\")\n", p.name, p.kind, p.page);
        else
            say("    %s (%s)\n", p.name, p.kind);
    }
}

}  // namespace qv::msabi
