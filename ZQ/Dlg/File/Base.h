// The file dialog's portable part: the file types it offers, and its two questions, which file to
// read and where to write.
#pragma once

#include "ZQ/Dlg/Dlg.h"

class ZQ_API ZQ_Dlg_File_Base : public ZQ_Dlg {
public:
    // The file types on offer: a description, then its pattern, and so on, every text zero-terminated
    // and an empty one after the last ("Preset file (*.qorv)\0*.qorv\0" for presets). Held by
    // reference: the caller owns it.
    const char* filter = nullptr;

    ZQ_Dlg_File_Base(ZQ_Win* owner, const char* filter) : ZQ_Dlg(owner), filter(filter) {}
    ~ZQ_Dlg_File_Base() override;

    // Both return the chosen full path, which stays valid until the next call, or null when the user
    // cancels or the dialog fails. They return only once the dialog is closed.
    virtual const char* open() = 0;
    virtual const char* save() = 0;
};
