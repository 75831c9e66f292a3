// qorv.exe: the stand-alone program on Windows, its window hosting the effect on the chosen driver.
#include <windows.h>

#include "host/win32/HostWindow.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return qorv::host::runHostWindow(); }
