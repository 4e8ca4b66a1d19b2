// The few Windows functions the MS-ABI hosts call, declared here because these programs build
// without the Windows headers; the import libraries come from ../imports/*.def.
#pragma once

#include <stddef.h>
#include <stdint.h>

extern "C" {
// Binds the hosts to the Win32 calls, two C formatting functions and Winsock by declarations
// alone, with C linkage so that the names match the DLL exports. Handles are plain void pointers
// and a DWORD is unsigned long, which is 32 bits wide only under the Windows ABI. The structures
// are filled or read by the system, so their field order and sizes must stay as they are.
__declspec(dllimport) void* __stdcall GetStdHandle(unsigned long handle);
__declspec(dllimport) int __stdcall WriteFile(void* file, const void* data, unsigned long size,
                                              unsigned long* written, void* overlapped);
__declspec(dllimport) void __stdcall ExitProcess(unsigned int code);
__declspec(dllimport) const char* __stdcall GetCommandLineA();
__declspec(dllimport) unsigned long __stdcall GetLastError();
__declspec(dllimport) void* __stdcall LoadLibraryA(const char* name);
__declspec(dllimport) void* __stdcall GetProcAddress(void* module, const char* name);
__declspec(dllimport) int __stdcall FreeLibrary(void* module);
__declspec(dllimport) void* __stdcall GetProcessHeap();
__declspec(dllimport) void* __stdcall HeapAlloc(void* heap, unsigned long flags, size_t size);
__declspec(dllimport) int __stdcall HeapFree(void* heap, unsigned long flags, void* memory);
__declspec(dllimport) void __stdcall Sleep(unsigned long milliseconds);
// The handler gets EXCEPTION_POINTERS: the exception record and the CONTEXT.
__declspec(dllimport) void* __stdcall AddVectoredExceptionHandler(unsigned long first,
                                                                  long(__stdcall* handler)(void**));

// Output that fills count characters or more is left without a terminating zero, so a caller has
// to terminate the buffer itself.
int _vsnprintf(char* buffer, size_t count, const char* format, __builtin_va_list args);
int _snprintf(char* buffer, size_t count, const char* format, ...);

// Winsock, for the loopback receiver.
struct WsaData {
    uint16_t version;
    uint16_t highVersion;
    unsigned short maxSockets;
    unsigned short maxUdpDg;
    // The pointer comes before the two texts, as in the 64-bit WSADATA; the 32-bit layout puts the
    // texts first.
    char* vendorInfo;
    char description[257];
    char systemStatus[129];
};
struct SockAddrIn {
    int16_t family;
    // Port and address are in network byte order, high byte first: 8300 is 0x206C, stored as the
    // bytes 20 6C.
    uint16_t port;
    uint32_t address;
    char zero[8];
};
__declspec(dllimport) int __stdcall WSAStartup(uint16_t version, WsaData* data);
__declspec(dllimport) int __stdcall WSACleanup();
// Failure is INVALID_SOCKET, all bits set, so neither a test for zero nor one for a negative value
// finds it.
__declspec(dllimport) uintptr_t __stdcall socket(int family, int type, int protocol);
__declspec(dllimport) int __stdcall bind(uintptr_t s, const SockAddrIn* address, int length);
__declspec(dllimport) int __stdcall setsockopt(uintptr_t s, int level, int name, const void* value,
                                               int length);
__declspec(dllimport) int __stdcall recvfrom(uintptr_t s, char* buffer, int length, int flags,
                                             SockAddrIn* from, int* fromLength);
__declspec(dllimport) int __stdcall closesocket(uintptr_t s);
}
