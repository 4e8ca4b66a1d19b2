/*
 * Loads the QV.rayforge plug-in and cooks it for tests along two routes. makeNode() builds a host
 * Node on one shared library, while Rig opens a library handle of its own, creates an instance and
 * makes the host's calls itself. During a Rig cook the plug-in reads its parameters through raw,
 * which throws or answers from its overrides where a test asked for that and otherwise falls back
 * to the host's Inputs. Tests therefore set up store, inputs and raw before cook(), and the Slice
 * it returns owns its names and samples.
 */
#include "testing/laser_output/rayforge_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "host/v2023/host_string.h"
#include "host/v2023/parameter_manager.h"

namespace rayforge_test {

using qv::host::SopGeometry;

// Loaded on the first call and kept until the program ends, so nodes may hold on to the reference.
const qv::host::PluginLibrary& rayforgeLibrary() {
    static const qv::host::PluginLibrary library = qv::host::PluginLibrary::load(
        std::string(QV_BINARY_DIR) + "/plugins/QV.rayforge" + qv::platform::librarySuffix());
    return library;
}

std::unique_ptr<qv::host::Node> makeNode(const std::string& name) {
    return std::make_unique<qv::host::Node>(name, rayforgeLibrary());
}

SopGeometry openLine(float x0, float y0, float x1, float y1) {
    SopGeometry g;
    const int32_t a = g.addPoint(x0, y0);
    const int32_t b = g.addPoint(x1, y1);
    g.addLineStrip({a, b});
    return g;
}

SopGeometry squareAndCircle() {
    SopGeometry g;
    std::vector<int32_t> square;
    for (auto [x, y] : {std::pair{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}}) {
        square.push_back(g.addPoint(x, y));
        // One colour is pushed with each point, here and in the circle below, so that the 36
        // colours line up with the 36 points as the Point class set at the end requires.
        g.colors.push_back({1.0f, 0.0f, 0.0f, 1.0f});
    }
    g.addPolygon(square, true);
    std::vector<int32_t> circle;
    for (int i = 0; i < 32; ++i) {
        // Step 8 is a quarter turn and lands on about (0, 0.3). Step 32 would repeat the first
        // point, so the loop stops before it and the closed flag joins the ends.
        const double a = 2.0 * std::numbers::pi * i / 32.0;
        circle.push_back(g.addPoint(static_cast<float>(0.3 * std::cos(a)),
                                    static_cast<float>(0.3 * std::sin(a))));
        g.colors.push_back({0.0f, 0.5f, 1.0f, 1.0f});
    }
    g.addPolygon(circle, true);
    g.colorClass = qv::host::SopColorClass::Point;
    return g;
}

const std::vector<float>& channel(const qv::host::Node& node, std::string_view name) {
    const auto* found = node.chopOutput().find(std::string(name));
    if (found == nullptr) {
        // A non-fatal failure: the test goes on with an empty vector, so callers should check the
        // size before indexing. The vector is static so that the returned reference stays valid.
        ADD_FAILURE() << "no output channel " << name;
        static const std::vector<float> none;
        return none;
    }
    return found->samples;
}

std::vector<std::string> channelNames(const qv::host::ChopChannels& output) {
    std::vector<std::string> names;
    for (const auto& c : output.channels) {
        names.push_back(c.name);
    }
    return names;
}

// Also true when there are no channels or no samples, so a test that expects silence should check
// the channel count too.
bool allZero(const qv::host::ChopChannels& output) {
    return std::all_of(output.channels.begin(), output.channels.end(), [](const auto& c) {
        return std::all_of(c.samples.begin(), c.samples.end(), [](float v) { return v == 0.0f; });
    });
}

void RawInputs::clear() {
    doubles_.clear();
    ints_.clear();
    throwing_.clear();
}

void RawInputs::maybeThrow(const char* name) const {
    // Each getter comes through here before it looks at its overrides, so a name given to both
    // throwOn() and setDouble() throws.
    if (throwing_.count(name) != 0) {
        throw std::runtime_error(std::string("host refused ") + name);
    }
}

double RawInputs::getParDouble(const char* name, int32_t index) const {
    maybeThrow(name);
    const auto it = doubles_.find(name);
    // The index plays no part in an override: each component of the parameter reads the same raw
    // value.
    return it != doubles_.end() ? it->second : Inputs::getParDouble(name, index);
}

bool RawInputs::getParDouble2(const char* name, double& v0, double& v1) const {
    maybeThrow(name);
    const auto it = doubles_.find(name);
    if (it != doubles_.end()) {
        // One raw value fills both components, so an override of 5 reads as the pair (5, 5).
        v0 = v1 = it->second;
        return true;
    }
    return Inputs::getParDouble2(name, v0, v1);
}

// Only throwOn() has an effect on three-component reads; a value from setDouble() is not
// consulted.
bool RawInputs::getParDouble3(const char* name, double& v0, double& v1, double& v2) const {
    maybeThrow(name);
    return Inputs::getParDouble3(name, v0, v1, v2);
}

int32_t RawInputs::getParInt(const char* name, int32_t index) const {
    maybeThrow(name);
    const auto it = ints_.find(name);
    return it != ints_.end() ? it->second : Inputs::getParInt(name, index);
}

// Only throwOn() has an effect here too; integers from setInt() are served by getParInt() alone.
bool RawInputs::getParInt2(const char* name, int32_t& v0, int32_t& v1) const {
    maybeThrow(name);
    return Inputs::getParInt2(name, v0, v1);
}

const char* RawInputs::getParString(const char* name) const {
    maybeThrow(name);
    return Inputs::getParString(name);
}

const char* RawInputs::getParFilePath(const char* name) const {
    maybeThrow(name);
    return Inputs::getParFilePath(name);
}

const TD::OP_CHOPInput* RawInputs::getParCHOP(const char* name) const {
    maybeThrow(name);
    return Inputs::getParCHOP(name);
}

const TD::OP_SOPInput* RawInputs::getParSOP(const char* name) const {
    maybeThrow(name);
    return Inputs::getParSOP(name);
}

const TD::OP_TOPInput* RawInputs::getParTOP(const char* name) const {
    maybeThrow(name);
    return Inputs::getParTOP(name);
}

bool Rig::Slice::allZero() const {
    return std::all_of(channels.begin(), channels.end(), [](const auto& c) {
        return std::all_of(c.begin(), c.end(), [](float v) { return v == 0.0f; });
    });
}

// A NaN or an infinity in a single sample makes this false; an empty slice counts as finite.
bool Rig::Slice::allFinite() const {
    return std::all_of(channels.begin(), channels.end(), [](const auto& c) {
        return std::all_of(c.begin(), c.end(), [](float v) { return std::isfinite(v); });
    });
}

const std::vector<float>* Rig::Slice::find(std::string_view name) const {
    const auto it = std::find(names.begin(), names.end(), name);
    // Names and channels run in parallel, so the position of the name picks the samples. The
    // pointer refers into this slice and must not outlive it; after a rename in cook() only the
    // new name is found.
    return it == names.end() ? nullptr : &channels[static_cast<size_t>(it - names.begin())];
}

qv::platform::Library Rig::openRayforge() {
    qv::Result<qv::platform::Library> opened = qv::platform::Library::open(
        std::string(QV_BINARY_DIR) + "/plugins/QV.rayforge" + qv::platform::librarySuffix());
    if (!opened)
        throw std::runtime_error("QV.rayforge: " + opened.error().text);
    return std::move(opened).value();
}

Rig::Rig()
    : downloads(std::make_shared<qv::host::DownloadQueue>()),
      inputs(store, downloads),
      raw(inputs),
      library_(openRayforge()) {
    auto create = reinterpret_cast<CREATECHOPINSTANCE>(library_.symbol("CreateCHOPInstance"));
    destroy_ = reinterpret_cast<DESTROYCHOPINSTANCE>(library_.symbol("DestroyCHOPInstance"));
    // Both exports are checked before an instance is made, so that none can exist without a way to
    // destroy it.
    if (!create || !destroy_)
        throw std::runtime_error("QV.rayforge lacks its exports");
    TD::OP_NodeInfo node{};
    node.opPath = "/project1/rig";
    node.opId = 1;
    op = create(&node);
    if (!op)
        throw std::runtime_error("QV.rayforge made no instance");
    // Lets the plug-in declare its parameters into store, before a test sets values there or
    // cooks.
    qv::host::v2023::ParameterManager manager(store);
    op->setupParameters(&manager, nullptr);
}

Rig::~Rig() {
    // Runs while library_ is still open, because members are destroyed after this body; the
    // plug-in's code has to be loaded for the call.
    if (op)
        destroy_(op);
}

void Rig::setSop(SopGeometry geometry) {
    // The parameter's text and the input data carry the same path and are set together, as in
    // setChop() and setTop(); clearReference() takes both back.
    store.setText("Sop", "/project1/geo");
    inputs.setSop("Sop", std::move(geometry), "/project1/geo");
}

void Rig::setChop(const std::string& parameter, qv::host::ChopChannels channels) {
    store.setText(parameter, "/project1/chop");
    inputs.setChop(parameter, std::move(channels), "/project1/chop");
}

void Rig::setTop(const std::string& parameter, qv::host::TopTexture texture) {
    store.setText(parameter, "/project1/top");
    inputs.setTop(parameter, std::move(texture), "/project1/top");
}

void Rig::clearReference(const std::string& parameter) {
    store.setText(parameter, "");
    inputs.clearReference(parameter);
}

Rig::Slice Rig::cook(int32_t samples, float fill, std::pair<std::string, std::string> rename) {
    // Downloads queued so far are delivered first, so this cook can already see their results.
    downloads->deliverAll();
    TD::CHOP_GeneralInfo general{};
    op->getGeneralInfo(&general, &raw, nullptr);
    TD::CHOP_OutputInfo info{};
    // A refusal is recorded as a test failure, but the cook carries on with whatever info holds.
    EXPECT_TRUE(op->getOutputInfo(&info, &raw, nullptr));

    Slice slice;
    slice.sampleRate = info.sampleRate;
    for (int32_t i = 0; i < info.numChannels; ++i) {
        qv::host::v2023::HostString name;
        op->getChannelName(i, &name, &raw, nullptr);
        // With the default pair of empty strings only a nameless channel could match, and it would
        // stay nameless.
        slice.names.push_back(name.text() == rename.first ? rename.second : name.text());
        slice.channels.emplace_back(static_cast<size_t>(samples), fill);
    }
    std::vector<const char*> names;
    std::vector<float*> buffers;
    // Pointers are gathered in a second pass, once names and channels have stopped growing. Taken
    // in the loop above, they could dangle after a vector reallocates, above all those into short
    // strings stored inside the string object.
    for (size_t i = 0; i < slice.names.size(); ++i) {
        names.push_back(slice.names[i].c_str());
        buffers.push_back(slice.channels[i].data());
    }
    // The slice length is the caller's, whatever the plug-in put in info; only the channel count
    // and the rate come from there.
    TD::CHOP_Output output(static_cast<int32_t>(names.size()), samples, info.sampleRate, 0,
                           buffers.data(), names.data());
    op->execute(&output, &raw, nullptr);
    return slice;
}

std::string Rig::error() {
    qv::host::v2023::HostString text;
    op->getErrorString(&text, nullptr);
    return text.text();
}

}  // namespace rayforge_test
