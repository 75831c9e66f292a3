// The editor's size, the same on every platform; opening and closing it are the platform's
// (MainVstEditor_X11.cpp, MainVstEditor_Win32.cpp).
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
