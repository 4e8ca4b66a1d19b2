// The exported interface of HSDsp: 31 functions with C linkage. Each runs on the caller's
// thread and answers 1 for success, 0 for failure; HSDspDll_GetLastError then hands out the
// reason, once. Texts are zero-terminated Windows-1252 (a null text reads as empty); out and
// capacity are the caller's character buffer and its size in bytes, filled with at most
// capacity - 1 characters and a terminating 0. Timeouts are in ticks of 10 ms.
#pragma once

#include <cstdint>

#include "controller/client/dsp_point.h"
#include "controller/client/dsp_point_rgb.h"

extern "C" {

bool HSDspDll_Connect(const char* target, std::int32_t timeout);
bool HSDspDll_ExeCmd(const char* commandLine);
bool HSDspDll_RootMode();
bool HSDspDll_Goto(std::int32_t a, std::int32_t b);
bool HSDspDll_GetPictureNames(const char* catalog);
bool HSDspDll_GetCatalogNames();
bool HSDspDll_GetAnimationNames();
bool HSDspDll_GetNextPictureName(char* out, std::int32_t capacity);
bool HSDspDll_GetNextCatalogName(char* out, std::int32_t capacity);
bool HSDspDll_GetNextAnimationName(char* out, std::int32_t capacity);
bool HSDspDll_GetHelioscantDSPs();
bool HSDspDll_GetNextHelioscantDSP(char* out, std::int32_t capacity);
bool HSDspDll_GetEntryName(std::int32_t selector, std::int32_t index, char* out,
                           std::int32_t capacity);
bool HSDspDll_GetEntries(std::int32_t selector, std::uint8_t* flags, std::int32_t length);
bool HSDspDll_SetGlobalText(const char* text1, const char* text2, const char* text3,
                            const char* text4, bool flag);
bool HSDspDll_SetDmxOut(std::int32_t first, std::int32_t count, const std::uint8_t* values);
bool HSDspDll_GetSharedVars(std::int32_t first, std::int32_t count, float* values);
bool HSDspDll_SetSharedVars(std::int32_t first, std::int32_t count, const float* values);
bool HSDspDll_GetFaderButtons(std::int32_t first, std::int32_t count, std::uint8_t* values);
bool HSDspDll_SetFaderButtons(std::int32_t first, std::int32_t count, const std::uint8_t* values);
bool HSDspDll_GetFaderValues(std::int32_t first, std::int32_t count, std::int16_t* values);
bool HSDspDll_SetFaderValues(std::int32_t first, std::int32_t count, const std::int16_t* values);
bool HSDspDll_GetGlobalValues(std::int32_t first, std::int32_t count, double* values);
bool HSDspDll_SetGlobalValues(std::int32_t first, std::int32_t count, const double* values);
bool HSDspDll_GetGlobalValue(std::int32_t index, double* value);
bool HSDspDll_SetGlobalValue(std::int32_t index, double value);
bool HSDspDll_LoadBoot(const char* text, std::int32_t number);
bool HSDspDll_SetPicture(const char* catalog, const char* name, std::int32_t count,
                         const hsdsp::DspPoint* points);
bool HSDspDll_SetPictureRGB(const char* catalog, const char* name, std::int32_t count,
                            const hsdsp::DspPointRGB* points);
bool HSDspDll_SelectDialog(char* out, std::int32_t capacity);
bool HSDspDll_GetLastError(char* out, std::int32_t capacity);

}  // extern "C"
