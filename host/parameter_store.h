// A node's parameters: records every declaration of setupParameters in order, and takes
// values the way a user types them (clamps where the flag is set, menus by name or index).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "CPlusPlus_Common.h"
#include "host/parameter.h"

namespace qv::host {

class ParameterStore final : public TD::OP_ParameterManager {
  public:
    ParameterStore() = default;
    ParameterStore(const ParameterStore&) = delete;
    ParameterStore& operator=(const ParameterStore&) = delete;
    ~ParameterStore() override = default;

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

    TD::OP_ParAppendResult appendFloat(const TD::OP_NumericParameter& np, int32_t size) override;
    TD::OP_ParAppendResult appendInt(const TD::OP_NumericParameter& np, int32_t size) override;
    TD::OP_ParAppendResult appendXY(const TD::OP_NumericParameter& np) override;
    TD::OP_ParAppendResult appendToggle(const TD::OP_NumericParameter& np) override;
    TD::OP_ParAppendResult appendPulse(const TD::OP_NumericParameter& np) override;
    TD::OP_ParAppendResult appendString(const TD::OP_StringParameter& sp) override;
    TD::OP_ParAppendResult appendFile(const TD::OP_StringParameter& sp) override;
    TD::OP_ParAppendResult appendFolder(const TD::OP_StringParameter& sp) override;
    TD::OP_ParAppendResult appendMenu(const TD::OP_StringParameter& sp, int32_t nItems,
                                      const char** names, const char** labels) override;
    TD::OP_ParAppendResult appendStringMenu(const TD::OP_StringParameter& sp, int32_t nItems,
                                            const char** names, const char** labels) override;
    TD::OP_ParAppendResult appendCHOP(const TD::OP_StringParameter& sp) override;
    TD::OP_ParAppendResult appendSOP(const TD::OP_StringParameter& sp) override;
    TD::OP_ParAppendResult appendTOP(const TD::OP_StringParameter& sp) override;
    TD::OP_ParAppendResult appendDAT(const TD::OP_StringParameter& sp) override;

  private:
    Parameter& mutableAt(std::string_view name);
    TD::OP_ParAppendResult appendNumeric(ParameterKind kind, const TD::OP_NumericParameter& np,
                                         int32_t size);
    TD::OP_ParAppendResult appendText(ParameterKind kind, const TD::OP_StringParameter& sp,
                                      int32_t nItems = 0, const char** names = nullptr,
                                      const char** labels = nullptr);
    TD::OP_ParAppendResult checkName(const char* name);
    void refuse(std::string message);

    std::vector<Parameter> parameters_;
    std::vector<std::string> declarationErrors_;
};

}  // namespace qv::host
