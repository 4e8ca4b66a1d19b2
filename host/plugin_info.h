// What a plug-in library says about its operator type.
#pragma once

#include <cstdint>
#include <string>

namespace qv::host {

enum class OperatorFamily { Chop, Sop };

// Whatever is not Chop is named "SOP", so a further family needs its own case here.
inline const char* familyName(OperatorFamily family) {
    return family == OperatorFamily::Chop ? "CHOP" : "SOP";
}

struct PluginInfo {
    OperatorFamily family = OperatorFamily::Chop;
    int32_t apiVersion = 0;
    std::string opType;
    std::string opLabel;
    std::string opIcon;
    std::string authorName;
    std::string authorEmail;
    int32_t minInputs = 0;
    int32_t maxInputs = 0;
    int32_t majorVersion = 0;
    int32_t minorVersion = 0;
    // Stays false when the SDK generation's record has no such field; see readPluginInfo.
    bool cookOnStart = false;
};

}  // namespace qv::host
