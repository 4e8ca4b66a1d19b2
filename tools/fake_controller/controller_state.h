// What a controller keeps that the commands read and write. Tests set it up and read it back
// through FakeController::withState.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/fake_controller/picture.h"

namespace qv::fake_controller {

struct ControllerState {
    static constexpr std::int64_t kGlobalValueCount = 1'000'001;  // indices 0..1,000,000

    struct Catalog {
        std::string name;
        std::vector<Picture> pictures;  // in upload order; a new upload of a name replaces it
    };
    struct BootRecord {
        std::int64_t number = 0;
        std::string text;
    };

    std::vector<std::string> commandLines;  // every command line run, in order
    std::array<std::string, 4> globalTexts;
    std::int64_t globalTextFlag = 0;
    // Grows on demand; indices beyond its size read as 0.
    std::vector<double> globalValues;
    std::array<std::uint16_t, 64> faderValues{};
    std::array<float, 64> sharedVars{};
    std::array<std::uint16_t, 4> faderButtons{};  // button i is bit i % 16 of word i / 16
    // Words in the reply to GetFaderButtons; a controller may send fewer (or more) than 4.
    std::int32_t faderButtonWordsSent = 4;
    std::array<std::uint8_t, 256> dmx{};
    // Name lists come back in this order, unsorted, as a controller keeps them.
    std::vector<Catalog> catalogs;
    std::vector<std::string> animations;
    std::map<std::int64_t, std::vector<bool>> entries;  // selector -> entry flags
    std::map<std::pair<std::int64_t, std::int64_t>, std::string> entryNames;  // (selector, index)
    std::vector<std::pair<std::int64_t, std::int64_t>> gotos;
    std::vector<BootRecord> boots;

    double globalValue(std::int64_t index) const;
    Catalog* findCatalog(std::string_view name);
    // Stores the picture in the catalog (made when missing), replacing one of the same name.
    void storePicture(std::string_view catalog, const Picture& picture);
};

}  // namespace qv::fake_controller
