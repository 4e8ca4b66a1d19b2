// The OP_Inputs of either SDK generation (Sdk names its types and views) over a node's
// inputs: the calls both generations share. Views of wired data are made on first use and
// live as long as the data. What the stand-in does not serve (DATs, objects, nodes by
// path, Python) is null and recorded as a host error.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "host/node_inputs.h"
#include "platform/thread_cpu_time.h"

namespace qv::host {

// Answers an operator's questions about its inputs, parameters and time from one node's
// NodeInputs. Wired data is looked up there and handed out through view(), which keeps one cached
// view on the wired data itself, so repeated calls give the same pointer. Parameter reads go
// straight to NodeInputs together with the name of the SDK call, and a missing value becomes zero.
// TOP views are also remembered per wiring revision, so that findTopView can turn a record pointer
// back into the host's view. The overrides are const, which is why the caches and the time record
// are mutable.
template <class Sdk>
class InputsOf : public Sdk::OP_Inputs {
    using ChopRecord = typename Sdk::OP_CHOPInput;
    using SopRecord = typename Sdk::OP_SOPInput;
    using TopRecord = typename Sdk::OP_TOPInput;
    using DatRecord = typename Sdk::OP_DATInput;
    using ObjectRecord = typename Sdk::OP_ObjectInput;
    using TimeRecord = typename Sdk::OP_TimeInfo;
    using ChopView = typename Sdk::ChopInput;
    using SopView = typename Sdk::SopInput;
    using TopView = typename Sdk::TopInput;

  public:
    // Only a reference is kept, so the NodeInputs must outlive this object.
    explicit InputsOf(const NodeInputs& inputs) : inputs_(inputs) {}
    InputsOf(const InputsOf&) = delete;
    InputsOf& operator=(const InputsOf&) = delete;

    const NodeInputs& source() const { return inputs_; }

    int32_t getNumInputs() const override { return inputs_.numInputs(); }
    const ChopRecord* getInputCHOP(int32_t index) const override {
        return chopView(inputs_.inputChop(index));
    }
    const SopRecord* getInputSOP(int32_t index) const override {
        return sopView(inputs_.inputSop(index));
    }
    // The index is ignored and nothing is recorded: a wired TOP or DAT input simply reads as
    // absent, unlike the calls that go through unserved().
    const TopRecord* getInputTOP(int32_t) const override { return nullptr; }
    const DatRecord* getInputDAT(int32_t) const override { return nullptr; }

    const ChopRecord* getParCHOP(const char* name) const override {
        return chopView(inputs_.chop(name));
    }
    const SopRecord* getParSOP(const char* name) const override {
        return sopView(inputs_.sop(name));
    }
    const TopRecord* getParTOP(const char* name) const override {
        return topView(inputs_.top(name));
    }
    const DatRecord* getParDAT(const char*) const override { return unserved("getParDAT"); }
    const ObjectRecord* getParObject(const char*) const override {
        return unserved("getParObject");
    }

    // A value that cannot be read comes back as 0.0, so the caller cannot tell it from a real
    // zero; the multi-component calls report that through their bool.
    double getParDouble(const char* name, int32_t index = 0) const override {
        return inputs_.number(name, "getParDouble", index).value_or(0.0);
    }
    bool getParDouble2(const char* name, double& v0, double& v1) const override {
        return numbers(name, "getParDouble2", {&v0, &v1});
    }
    bool getParDouble3(const char* name, double& v0, double& v1, double& v2) const override {
        return numbers(name, "getParDouble3", {&v0, &v1, &v2});
    }
    bool getParDouble4(const char* name, double& v0, double& v1, double& v2,
                       double& v3) const override {
        return numbers(name, "getParDouble4", {&v0, &v1, &v2, &v3});
    }
    int32_t getParInt(const char* name, int32_t index = 0) const override {
        return inputs_.integer(name, "getParInt", index).value_or(0);
    }
    bool getParInt2(const char* name, int32_t& v0, int32_t& v1) const override {
        return integers(name, "getParInt2", {&v0, &v1});
    }
    bool getParInt3(const char* name, int32_t& v0, int32_t& v1, int32_t& v2) const override {
        return integers(name, "getParInt3", {&v0, &v1, &v2});
    }
    bool getParInt4(const char* name, int32_t& v0, int32_t& v1, int32_t& v2,
                    int32_t& v3) const override {
        return integers(name, "getParInt4", {&v0, &v1, &v2, &v3});
    }
    const char* getParString(const char* name) const override {
        return inputs_.text(name, "getParString");
    }
    const char* getParFilePath(const char* name) const override {
        return inputs_.filePath(name, "getParFilePath");
    }

    // The matrix is left untouched, so the caller must go by the false result.
    bool getRelativeTransform(const char*, const char*, double[4][4]) const override {
        unserved("getRelativeTransform");
        return false;
    }
    // Greying a parameter out changes nothing the stand-in keeps.
    void enablePar(const char*, bool) const override {}

    const DatRecord* getDAT(const char*) const override { return unserved("getDAT"); }
    const ChopRecord* getCHOP(const char*) const override { return unserved("getCHOP"); }
    const ObjectRecord* getObject(const char*) const override { return unserved("getObject"); }
    const SopRecord* getSOP(const char*) const override { return unserved("getSOP"); }
    const TopRecord* getTOP(const char*) const override { return unserved("getTOP"); }
    PyObject* getParPython(const char*) const override { return unserved("getParPython"); }

    // Refills the one record and returns its address, so a later call overwrites what an earlier
    // pointer shows. Frame 0 has no frame before it and gets deltas of 0; frame 120 at 50 fps gets
    // deltaFrames 1 and deltaMS 1 * 1000 / 50 = 20.
    const TimeRecord* getTimeInfo() const override {
        const auto frame = inputs_.frame();
        const double fps = inputs_.fps();
        time_.absFrame = frame;
        time_.frame = static_cast<double>(frame);
        time_.rate = fps;
        time_.rootFrame = static_cast<double>(frame);
        time_.rootRate = fps;
        time_.deltaFrames = frame > 0 ? 1.0 : 0.0;
        // An fps of zero would divide by zero, so the delta stays 0.
        time_.deltaMS = fps > 0.0 ? time_.deltaFrames * 1000.0 / fps : 0.0;
        return &time_;
    }

  protected:
    // Null, recorded as a call the stand-in host does not serve.
    std::nullptr_t unserved(const char* call) const {
        inputs_.record(std::string(call) + ": not served by the stand-in host");
        // Returning nullptr_t lets the one helper serve each record type, since it converts to
        // whichever pointer the caller returns.
        return nullptr;
    }

    const TopView* topView(const Wired<TopTexture>* wired) const {
        const TopView* top = view<TopView>(wired, inputs_.downloadQueue());
        // Remembering the view may fail, for instance when the set cannot allocate. The exception
        // stops here and the view is still returned, but findTopView will then not know it.
        try {
            // Pointers from the previous wiring are dropped before the new one is added, as a
            // freed view's address may be reused by something else.
            if (revision_ != inputs_.revision()) {
                topsHandedOut_.clear();
                revision_ = inputs_.revision();
            }
            if (top)
                topsHandedOut_.insert(top);
        } catch (...) {
        }
        return top;
    }

    // The view behind a TOP record handed out since the wiring last changed; null for any
    // other pointer.
    const TopView* findTopView(const TopRecord* record) const {
        // The set is only cleared by the next topView call, so the revision has to be compared as
        // well. The lookup compares addresses and never dereferences the record, so a stale
        // pointer can be asked about.
        if (revision_ != inputs_.revision() || topsHandedOut_.count(record) == 0)
            return nullptr;
        // The downcast is sound because topView is the only place that inserts, and what it
        // inserts are TopViews.
        return static_cast<const TopView*>(record);
    }

  private:
    // Puts a view of one generation behind the common WiredView base, so that the wired data can
    // own it without knowing its type.
    template <class View>
    struct Held final : WiredView {
        template <class... Args>
        explicit Held(Args&&... args) : view(std::forward<Args>(args)...) {}
        View view;
    };

    // The wired data's view of this generation, made when first asked for.
    template <class View, class Data, class... Args>
    const View* view(const Wired<Data>* wired, Args&&... args) const {
        if (!wired)
            return nullptr;
        try {
            // The cast gives null both when no view exists yet and when the stored one is of
            // another type; either way a new one is built and takes its place.
            auto* held = dynamic_cast<Held<View>*>(wired->view.get());
            if (!held) {
                // Only the building of a view is timed and reported to the inputs; a cached view
                // adds nothing.
                const auto start = platform::threadCpuTime();
                // View constructors take the data first, then the extra arguments, then the path.
                // A TOP view thus gets data, download queue, path.
                auto made = std::make_unique<Held<View>>(wired->data, std::forward<Args>(args)...,
                                                         wired->path.c_str());
                // Taken before the move, which leaves made empty.
                held = made.get();
                wired->view = std::move(made);
                inputs_.addViewTime(platform::threadCpuTime() - start);
            }
            return &held->view;
        } catch (...) {
            // A failure while building reads as an input that is not there, so no exception passes
            // into the plug-in's code.
            return nullptr;
        }
    }
    const ChopView* chopView(const Wired<ChopChannels>* wired) const {
        return view<ChopView>(wired);
    }
    const SopView* sopView(const Wired<SopGeometry>* wired) const { return view<SopView>(wired); }

    template <class Value>
    bool components(const char* name, const char* call, std::initializer_list<Value*> out,
                    auto read) const {
        // Does not stop at the first missing component, so each output is written. If only the
        // second of three integers is missing, the caller gets v0, 0, v2 and false.
        bool all = true;
        int32_t index = 0;
        for (Value* v : out) {
            const auto value = read(name, call, index++);
            *v = value.value_or(Value{});
            all = all && value.has_value();
        }
        return all;
    }
    bool numbers(const char* name, const char* call, std::initializer_list<double*> out) const {
        return components(name, call, out, [this](const char* n, const char* c, int32_t i) {
            return inputs_.number(n, c, i);
        });
    }
    bool integers(const char* name, const char* call, std::initializer_list<int32_t*> out) const {
        return components(name, call, out, [this](const char* n, const char* c, int32_t i) {
            return inputs_.integer(n, c, i);
        });
    }

    const NodeInputs& inputs_;
    // The wiring revision that topsHandedOut_ belongs to.
    mutable uint64_t revision_ = 0;
    mutable std::set<const TopRecord*> topsHandedOut_;
    mutable TimeRecord time_{};
};

}  // namespace qv::host
