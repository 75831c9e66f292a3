// The plug-in's editor on Windows: the host's window is sized to the editor and the frame window goes
// into it as a child. Everything runs on the host's window thread, which also paints, so the widgets
// can be attached after the child window exists.
#include <windows.h>

#include <cstdint>

#include "qorv/plugin/MainVst.h"
#include "qorv/plugin/MainVstEditor.h"

bool ZQ_Main_Vst_Editor::open(void* parent) {
    HWND host = static_cast<HWND>(parent);
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    if (host != nullptr && GetWindowPlacement(host, &placement)) {
        SetWindowPos(host, HWND_TOP, placement.rcNormalPosition.left, placement.rcNormalPosition.top,
                     window.width, window.height, 0);
    }
    if (!window.hwnd(reinterpret_cast<decltype(window.parent)>(parent))) return false;
    owner->application.open(&window);
    window.repaint({0, 0, window.width, window.height});
    return true;
}

void ZQ_Main_Vst_Editor::close() {
    owner->application.close();
    window.hwnd(decltype(window.parent){});
}
