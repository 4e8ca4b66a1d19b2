/* HSDsp: finds networked laser show controllers and drives them. The library's whole interface:
 * 31 functions with C linkage, usable from C (C99 or later) and C++.
 *
 * Every function runs on the caller's thread and returns true (1) for success. After a failure
 * HSDspDll_GetLastError hands out the reason once. Texts are zero-terminated Windows-1252 (a
 * null text reads as empty); out and capacity are the caller's character buffer and its size
 * in bytes, filled with at most capacity - 1 characters and a terminating 0. Time-outs are in
 * ticks of 10 ms.
 *
 * The first call starts the library's discovery of controllers, which broadcasts on UDP 8201.
 * A program usually calls: HSDspDll_GetHelioscantDSPs and HSDspDll_GetNextHelioscantDSP (the
 * controllers seen), HSDspDll_Connect (one of them), then the commands, checking each result
 * and reading HSDspDll_GetLastError after a failure. */
#ifndef HSDSP_H
#define HSDSP_H

#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* A picture point, 8 bytes: the status word, then x, y and z in the controller's units, where
 * -32768 to 32767 spans the whole projection. Status word: bits 0-5 colour index 0..63 into the
 * controller's palette (its picture files use 0 white, 4 red, 8 green, 12 blue, 16..63 white;
 * the RGB upload computes 16 + hue * 48 / 240: 16 red, 32 green, 48 blue, 0 for grey), bit 6
 * blanked, bits 9-11 hold count - 1 (1 to 8), bits 13-15 pen 0..7; bits 7, 8, 12 unused. */
typedef struct HSDspPoint {
    uint16_t status;
    int16_t x;
    int16_t y;
    int16_t z;
} HSDspPoint;

/* A picture point with its colour, 12 bytes; the palette colour of the status word is computed
 * from red, green and blue. */
typedef struct HSDspPointRGB {
    HSDspPoint point;
    uint8_t red;
    uint8_t green;
    uint8_t blue;
    uint8_t unused;
} HSDspPointRGB;

/* Connection: target is "a.b.c.d", "Name (a.b.c.d)", a name as discovery heard it (any case)
 * or "" for the first controller seen; timeout is the command time-out of what follows. */
bool HSDspDll_Connect(const char* target, int32_t timeout);
bool HSDspDll_SelectDialog(char* out, int32_t capacity); /* the picker (Windows only) */

/* The controllers seen, "Name (a.b.c.d)" each, in the order they were first heard. */
bool HSDspDll_GetHelioscantDSPs(void);
bool HSDspDll_GetNextHelioscantDSP(char* out, int32_t capacity);

/* Commands. */
bool HSDspDll_ExeCmd(const char* commandLine);
bool HSDspDll_RootMode(void);
bool HSDspDll_Goto(int32_t a, int32_t b);
bool HSDspDll_LoadBoot(const char* text, int32_t number);
bool HSDspDll_SetGlobalText(const char* text1, const char* text2, const char* text3,
                            const char* text4, bool flag);
bool HSDspDll_GetEntries(int32_t selector, uint8_t* flags, int32_t length);
bool HSDspDll_GetEntryName(int32_t selector, int32_t index, char* out, int32_t capacity);

/* Values: DMX channels 0..255, shared variables and faders 0..63, global values 0..1000000. */
bool HSDspDll_SetDmxOut(int32_t first, int32_t count, const uint8_t* values);
bool HSDspDll_GetSharedVars(int32_t first, int32_t count, float* values);
bool HSDspDll_SetSharedVars(int32_t first, int32_t count, const float* values);
bool HSDspDll_GetFaderButtons(int32_t first, int32_t count, uint8_t* values);
bool HSDspDll_SetFaderButtons(int32_t first, int32_t count, const uint8_t* values);
bool HSDspDll_GetFaderValues(int32_t first, int32_t count, int16_t* values);
bool HSDspDll_SetFaderValues(int32_t first, int32_t count, const int16_t* values);
bool HSDspDll_GetGlobalValues(int32_t first, int32_t count, double* values);
bool HSDspDll_SetGlobalValues(int32_t first, int32_t count, const double* values);
bool HSDspDll_GetGlobalValue(int32_t index, double* value);
bool HSDspDll_SetGlobalValue(int32_t index, double value);

/* Pictures of 1..30000 points; the name is cut to 14 characters. */
bool HSDspDll_SetPicture(const char* catalog, const char* name, int32_t count,
                         const HSDspPoint* points);
bool HSDspDll_SetPictureRGB(const char* catalog, const char* name, int32_t count,
                            const HSDspPointRGB* points);

/* Name lists, in natural order; each GetNext returns false at the list's end. */
bool HSDspDll_GetCatalogNames(void);
bool HSDspDll_GetNextCatalogName(char* out, int32_t capacity);
bool HSDspDll_GetPictureNames(const char* catalog);
bool HSDspDll_GetNextPictureName(char* out, int32_t capacity);
bool HSDspDll_GetAnimationNames(void);
bool HSDspDll_GetNextAnimationName(char* out, int32_t capacity);

/* The last failure's text, handed out once. */
bool HSDspDll_GetLastError(char* out, int32_t capacity);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* HSDSP_H */
