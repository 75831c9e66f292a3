// What a process holds of GDI objects and kernel handles, for the leak checks. Windows answers both
// directly; Wine answers 0 to both, so there the GDI table and the process's handle table are probed.
#pragma once

#include <windows.h>

#include <cstdint>

namespace wintest {

// Wine finds a GDI object by the low word of its handle alone when the high word is 0; Windows
// refuses such handles, and its own count is used there.
inline long gdiObjects() {
    const DWORD counted = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    if (counted != 0) return static_cast<long>(counted);
    long live = 0;
    for (uintptr_t index = 1; index < 0x10000; ++index)
        if (GetObjectType(reinterpret_cast<HGDIOBJ>(index)) != 0) ++live;
    return live;
}

// Windows counts a process's handles directly. Wine answers 0, so there the process's own handle
// table is probed: handle values are multiples of 4, and GetHandleInformation succeeds on the live
// ones. (The system-wide handle list would do as well, but Wine 8's server can crash building it
// while other processes start and end.)
inline long kernelHandles() {
    DWORD counted = 0;
    if (GetProcessHandleCount(GetCurrentProcess(), &counted) && counted != 0)
        return static_cast<long>(counted);
    constexpr uintptr_t kHighestProbed = 0x40000;  // 65536 handles, far beyond what a test holds
    long live = 0;
    for (uintptr_t value = 4; value <= kHighestProbed; value += 4) {
        DWORD flags = 0;
        if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) ++live;
    }
    return live;
}

}  // namespace wintest
