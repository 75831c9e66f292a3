// The plug-in's editor as the effect's dispatcher drives it: the rectangle it asks for, opening in the
// host's window, closing, and the host's idle.
#pragma once

#include "vst2/Abi.h"

class AEffEditor {
public:
    AEffEditor() = default;
    AEffEditor(const AEffEditor&) = delete;
    AEffEditor& operator=(const AEffEditor&) = delete;
    virtual ~AEffEditor() = default;

    // Hands back the editor's rectangle through `rect`; true when there is one.
    virtual bool getRect(ERect** rect) {
        *rect = nullptr;
        return false;
    }
    // `parent` is the host's window; on X11 its Window id. True when the editor is in it.
    virtual bool open(void*) { return false; }
    virtual void close() {}
    virtual void idle() {}
};
