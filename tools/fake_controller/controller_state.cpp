/*
 * Works on plain data and takes no lock of its own: FakeController holds its mutex whenever it
 * hands the state out.
 */
#include "tools/fake_controller/controller_state.h"

#include <algorithm>

namespace qv::fake_controller {

double ControllerState::globalValue(std::int64_t index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= globalValues.size())
        return 0.0;
    return globalValues[static_cast<std::size_t>(index)];
}

// The pointer goes into the vector itself, so it holds only until a catalog is added.
ControllerState::Catalog* ControllerState::findCatalog(std::string_view name) {
    const auto found = std::find_if(catalogs.begin(), catalogs.end(),
                                    [&](const Catalog& c) { return c.name == name; });
    return found == catalogs.end() ? nullptr : &*found;
}

void ControllerState::storePicture(std::string_view catalog, const Picture& picture) {
    Catalog* into = findCatalog(catalog);
    if (into == nullptr)
        into = &catalogs.emplace_back(Catalog{std::string(catalog), {}});
    // A picture of the same name is overwritten where it stands, so it keeps its place in the
    // upload order.
    const auto same = std::find_if(into->pictures.begin(), into->pictures.end(),
                                   [&](const Picture& p) { return p.name == picture.name; });
    if (same != into->pictures.end())
        *same = picture;
    else
        into->pictures.push_back(picture);
}

}  // namespace qv::fake_controller
