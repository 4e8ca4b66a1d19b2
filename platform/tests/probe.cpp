// A tiny loadable library for the library-loading tests.
#ifdef _WIN32
#define QV_PROBE_EXPORT extern "C" __declspec(dllexport)
#else
#define QV_PROBE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

QV_PROBE_EXPORT int qvProbeAnswer() {
    return 42;
}
