#include "qorv/plugin/MainVstEditor.h"

#include <cstdint>

#include "qorv/plugin/MainVst.h"

namespace {
// One rectangle for every editor, rewritten on each request.
ERect editorRect{0, 0, 0, 0};
}  // namespace

ZQ_Main_Vst_Editor::ZQ_Main_Vst_Editor(ZQ_Main_Vst* owner)
    : window(owner->application.width, owner->application.height), owner(owner) {}

bool ZQ_Main_Vst_Editor::getRect(ERect** rect) {
    editorRect = {0, 0, static_cast<int16_t>(owner->application.height),
                  static_cast<int16_t>(owner->application.width)};
    *rect = &editorRect;
    return true;
}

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
