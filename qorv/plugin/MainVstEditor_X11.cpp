// The plug-in's editor on X11: the frame window goes into the host's window as a child.
#include <cstdint>

#include "qorv/plugin/MainVst.h"
#include "qorv/plugin/MainVstEditor.h"

bool ZQ_Main_Vst_Editor::open(void* parent) {
    // The host owns its window's geometry on X11 and sizes it from the rectangle above; the frame
    // window goes in at (0, 0). The widgets are attached before the window's thread starts, so it never
    // paints while the cells change.
    owner->application.open(&window);
    const auto id = static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(parent));
    if (window.hwnd(id) == 0) {
        owner->application.close();
        return false;
    }
    window.repaint({0, 0, window.width, window.height});
    return true;
}

void ZQ_Main_Vst_Editor::close() {
    // The window's thread is joined first, so the widgets are detached from a window nobody paints.
    window.hwnd(0);
    owner->application.close();
}
