// The message boxes on Windows: the system's own, with no owner window.
#include <windows.h>

#include "ZQ_cfuncs/DesktopDialog.h"

namespace zq {

bool desktopReachable() { return true; }

bool showDesktopDialog(const char* caption, const char* text, BoxIcon icon) {
    const UINT style =
        MB_OK | MB_SETFOREGROUND | (icon == BoxIcon::error ? MB_ICONERROR : MB_ICONINFORMATION);
    return MessageBoxA(nullptr, text, caption, style) != 0;
}

}  // namespace zq
