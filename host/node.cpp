/*
 * Runs one CHOP or SOP operator as a node: construction lets it declare its parameters in store_,
 * the setters wire data into inputs_, and cook() hands inputs_ to the operator and keeps what it
 * produced. Each constructor fills one of chop_ and sop_, and later calls choose the operator by
 * testing chop_. Bad names and indices from the caller throw HostError, while exceptions from the
 * operator's calls are caught and end up in errors_. A CHOP cook also carries state to the next
 * one: the slicer, the next start index and the sample total.
 */
#include "host/node.h"

#include <atomic>
#include <cmath>

#include "host/host_error.h"
#include "host/plugin_library.h"
#include "host/sop_output_recorder.h"
#include "platform/thread_cpu_time.h"

namespace qv::host {

namespace {

// Bounds on what an operator may ask of the host in one cook.
constexpr int32_t kMaxChannels = 1 << 16;
// 67,108,864 floats, or 256 MiB of samples: 65,536 channels of 1,024 samples just fit, and one
// sample more per channel is refused.
constexpr int64_t kMaxOutputFloats = int64_t{1} << 26;
constexpr int32_t kMaxInfoChannels = 1 << 16;
constexpr int32_t kMaxInfoCells = 1 << 20;
constexpr int32_t kMaxInputs = 64;
// Later messages are dropped, so the list keeps the earliest faults and a node that fails on every
// frame cannot grow it without end.
constexpr size_t kMaxErrors = 200;

// The first id is 1. The counter is atomic, so nodes built on different threads still get distinct
// ids.
uint32_t nextNodeId() {
    static std::atomic<uint32_t> id{0};
    return ++id;
}

}  // namespace

// The initialisers depend on the member order in the class: path_ reads name_, and inputs_ keeps a
// reference to store_ and a share of downloads_, so those must be declared before it. The
// operators are declared after inputs_ and are therefore destroyed first, while the inputs still
// exist.
Node::Node(std::string name, const PluginLibrary& library)
    : name_(std::move(name)),
      path_("/project1/" + name_),
      info_(library.info()),
      downloads_(std::make_shared<DownloadQueue>()),
      inputs_(store_, downloads_) {
    NodeIdentity node;
    node.path = path_;
    node.id = nextNodeId();
    node.pluginPath = library.path();
    if (info_.family == OperatorFamily::Chop) {
        chop_ = library.createChop(node);
    } else {
        sop_ = library.createSop(node);
    }
    // Runs last because it calls into the operator, which must exist by then.
    start();
}

Node::Node(std::string name, PluginInfo info, std::unique_ptr<ChopInstance> op)
    : name_(std::move(name)),
      path_("/project1/" + name_),
      info_(std::move(info)),
      downloads_(std::make_shared<DownloadQueue>()),
      inputs_(store_, downloads_),
      chop_(std::move(op)) {
    // The instance type decides the family, whatever the caller put in info.
    info_.family = OperatorFamily::Chop;
    if (!chop_)
        throw HostError("node " + name_ + ": no operator");
    start();
}

Node::Node(std::string name, PluginInfo info, std::unique_ptr<SopInstance> op)
    : name_(std::move(name)),
      path_("/project1/" + name_),
      info_(std::move(info)),
      downloads_(std::make_shared<DownloadQueue>()),
      inputs_(store_, downloads_),
      sop_(std::move(op)) {
    info_.family = OperatorFamily::Sop;
    if (!sop_)
        throw HostError("node " + name_ + ": no operator");
    start();
}

Node::~Node() = default;

// Called from catch handlers, so it must not throw itself: a message that cannot be stored for
// lack of memory is lost. Repeats are kept, unlike in NodeInputs::record, so a fault on every cook
// takes one place per cook.
void Node::record(std::string message) {
    try {
        if (errors_.size() < kMaxErrors)
            errors_.push_back(std::move(message));
    } catch (...) {
    }
}

// An exception here does not fail the construction; the node stays usable and the fault shows up
// in hostErrors().
void Node::start() {
    OperatorInstance& op = chop_ ? static_cast<OperatorInstance&>(*chop_) : *sop_;
    try {
        op.setupParameters(store_);
    } catch (...) {
        record("setupParameters threw an exception");
    }
}

// Grouped by where the fault was noticed, not by time: declarations, then reads of inputs, then
// the node's own records.
std::vector<std::string> Node::hostErrors() const {
    std::vector<std::string> all = store_.declarationErrors();
    all.insert(all.end(), inputs_.errors().begin(), inputs_.errors().end());
    all.insert(all.end(), errors_.begin(), errors_.end());
    return all;
}

void Node::setPar(std::string_view name, std::string_view typed) {
    const Parameter& p = store_.at(name);
    // An empty reference has to lose its wired data as well as its text, or the operator would
    // still be served the old geometry, channels or texture.
    if (isReference(p.kind()) && typed.empty()) {
        clearReference(name);
        return;
    }
    store_.setFromText(name, typed);
}

void Node::pulse(std::string_view name) {
    const Parameter& p = store_.at(name);
    if (p.kind() != ParameterKind::Pulse)
        throw HostError("parameter \"" + std::string(name) + "\" is not a pulse");
    OperatorInstance& op = chop_ ? static_cast<OperatorInstance&>(*chop_) : *sop_;
    try {
        // Passes the stored name because a string_view need not end in a null character, which a C
        // string needs.
        op.pulsePressed(p.name().c_str());
    } catch (...) {
        record("pulsePressed threw an exception");
    }
}

// Checks before anything is changed: when the setters below throw from here, both the parameter's
// text and the wired data are as they were.
const Parameter& Node::referenceParameter(std::string_view name, ParameterKind kind) const {
    const Parameter& p = store_.at(name);
    if (p.kind() != kind)
        throw HostError("parameter \"" + std::string(name) + "\" of node " + name_ + " is a " +
                        kindName(p.kind()) + " parameter, not a " + kindName(kind) + " parameter");
    return p;
}

// Uses the same prefix as path_, so the source "noise1" gives "/project1/noise1", the path of a
// node of that name. Data with no source gets a fixed placeholder path.
std::string Node::sourcePath(std::string_view source) const {
    return source.empty() ? std::string("/project1/data") : "/project1/" + std::string(source);
}

void Node::setSop(std::string_view parameter, SopGeometry geometry, std::string_view source) {
    const Parameter& p = referenceParameter(parameter, ParameterKind::Sop);
    // Must come before the wiring: p.text is read on the next line as the path that travels with
    // the data.
    store_.setText(parameter, sourcePath(source));
    inputs_.setSop(p.name(), std::move(geometry), p.text);
}

void Node::setChop(std::string_view parameter, ChopChannels channels, std::string_view source) {
    const Parameter& p = referenceParameter(parameter, ParameterKind::Chop);
    store_.setText(parameter, sourcePath(source));
    inputs_.setChop(p.name(), std::move(channels), p.text);
}

void Node::setTop(std::string_view parameter, TopTexture texture, std::string_view source) {
    const Parameter& p = referenceParameter(parameter, ParameterKind::Top);
    store_.setText(parameter, sourcePath(source));
    inputs_.setTop(p.name(), std::move(texture), p.text);
}

void Node::clearReference(std::string_view parameter) {
    const Parameter& p = store_.at(parameter);
    if (!isReference(p.kind()))
        throw HostError("parameter \"" + std::string(parameter) + "\" is not a reference");
    store_.setText(parameter, "");
    inputs_.clearReference(p.name());
}

void Node::setInput(int32_t index, ChopChannels channels, std::string_view source) {
    // Accepts 0 to 63. The check has to come first, because NodeInputs grows its list to index + 1
    // and converts the index to an unsigned type.
    if (index < 0 || index >= kMaxInputs)
        throw HostError("node " + name_ + ": no input " + std::to_string(index));
    inputs_.setInput(index, std::move(channels), sourcePath(source));
}

void Node::setInput(int32_t index, SopGeometry geometry, std::string_view source) {
    if (index < 0 || index >= kMaxInputs)
        throw HostError("node " + name_ + ": no input " + std::to_string(index));
    inputs_.setInput(index, std::move(geometry), sourcePath(source));
}

// A failed cook still counts as a frame, so the operator's frame number keeps advancing. If the
// operator throws, the previous output stays in place, since the cook functions replace it only
// after the operator has returned.
void Node::cook(double fps) {
    // Delivery comes before the operator runs, so a download asked for in one cook is there to
    // read in the next.
    if (delivery_ == DownloadDelivery::NextCook)
        downloads_->deliverAll();
    // Passes the number of cooks already made, so the first cook sees frame 0. It also zeroes the
    // view time, which cookChop subtracts at its end.
    inputs_.setTime(cookCount_, fps);
    try {
        if (chop_) {
            cookChop(fps);
        } else {
            cookSop();
        }
    } catch (const std::exception& e) {
        record(std::string("the cook threw an exception: ") + e.what());
    } catch (...) {
        record("the cook threw an exception");
    }
    ++cookCount_;
}

void Node::cookChop(double fps) {
    operatorTime_ = {};
    auto began = platform::threadCpuTime();
    ChopGeneralInfo general;
    chop_->getGeneralInfo(general, inputs_);
    // Stored at once, so it describes this cook even if a later call throws.
    chopGeneralInfo_ = general;

    // Before getOutputInfo the record describes the first input, as the host fills it.
    const Wired<ChopChannels>* first = inputs_.inputChop(0);
    ChopOutputInfo out;
    // Without an input the starting shape is one channel of one sample at the frame rate, which
    // stands wherever the operator leaves it alone.
    out.numChannels = first ? first->data.numChannels() : 1;
    out.numSamples = first ? first->data.numSamples() : 1;
    out.sampleRate = first ? static_cast<float>(first->data.sampleRate) : static_cast<float>(fps);
    out.startIndex = 0;
    // False means the operator takes the first input's shape; the names then come from that input
    // too.
    const bool custom = chop_->getOutputInfo(out, inputs_);
    operatorTime_ += platform::threadCpuTime() - began;

    int64_t numSamples = out.numSamples;
    int64_t startIndex = out.startIndex;
    // A time slice replaces the length asked for and continues where the last one ended: with
    // slices of 800 samples the start indices run 0, 800, 1600. An operator that takes its input's
    // shape keeps the input's length and start index 0 instead.
    if (general.timeslice && (custom || !first)) {
        const auto slice = slicer_.next(out.sampleRate, fps);
        if (!slice) {
            record("cannot time-slice at a sample rate of " + std::to_string(out.sampleRate) +
                   " and " + std::to_string(fps) + " frames per second");
            // The cook goes on with no samples, so execute is still called and nextStartIndex_
            // stays put.
            numSamples = 0;
        } else {
            numSamples = static_cast<int64_t>(*slice);
        }
        startIndex = nextStartIndex_;
    }
    // Negative counts are tested apart because two of them would multiply to a positive size. The
    // product is taken in 64 bits, where 65,536 x 65,536 does not wrap to 0 as it could in 32.
    if (out.numChannels < 0 || numSamples < 0 || out.numChannels > kMaxChannels ||
        int64_t{out.numChannels} * numSamples > kMaxOutputFloats) {
        record("output of " + std::to_string(out.numChannels) + " channels x " +
               std::to_string(numSamples) + " samples refused");
        out.numChannels = 0;
        numSamples = 0;
    }

    // Built in a local so that chopOutput_ is untouched until execute has returned.
    ChopChannels result;
    result.sampleRate = out.sampleRate;
    // Keeps the full index, while the record handed to the operator wraps it: 4,294,967,300 goes
    // out as 4.
    result.startIndex = static_cast<double>(startIndex);
    result.channels.resize(static_cast<size_t>(out.numChannels));
    for (int32_t i = 0; i < out.numChannels; ++i) {
        auto& channel = result.channels[static_cast<size_t>(i)];
        if (custom || !first) {
            channel.name = chop_->getChannelName(i, inputs_);
        } else {
            channel.name = first->data.channels[static_cast<size_t>(i)].name;
        }
        channel.samples.assign(static_cast<size_t>(numSamples), 0.0f);
    }

    // Pointers are gathered only once every channel has its name and samples. They point into
    // result, which must not be resized or moved before execute returns.
    std::vector<const char*> names;
    std::vector<float*> buffers;
    for (auto& channel : result.channels) {
        names.push_back(channel.name.c_str());
        buffers.push_back(channel.samples.data());
    }
    // The SDK's record counts samples in 32 bits: the stream index wraps after 2^32 samples.
    const ChopOutputBuffers output{out.numChannels, static_cast<int32_t>(numSamples),
                                   out.sampleRate,  static_cast<uint32_t>(startIndex),
                                   buffers.data(),  names.data()};
    // The clock restarts here, leaving out the allocation and naming since the last reading.
    began = platform::threadCpuTime();
    chop_->execute(output, inputs_);
    operatorTime_ += platform::threadCpuTime() - began;
    // Views of wired data are built inside the operator's calls, so their time was measured along
    // with them: 5 ms measured with 2 ms of views leaves 3 ms.
    operatorTime_ -= inputs_.viewTime();

    chopOutput_ = std::move(result);
    samplesWritten_ += numSamples;
    // Advances only after a successful execute, so a cook that throws leaves no gap in the stream
    // index.
    if (general.timeslice)
        nextStartIndex_ += numSamples;
}

void Node::cookSop() {
    SopGeneralInfo general;
    sop_->getGeneralInfo(general, inputs_);
    sopGeneralInfo_ = general;
    SopOutputRecorder recorder;
    // An operator that draws straight to the GPU never sees the recorder, so sopOutput_ becomes
    // the geometry of an unused one.
    if (general.directToGPU) {
        sop_->executeVBO(inputs_);
    } else {
        sop_->execute(recorder, inputs_);
    }
    // Refused output calls do not stop the cook; they join the node's errors and the recorded
    // geometry is still kept.
    for (const auto& message : recorder.errors())
        record(message);
    sopOutput_ = recorder.geometry();
}

// An exception part-way keeps the channels read before it, so the result can be shorter than the
// operator's count.
std::vector<InfoChannel> Node::infoChannels() {
    OperatorInstance& op = chop_ ? static_cast<OperatorInstance&>(*chop_) : *sop_;
    std::vector<InfoChannel> channels;
    try {
        const int32_t count = op.getNumInfoCHOPChans();
        if (count < 0 || count > kMaxInfoChannels) {
            record("getNumInfoCHOPChans returned " + std::to_string(count));
            return channels;
        }
        for (int32_t i = 0; i < count; ++i)
            channels.push_back(op.getInfoCHOPChan(i));
    } catch (...) {
        record("reading info channels threw an exception");
    }
    return channels;
}

InfoTable Node::infoTable() {
    OperatorInstance& op = chop_ ? static_cast<OperatorInstance&>(*chop_) : *sop_;
    InfoTable table;
    try {
        InfoTableSize size;
        // Returning false is the ordinary way to have no table: nothing is recorded and present
        // stays false.
        if (!op.getInfoDATSize(size))
            return table;
        if (size.rows < 0 || size.cols < 0 ||
            int64_t{size.rows} * int64_t{size.cols} > kMaxInfoCells) {
            record("info table of " + std::to_string(size.rows) + " x " +
                   std::to_string(size.cols) + " refused");
            return table;
        }
        table.present = true;
        table.rows = size.rows;
        table.cols = size.cols;
        table.byColumn = size.byColumn;
        // Every cell exists before the first read, so an exception later leaves a full-sized table
        // with the unread cells empty.
        table.cells.assign(static_cast<size_t>(size.rows),
                           std::vector<std::string>(static_cast<size_t>(size.cols)));
        const int32_t lines = size.byColumn ? size.cols : size.rows;
        const int32_t entries = size.byColumn ? size.rows : size.cols;
        std::vector<std::string> cells;
        for (int32_t line = 0; line < lines; ++line) {
            op.getInfoDATEntries(line, entries, cells);
            for (int32_t e = 0; e < entries; ++e) {
                const auto row = static_cast<size_t>(size.byColumn ? e : line);
                const auto col = static_cast<size_t>(size.byColumn ? line : e);
                table.cells[row][col] = cells[static_cast<size_t>(e)];
            }
        }
    } catch (...) {
        record("reading the info table threw an exception");
    }
    return table;
}

// Shared by the three readers below: get selects the operator's method and call names it in the
// record. An exception gives an empty text, which the caller can tell from a real one only through
// hostErrors().
std::string Node::text(const char* call, std::string (OperatorInstance::*get)()) {
    OperatorInstance& op = chop_ ? static_cast<OperatorInstance&>(*chop_) : *sop_;
    try {
        return (op.*get)();
    } catch (...) {
        record(std::string(call) + " threw an exception");
        return {};
    }
}

std::string Node::warning() {
    return text("getWarningString", &OperatorInstance::getWarningString);
}

std::string Node::error() {
    return text("getErrorString", &OperatorInstance::getErrorString);
}

std::string Node::popup() {
    return text("getInfoPopupString", &OperatorInstance::getInfoPopupString);
}

}  // namespace qv::host
