/* A program of one's own that drives a show controller through HSDsp, in the order a program
 * makes the calls: the controllers seen, a connection, commands, a picture, a name list, and
 * the library's error text wherever a call fails.
 *
 * Build against an installed HSDsp (PREFIX is the folder given to cmake --install):
 *   cc -std=c99 -I PREFIX/include hsdsp_example.c -L PREFIX/lib -lHSDsp -Wl,-rpath,PREFIX/lib
 * Run: hsdsp_example [TARGET]   (TARGET as HSDspDll_Connect takes it; default: the first seen)
 * The library broadcasts to find controllers: run it where that is allowed. */
#include <HSDsp.h>
#include <stdio.h>

/* The reason of the last failure, which the library hands out once. */
static const char* reason(char* text, int32_t capacity) {
    return HSDspDll_GetLastError(text, capacity) ? text : "(no reason given)";
}

/* Prints what failed and why, and gives the exit code. */
static int failed(const char* what) {
    char text[512];
    fprintf(stderr, "%s failed: %s\n", what, reason(text, (int32_t)sizeof text));
    return 1;
}

int main(int argc, char** argv) {
    const char* target = argc > 1 ? argv[1] : "";
    char text[256];
    double value = 0;

    /* 1. The controllers discovery found (the first call waits briefly for their answers). */
    if (HSDspDll_GetHelioscantDSPs()) {
        while (HSDspDll_GetNextHelioscantDSP(text, (int32_t)sizeof text))
            printf("seen: %s\n", text);
    }

    /* 2. Connect; the command time-out is in ticks of 10 ms. */
    if (!HSDspDll_Connect(target, 100))
        return failed("connect");
    printf("connected to %s\n", target[0] ? target : "the first controller seen");

    /* 3. Commands: a command line, a global value written and read back. */
    if (!HSDspDll_ExeCmd("PLAY 1"))
        return failed("exec");
    if (!HSDspDll_SetGlobalValue(5, 1.5) || !HSDspDll_GetGlobalValue(5, &value))
        return failed("global value 5");
    printf("global value 5: %g\n", value);

    /* 4. A picture: a closed red triangle (palette colour 16), then the catalog's names. */
    {
        const HSDspPoint triangle[4] = {{16, -16000, -16000, 0},
                                        {16, 16000, -16000, 0},
                                        {16, 0, 16000, 0},
                                        {16, -16000, -16000, 0}};
        if (!HSDspDll_SetPicture("Show", "Triangle", 4, triangle))
            return failed("upload");
    }
    if (!HSDspDll_GetPictureNames("Show"))
        return failed("picture names");
    while (HSDspDll_GetNextPictureName(text, (int32_t)sizeof text))
        printf("picture: %s\n", text);

    /* 5. A refused call: false, and the reason once. */
    if (!HSDspDll_GetGlobalValue(2000000, &value))
        printf("global value 2000000 refused: %s\n", reason(text, (int32_t)sizeof text));
    return 0;
}
