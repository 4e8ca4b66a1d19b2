// A node's parameters: records every declaration of setupParameters in order, and takes
// values the way a user types them (clamps where the flag is set, menus by name or index).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/parameter.h"

namespace qv::host {

enum class DeclareResult { Success, InvalidName, InvalidSize };

class ParameterStore final {
  public:
    ParameterStore() = default;
    ParameterStore(const ParameterStore&) = delete;
    ParameterStore& operator=(const ParameterStore&) = delete;

    const std::vector<Parameter>& parameters() const { return parameters_; }
    const Parameter* find(std::string_view name) const;
    // Declarations the store refused (bad name, size, duplicate), as messages.
    const std::vector<std::string>& declarationErrors() const { return declarationErrors_; }

    // As a user types it: numbers ("0.5", "1,2" for two components), toggles (1/0, on/off,
    // true/false), menu entry names or indices, texts. Throws HostError on an unknown
    // parameter, an unknown menu entry or a value that does not fit the kind.
    void setFromText(std::string_view name, std::string_view typed);
    void setNumber(std::string_view name, double value, int32_t component = 0);
    void setMenu(std::string_view name, std::string_view entryName);
    void setMenuIndex(std::string_view name, int32_t index);
    void setText(std::string_view name, std::string_view text);

    // Throws HostError when the name was never declared.
    const Parameter& at(std::string_view name) const;

    // Declarations as setupParameters makes them, from either SDK generation's records
    // (OP_NumericParameter, OP_StringParameter): their fields have the same names.
    template <class Numeric>
    DeclareResult appendNumeric(ParameterKind kind, const Numeric& np, int32_t size);
    template <class Text>
    DeclareResult appendText(ParameterKind kind, const Text& sp, int32_t nItems = 0,
                             const char** names = nullptr, const char** labels = nullptr);
    // Records a declaration refused before it reached the store.
    void refuseDeclaration(std::string message) { refuse(std::move(message)); }

  private:
    void refuse(std::string message);

    Parameter& mutableAt(std::string_view name);
    DeclareResult declareNumeric(Parameter p);
    DeclareResult declareText(Parameter p, int32_t nItems, const char** names, const char** labels);
    DeclareResult checkName(const char* name);

    std::vector<Parameter> parameters_;
    std::vector<std::string> declarationErrors_;
};

template <class Numeric>
DeclareResult ParameterStore::appendNumeric(ParameterKind kind, const Numeric& np, int32_t size) {
    try {
        if (auto result = checkName(np.name); result != DeclareResult::Success)
            return result;
        Parameter p;
        auto& d = p.declaration;
        d.kind = kind;
        d.name = np.name;
        d.label = np.label ? np.label : "";
        d.page = np.page ? np.page : "";
        d.size = size;
        for (size_t i = 0; i < 4; ++i) {
            d.defaultValues[i] = np.defaultValues[i];
            d.minValues[i] = np.minValues[i];
            d.maxValues[i] = np.maxValues[i];
            d.clampMins[i] = np.clampMins[i];
            d.clampMaxes[i] = np.clampMaxes[i];
            d.minSliders[i] = np.minSliders[i];
            d.maxSliders[i] = np.maxSliders[i];
        }
        return declareNumeric(std::move(p));
    } catch (...) {
        return DeclareResult::InvalidName;
    }
}

template <class Text>
DeclareResult ParameterStore::appendText(ParameterKind kind, const Text& sp, int32_t nItems,
                                         const char** names, const char** labels) {
    try {
        if (auto result = checkName(sp.name); result != DeclareResult::Success)
            return result;
        Parameter p;
        auto& d = p.declaration;
        d.kind = kind;
        d.name = sp.name;
        d.label = sp.label ? sp.label : "";
        d.page = sp.page ? sp.page : "";
        d.defaultText = sp.defaultValue ? sp.defaultValue : "";
        return declareText(std::move(p), nItems, names, labels);
    } catch (...) {
        return DeclareResult::InvalidName;
    }
}

}  // namespace qv::host
