// The plug-in's editor: the application's frame window, placed as a child into the window the host
// gives it, with the application's widgets attached while it is open.
#pragma once

#include "vst2/AEffEditor.h"

#if defined(_WIN32)
#include "ZQ/Win/Win32.h"
using ZQ_Main_Vst_Window = ZQ_Win_Win32;
#else
#include "ZQ/Win/X11.h"
using ZQ_Main_Vst_Window = ZQ_Win_X11;
#endif

class ZQ_Main_Vst;

class ZQ_Main_Vst_Editor : public AEffEditor {
public:
    ZQ_Main_Vst_Window window;  // of the application's editor size
    ZQ_Main_Vst* owner;

    explicit ZQ_Main_Vst_Editor(ZQ_Main_Vst* owner);

    bool getRect(ERect** rect) override;
    // `parent` carries the host's X11 Window id, or its HWND on Windows.
    bool open(void* parent) override;
    void close() override;
    void idle() override {}

    bool isOpen() const { return window.parent != 0; }
};
