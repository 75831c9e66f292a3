// The plug-in's editor: the application's frame window, placed as a child into the window the host
// gives it, with the application's widgets attached while it is open.
#pragma once

#include "ZQ/Win/X11.h"
#include "vst2/AEffEditor.h"

class ZQ_Main_Vst;

class ZQ_Main_Vst_Editor : public AEffEditor {
public:
    ZQ_Win_X11 window;  // of the application's editor size
    ZQ_Main_Vst* owner;

    explicit ZQ_Main_Vst_Editor(ZQ_Main_Vst* owner);

    bool getRect(ERect** rect) override;
    // `parent` carries the host's X11 Window id.
    bool open(void* parent) override;
    void close() override;
    void idle() override {}

    bool isOpen() const { return window.parent != 0; }
};
