// Uses the C++ runtime so that, linked without -static, the DLL imports mingw's runtime DLLs.
#include <string>

extern "C" __declspec(dllexport) int qvProbeAnswer() {
    const std::string answer(42, '*');
    return static_cast<int>(answer.size());
}
