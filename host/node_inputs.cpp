/*
 * Answers an operator's reads from the parameter store and from the data wired into the node.
 * Named reads go through lookup(), which checks the name and kind and records a misuse instead of
 * throwing; the typed readers then turn the parameter into a number, a text or a pointer to wired
 * data. The setters own that data, pad channels and geometry as they come in, and raise revision_
 * so that a change can be noticed. Replacing or clearing data destroys it with its view, so
 * pointers handed out for it earlier must not be used again.
 */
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
// Wider than its use for strings suggests: menus, references and pulses pass as well, and serve
// their stored text.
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

// Rounds halves upwards, so 2.5 gives 3 and -2.5 gives -2. NaN is handled first because clamp
// would let it through, and the clamp comes before the cast because converting an out-of-range
// double is undefined: 3e9 gives 2147483647.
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

// Const because the reads that report misuse are const; the lists it fills are mutable. The size
// test comes first, so once 200 messages are stored seen_ stops growing too.
void NodeInputs::record(std::string message) const {
    try {
        if (errors_.size() >= kMaxErrors || !seen_.insert(message).second)
            return;
        errors_.push_back(std::move(message));
    } catch (...) {
    }
}

// Catches everything, so a failed allocation looks like a misuse to the caller: null, possibly
// with no record.
const Parameter* NodeInputs::lookup(const char* name, const char* call,
                                    bool (*accepts)(ParameterKind)) const {
    try {
        if (!name) {
            record(std::string(call) + ": null parameter name");
            return nullptr;
        }
        const Parameter* p = store_.find(name);
        if (!p) {
            // Names are listed once whichever call asked, while the error text includes the call:
            // reading one unknown name through two calls gives one entry here and two errors.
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

std::optional<double> NodeInputs::number(const char* name, const char* call, int32_t index) const {
    const Parameter* p = lookup(name, call, numericOrMenu);
    if (!p)
        return std::nullopt;
    if (!isNumeric(p->kind())) {
        // The wrong component is only recorded; the menu's value is still served.
        if (index != 0)
            record(std::string(call) + ": menu \"" + name + "\" has one component");
        if (p->kind() == ParameterKind::Menu)
            return p->values[0];
        const auto& names = p->declaration.menuNames;
        // A string menu stores its text, so the index is looked up: "c" among "a", "b", "c" gives
        // 2. A text that is not an entry gives 0, the same as the first entry.
        const auto it = std::find(names.begin(), names.end(), p->text);
        return it == names.end() ? 0.0 : static_cast<double>(it - names.begin());
    }
    // With a size of 3 the components are 0 to 2; others get no value, unlike a menu's.
    if (index < 0 || index >= p->declaration.size) {
        record(std::string(call) + ": parameter \"" + name + "\" has no component " +
               std::to_string(index));
        return std::nullopt;
    }
    return p->values[static_cast<size_t>(index)];
}

std::optional<int32_t> NodeInputs::integer(const char* name, const char* call,
                                           int32_t index) const {
    const auto value = number(name, call, index);
    if (!value)
        return std::nullopt;
    return toInt(*value);
}

// Never null: a misuse gives an empty literal. Otherwise the pointer leads into the store's own
// string and is good only until that text changes.
const char* NodeInputs::text(const char* name, const char* call) const {
    const Parameter* p = lookup(name, call, anyText);
    return p ? p->text.c_str() : "";
}

const char* NodeInputs::filePath(const char* name, const char* call) const {
    const Parameter* p = lookup(name, call, fileLike);
    return p ? p->text.c_str() : "";
}

// Null has two causes: a misuse, which lookup records, and a parameter with nothing wired, which
// is no fault and leaves no record. The lookup also keeps a null name from reaching the map, whose
// key is a std::string.
const Wired<ChopChannels>* NodeInputs::chop(const char* name) const {
    if (!lookup(name, "getParCHOP", chopKind))
        return nullptr;
    const auto it = chops_.find(name);
    return it == chops_.end() ? nullptr : it->second.get();
}

const Wired<SopGeometry>* NodeInputs::sop(const char* name) const {
    if (!lookup(name, "getParSOP", sopKind))
        return nullptr;
    const auto it = sops_.find(name);
    return it == sops_.end() ? nullptr : it->second.get();
}

const Wired<TopTexture>* NodeInputs::top(const char* name) const {
    if (!lookup(name, "getParTOP", topKind))
        return nullptr;
    const auto it = tops_.find(name);
    return it == tops_.end() ? nullptr : it->second.get();
}

// Gaps count: with inputs 0 and 2 wired the result is 3, and input 1 reads as null.
int32_t NodeInputs::numInputs() const {
    int32_t count = 0;
    for (size_t i = 0; i < inputs_.size(); ++i) {
        if (inputs_[i].chop || inputs_[i].sop)
            count = static_cast<int32_t>(i + 1);
    }
    return count;
}

// Also null when the input holds a SOP, so a caller can ask for either family without knowing
// which is wired.
const Wired<ChopChannels>* NodeInputs::inputChop(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= inputs_.size())
        return nullptr;
    return inputs_[static_cast<size_t>(index)].chop.get();
}

const Wired<SopGeometry>* NodeInputs::inputSop(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= inputs_.size())
        return nullptr;
    return inputs_[static_cast<size_t>(index)].sop.get();
}

namespace {

// Padding happens here, once, so that readers can rely on channels of equal length. The view
// starts out null because none has been made of this data yet.
std::unique_ptr<Wired<ChopChannels>> wired(ChopChannels channels, const std::string& path) {
    channels.padToLongest();
    return std::make_unique<Wired<ChopChannels>>(
        Wired<ChopChannels>{std::move(channels), path, nullptr});
}

std::unique_ptr<Wired<SopGeometry>> wired(SopGeometry geometry, const std::string& path) {
    geometry.padAttributes();
    return std::make_unique<Wired<SopGeometry>>(
        Wired<SopGeometry>{std::move(geometry), path, nullptr});
}

}  // namespace

void NodeInputs::setSop(const std::string& parameter, SopGeometry geometry,
                        const std::string& path) {
    sops_[parameter] = wired(std::move(geometry), path);
    ++revision_;
}

void NodeInputs::setChop(const std::string& parameter, ChopChannels channels,
                         const std::string& path) {
    chops_[parameter] = wired(std::move(channels), path);
    ++revision_;
}

void NodeInputs::setTop(const std::string& parameter, TopTexture texture, const std::string& path) {
    tops_[parameter] =
        std::make_unique<Wired<TopTexture>>(Wired<TopTexture>{std::move(texture), path, nullptr});
    ++revision_;
}

// The name alone does not tell the family, so all three maps are tried; erasing a missing key does
// nothing.
void NodeInputs::clearReference(const std::string& parameter) {
    sops_.erase(parameter);
    chops_.erase(parameter);
    tops_.erase(parameter);
    ++revision_;
}

// The index must not be negative, which Node::setInput sees to. Growing the list moves the
// unique_ptrs but not the data they own, so pointers to other inputs' data stay good.
NodeInputs::Input& NodeInputs::inputAt(int32_t index) {
    if (static_cast<size_t>(index) >= inputs_.size())
        inputs_.resize(static_cast<size_t>(index) + 1);
    return inputs_[static_cast<size_t>(index)];
}

void NodeInputs::setInput(int32_t index, ChopChannels channels, const std::string& path) {
    Input& input = inputAt(index);
    // An input holds one family at a time, so wiring channels drops any geometry there.
    input.sop.reset();
    input.chop = wired(std::move(channels), path);
    ++revision_;
}

void NodeInputs::setInput(int32_t index, SopGeometry geometry, const std::string& path) {
    Input& input = inputAt(index);
    input.chop.reset();
    input.sop = wired(std::move(geometry), path);
    ++revision_;
}

// Only the numbered inputs go; data wired into reference parameters stays.
void NodeInputs::clearInputs() {
    inputs_.clear();
    ++revision_;
}

}  // namespace qv::host
