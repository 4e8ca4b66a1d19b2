// The command line of qvhost, parsed into what to load, set, wire, cook and write.
#pragma once

#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace qv::qvhost {

class UsageError : public std::runtime_error {
  public:
    explicit UsageError(const std::string& message) : std::runtime_error(message) {}
};

struct NodeOption {
    std::string name;
    std::string library;  // a path, or "builtin:shapes"
};

struct ParOption {
    std::string node;
    std::string parameter;
    std::string value;
};

struct PulseOption {
    std::string node;
    std::string parameter;
};

enum class LinkType { Sop, Chop, Input };

struct LinkOption {
    LinkType type = LinkType::Input;
    std::string node;
    std::string parameter;  // empty for inputs
    std::string source;
};

struct FileOption {
    std::string node;
    std::string file;
};

struct Options {
    std::vector<NodeOption> nodes;
    std::vector<ParOption> pars;
    std::vector<PulseOption> pulses;
    std::vector<LinkOption> links;
    int frames = 1;
    double fps = 60.0;
    std::vector<FileOption> csv;
    std::vector<FileOption> geometry;
    bool info = false;
    bool failOnError = false;  // exit 3 when a node shows an error after the last frame
    bool help = false;
};

// Throws UsageError for an unknown or malformed option.
Options parseOptions(std::span<const std::string> args);
const char* usageText();

}  // namespace qv::qvhost
