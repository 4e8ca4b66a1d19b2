// The commands of the controller protocol, each written once: its name, its code, how its
// request carries the time-out, which results its reply brings, and its parameters. The
// connection's request methods, the client's and the code constants are all made from this
// table, so a command cannot be declared in one of them and differ in another.
#pragma once

#include <array>
#include <cstdint>

namespace hsdsp {

// How a request carries the command time-out, and how long its reply is awaited beyond the
// idle wait.
enum class DspTimeout {
    sent,      // right after the code; the reply is awaited for it as well
    none,      // not at all; the idle wait only
    bootWait,  // not at all; the boot load's long wait
};

// Which results of a reply are read: none, whatever the reply's error, or only without one.
enum class DspResults { none, always, withoutError };

struct DspCommand {
    std::int32_t code;
    const char* name;
    DspTimeout timeout;
    DspResults results;
};

// X(name, code, how the time-out is carried, results, (parameters), (arguments)). The parameters
// are the client's; the connection's take the command time-out first when it is sent.
#define HSDSP_DSP_COMMANDS(X)                                                                      \
    X(ExeCmd, 1, sent, none, (const AString& commandLine), (commandLine))                          \
    X(SetGlobalValues, 8, sent, none,                                                              \
      (std::int32_t first, std::int32_t count, const DspFloat* values), (first, count, values))    \
    X(SetGlobalText, 10, sent, none, (const AString(&texts)[4], bool flag), (texts, flag))         \
    X(GetGlobalValue, 11, sent, always, (std::int32_t index, double& value), (index, value))       \
    X(GetNames, 19, sent, always,                                                                  \
      (std::int32_t kind, const AString& catalog, HArray<AString>& names), (kind, catalog, names)) \
    X(SetPicture, 22, sent, none, (const AString& catalog, const Pic& picture),                    \
      (catalog, picture))                                                                          \
    X(SetFaderValues, 25, none, none,                                                              \
      (std::int32_t first, std::int32_t count, const std::int16_t* values),                        \
      (first, count, values))                                                                      \
    X(GetFaderValues, 26, none, withoutError,                                                      \
      (std::int32_t first, std::int32_t count, std::int16_t * values), (first, count, values))     \
    X(SetSharedVars, 27, sent, none,                                                               \
      (std::int32_t first, std::int32_t count, const float* values), (first, count, values))       \
    X(GetSharedVars, 28, sent, withoutError,                                                       \
      (std::int32_t first, std::int32_t count, float* values), (first, count, values))             \
    X(Goto, 29, sent, none, (std::int32_t a, std::int32_t b), (a, b))                              \
    X(SetFaderButtons, 30, none, none,                                                             \
      (std::int32_t first, std::int32_t count, const std::uint8_t* states),                        \
      (first, count, states))                                                                      \
    X(GetFaderButtons, 31, none, withoutError,                                                     \
      (std::int32_t first, std::int32_t count, std::uint8_t * states), (first, count, states))     \
    X(GetGlobalValues, 32, sent, withoutError,                                                     \
      (std::int32_t first, std::int32_t count, double* values), (first, count, values))            \
    X(SetDmxOut, 33, sent, none,                                                                   \
      (std::int32_t first, std::int32_t count, const std::uint8_t* values),                        \
      (first, count, values))                                                                      \
    X(GetEntries, 103, none, always,                                                               \
      (std::int32_t selector, std::uint8_t * flags, std::int32_t length),                          \
      (selector, flags, length))                                                                   \
    X(GetEntryName, 104, none, always,                                                             \
      (std::int32_t selector, std::int32_t index, AString & name), (selector, index, name))        \
    X(LoadBoot, 110, bootWait, none, (const AString& text, std::int32_t number), (text, number))

// A command's parameters (or arguments) as the connection takes them: the command time-out
// first when the request carries it.
#define HSDSP_DSP_TIMEOUT_PARAMETERS_sent(...) (std::int32_t timeout, __VA_ARGS__)
#define HSDSP_DSP_TIMEOUT_PARAMETERS_none(...) (__VA_ARGS__)
#define HSDSP_DSP_TIMEOUT_PARAMETERS_bootWait(...) (__VA_ARGS__)
#define HSDSP_DSP_CONNECTION_PARAMETERS(carries, parameters) \
    HSDSP_DSP_TIMEOUT_PARAMETERS_##carries parameters
#define HSDSP_DSP_TIMEOUT_ARGUMENTS_sent(...) (timeout, __VA_ARGS__)
#define HSDSP_DSP_TIMEOUT_ARGUMENTS_none(...) (__VA_ARGS__)
#define HSDSP_DSP_TIMEOUT_ARGUMENTS_bootWait(...) (__VA_ARGS__)
#define HSDSP_DSP_CONNECTION_ARGUMENTS(carries, arguments) \
    HSDSP_DSP_TIMEOUT_ARGUMENTS_##carries arguments

namespace dsp_command {

#define HSDSP_DSP_COMMAND_ROW(name, code, carries, results, parameters, arguments) \
    inline constexpr DspCommand k##name{code, #name, DspTimeout::carries, DspResults::results};
HSDSP_DSP_COMMANDS(HSDSP_DSP_COMMAND_ROW)
#undef HSDSP_DSP_COMMAND_ROW

#define HSDSP_DSP_COMMAND_ENTRY(name, code, carries, results, parameters, arguments) k##name,
inline constexpr std::array kAll = {HSDSP_DSP_COMMANDS(HSDSP_DSP_COMMAND_ENTRY)};
#undef HSDSP_DSP_COMMAND_ENTRY

}  // namespace dsp_command

}  // namespace hsdsp
