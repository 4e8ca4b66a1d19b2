#include "host/node_inputs.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qv::host {

namespace {

constexpr size_t kMaxErrors = 200;

bool numericOrMenu(ParameterKind kind) {
    return isNumeric(kind) || kind == ParameterKind::Menu || kind == ParameterKind::StringMenu;
}
bool anyText(ParameterKind kind) {
    return !isNumeric(kind);
}
bool fileLike(ParameterKind kind) {
    return kind == ParameterKind::File || kind == ParameterKind::Folder ||
           kind == ParameterKind::String;
}
bool chopKind(ParameterKind kind) {
    return kind == ParameterKind::Chop;
}
bool sopKind(ParameterKind kind) {
    return kind == ParameterKind::Sop;
}
bool topKind(ParameterKind kind) {
    return kind == ParameterKind::Top;
}

int32_t toInt(double value) {
    if (std::isnan(value))
        return 0;
    const double rounded = std::floor(value + 0.5);
    return static_cast<int32_t>(std::clamp(rounded, double{std::numeric_limits<int32_t>::min()},
                                           double{std::numeric_limits<int32_t>::max()}));
}

}  // namespace

NodeInputs::NodeInputs(const ParameterStore& store, std::shared_ptr<DownloadQueue> downloads)
    : store_(store), downloads_(std::move(downloads)) {}

void NodeInputs::record(std::string message) const {
    try {
        if (errors_.size() >= kMaxErrors || !seen_.insert(message).second)
            return;
        errors_.push_back(std::move(message));
    } catch (...) {
    }
}

const Parameter* NodeInputs::lookup(const char* name, const char* call,
                                    bool (*accepts)(ParameterKind)) const {
    try {
        if (!name) {
            record(std::string(call) + ": null parameter name");
            return nullptr;
        }
        const Parameter* p = store_.find(name);
        if (!p) {
            if (std::find(undeclared_.begin(), undeclared_.end(), name) == undeclared_.end())
                undeclared_.emplace_back(name);
            record(std::string(call) + ": undeclared parameter \"" + name + "\"");
            return nullptr;
        }
        if (!accepts(p->kind())) {
            record(std::string(call) + ": parameter \"" + name + "\" is a " + kindName(p->kind()) +
                   " parameter");
            return nullptr;
        }
        return p;
    } catch (...) {
        return nullptr;
    }
}

double NodeInputs::component(const char* name, const char* call, int32_t index) const {
    const Parameter* p = lookup(name, call, numericOrMenu);
    if (!p)
        return 0.0;
    if (!isNumeric(p->kind())) {
        if (index != 0)
            record(std::string(call) + ": menu \"" + name + "\" has one component");
        if (p->kind() == ParameterKind::Menu)
            return p->values[0];
        const auto& names = p->declaration.menuNames;
        const auto it = std::find(names.begin(), names.end(), p->text);
        return it == names.end() ? 0.0 : static_cast<double>(it - names.begin());
    }
    if (index < 0 || index >= p->declaration.size) {
        record(std::string(call) + ": parameter \"" + name + "\" has no component " +
               std::to_string(index));
        return 0.0;
    }
    return p->values[static_cast<size_t>(index)];
}

double NodeInputs::getParDouble(const char* name, int32_t index) const {
    return component(name, "getParDouble", index);
}

void NodeInputs::getParDouble2(const char* name, double& v0, double& v1) const {
    v0 = component(name, "getParDouble2", 0);
    v1 = component(name, "getParDouble2", 1);
}

void NodeInputs::getParDouble3(const char* name, double& v0, double& v1, double& v2) const {
    v0 = component(name, "getParDouble3", 0);
    v1 = component(name, "getParDouble3", 1);
    v2 = component(name, "getParDouble3", 2);
}

int32_t NodeInputs::getParInt(const char* name, int32_t index) const {
    return toInt(component(name, "getParInt", index));
}

void NodeInputs::getParInt2(const char* name, int32_t& v0, int32_t& v1) const {
    v0 = toInt(component(name, "getParInt2", 0));
    v1 = toInt(component(name, "getParInt2", 1));
}

const char* NodeInputs::getParString(const char* name) const {
    const Parameter* p = lookup(name, "getParString", anyText);
    return p ? p->text.c_str() : "";
}

const char* NodeInputs::getParFilePath(const char* name) const {
    const Parameter* p = lookup(name, "getParFilePath", fileLike);
    return p ? p->text.c_str() : "";
}

const TD::OP_CHOPInput* NodeInputs::getParCHOP(const char* name) const {
    if (!lookup(name, "getParCHOP", chopKind))
        return nullptr;
    const auto it = chops_.find(name);
    return it == chops_.end() ? nullptr : it->second.get();
}

const TD::OP_SOPInput* NodeInputs::getParSOP(const char* name) const {
    if (!lookup(name, "getParSOP", sopKind))
        return nullptr;
    const auto it = sops_.find(name);
    return it == sops_.end() ? nullptr : it->second.get();
}

const TD::OP_TOPInput* NodeInputs::getParTOP(const char* name) const {
    if (!lookup(name, "getParTOP", topKind))
        return nullptr;
    const auto it = tops_.find(name);
    return it == tops_.end() ? nullptr : it->second.get();
}

int32_t NodeInputs::getNumInputs() const {
    // Inputs count up to the last one wired, as the host's connectors do.
    int32_t count = 0;
    for (size_t i = 0; i < inputs_.size(); ++i) {
        if (inputs_[i].chop || inputs_[i].sop)
            count = static_cast<int32_t>(i + 1);
    }
    return count;
}

const TD::OP_CHOPInput* NodeInputs::getInputCHOP(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= inputs_.size())
        return nullptr;
    return inputs_[static_cast<size_t>(index)].chop.get();
}

const TD::OP_SOPInput* NodeInputs::getInputSOP(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= inputs_.size())
        return nullptr;
    return inputs_[static_cast<size_t>(index)].sop.get();
}

void NodeInputs::setSop(const std::string& parameter, SopGeometry geometry,
                        const std::string& path) {
    sops_[parameter] = std::make_unique<SopInput>(std::move(geometry), path.c_str());
}

void NodeInputs::setChop(const std::string& parameter, ChopChannels channels,
                         const std::string& path) {
    chops_[parameter] = std::make_unique<ChopInput>(std::move(channels), path.c_str());
}

void NodeInputs::setTop(const std::string& parameter, TopTexture texture, const std::string& path) {
    tops_[parameter] = std::make_unique<TopInput>(std::move(texture), downloads_, path.c_str());
}

void NodeInputs::clearReference(const std::string& parameter) {
    sops_.erase(parameter);
    chops_.erase(parameter);
    tops_.erase(parameter);
}

NodeInputs::Input& NodeInputs::inputAt(int32_t index) {
    if (static_cast<size_t>(index) >= inputs_.size())
        inputs_.resize(static_cast<size_t>(index) + 1);
    return inputs_[static_cast<size_t>(index)];
}

void NodeInputs::setInput(int32_t index, ChopChannels channels, const std::string& path) {
    Input& input = inputAt(index);
    input.sop.reset();
    input.chop = std::make_unique<ChopInput>(std::move(channels), path.c_str());
}

void NodeInputs::setInput(int32_t index, SopGeometry geometry, const std::string& path) {
    Input& input = inputAt(index);
    input.chop.reset();
    input.sop = std::make_unique<SopInput>(std::move(geometry), path.c_str());
}

void NodeInputs::clearInputs() {
    inputs_.clear();
}

}  // namespace qv::host
