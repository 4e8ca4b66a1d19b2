// Records that the host and a CHOP operator exchange; shared by both CHOP API versions.
#pragma once

#include "CPlusPlus_Common.h"

namespace TD {

class CHOP_PluginInfo {
  public:
    int32_t apiVersion = 0;
    int32_t reserved[100] = {};
    OP_CustomOPInfo customOPInfo;
    int32_t reserved2[20] = {};
};

class CHOP_GeneralInfo {
  public:
    bool cookEveryFrame = false;
    bool cookEveryFrameIfAsked = false;
    bool timeslice = false;
    int32_t inputMatchIndex = 0;
    int32_t reserved[20] = {};
};

class CHOP_OutputInfo {
  public:
    const OP_Inputs* opInputs = nullptr;
    uint32_t numChannels = 0;
    uint32_t numSamples = 0;
    float sampleRate = 0.0f;
    size_t startIndex = 0;
    int32_t reserved[20] = {};
};

class CHOP_Output {
  public:
    CHOP_Output(int32_t nc, int32_t l, int32_t s, size_t st, float** cs, const char** ns)
        : numChannels(nc), numSamples(l), sampleRate(s), startIndex(st), names(ns), channels(cs) {}

    const int32_t numChannels;
    const int32_t numSamples;
    const int32_t sampleRate;
    const size_t startIndex;
    // numChannels names and buffers of numSamples floats each.
    const char** const names;
    float** const channels;
    int32_t reserved[20] = {};
};

}  // namespace TD
