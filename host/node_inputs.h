// What a node's operator reads during a cook: its parameter values, the data wired into its
// reference parameters and its wired inputs. Every misuse is recorded, never thrown.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CPlusPlus_Common.h"
#include "host/chop_channels.h"
#include "host/parameter_store.h"
#include "host/sop_geometry.h"
#include "host/top_texture.h"

namespace qv::host {

class NodeInputs final : public TD::OP_Inputs {
  public:
    NodeInputs(const ParameterStore& store, std::shared_ptr<DownloadQueue> downloads);
    NodeInputs(const NodeInputs&) = delete;
    NodeInputs& operator=(const NodeInputs&) = delete;
    ~NodeInputs() override = default;

    void setSop(const std::string& parameter, SopGeometry geometry, const std::string& path);
    void setChop(const std::string& parameter, ChopChannels channels, const std::string& path);
    void setTop(const std::string& parameter, TopTexture texture, const std::string& path);
    void clearReference(const std::string& parameter);
    void setInput(int32_t index, ChopChannels channels, const std::string& path);
    void setInput(int32_t index, SopGeometry geometry, const std::string& path);
    void clearInputs();

    // Every misuse seen so far, once each: undeclared names, wrong kinds, bad components.
    const std::vector<std::string>& errors() const { return errors_; }
    // The names asked for that were never declared, once each, in order.
    const std::vector<std::string>& undeclaredParameters() const { return undeclared_; }

    int32_t getNumInputs() const override;
    const TD::OP_CHOPInput* getInputCHOP(int32_t index) const override;
    const TD::OP_SOPInput* getInputSOP(int32_t index) const override;
    double getParDouble(const char* name, int32_t index) const override;
    void getParDouble2(const char* name, double& v0, double& v1) const override;
    void getParDouble3(const char* name, double& v0, double& v1, double& v2) const override;
    int32_t getParInt(const char* name, int32_t index) const override;
    void getParInt2(const char* name, int32_t& v0, int32_t& v1) const override;
    const char* getParString(const char* name) const override;
    const char* getParFilePath(const char* name) const override;
    const TD::OP_CHOPInput* getParCHOP(const char* name) const override;
    const TD::OP_SOPInput* getParSOP(const char* name) const override;
    const TD::OP_TOPInput* getParTOP(const char* name) const override;

  private:
    struct Input {
        std::unique_ptr<ChopInput> chop;
        std::unique_ptr<SopInput> sop;
    };

    // The parameter when declared and of an accepted kind; otherwise records why not.
    const Parameter* lookup(const char* name, const char* call,
                            bool (*accepts)(ParameterKind)) const;
    double component(const char* name, const char* call, int32_t index) const;
    void record(std::string message) const;
    Input& inputAt(int32_t index);

    const ParameterStore& store_;
    std::shared_ptr<DownloadQueue> downloads_;
    std::map<std::string, std::unique_ptr<SopInput>> sops_;
    std::map<std::string, std::unique_ptr<ChopInput>> chops_;
    std::map<std::string, std::unique_ptr<TopInput>> tops_;
    std::vector<Input> inputs_;
    mutable std::vector<std::string> errors_;
    mutable std::set<std::string> seen_;
    mutable std::vector<std::string> undeclared_;
};

}  // namespace qv::host
