// How one tool words its command-line refusals and which forms of option it takes.
#pragma once

#include <string>

namespace qv::args {

// In each text {option} stands for the option's name, {argument} for the word as typed,
// {value} for the value given and {expected} for what the option takes.
struct ArgumentRules {
    std::string unknownOption = "unknown option {argument}";
    std::string missingValue = "{option} needs a value";
    std::string badValue = "{option} expects {expected}, not \"{value}\"";
    bool inlineValues = false;    // "--option=value" as well as "--option value"
    bool operandsFollow = false;  // the first word not starting with '-' ends the options
};

}  // namespace qv::args
