// A plug-in library loaded as the host loads it: LoadLibrary, then its three exports by name.
#pragma once

namespace qv::msabi {

class PluginModule {
  public:
    // A failure when the library or one of the exports is missing.
    bool load(const char* path, const char* const (&exports)[3]);
    void* entry(int index) const { return entries_[index]; }
    void unload();

  private:
    void* module_ = nullptr;
    void* entries_[3] = {};
};

}  // namespace qv::msabi
