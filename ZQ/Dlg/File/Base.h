// Asking the user for a file to open or a name to save under.
#pragma once

#include "ZQ/Dlg/Dlg.h"

class ZQ_API ZQ_Dlg_File_Base : public ZQ_Dlg {
public:
    // Pairs of a description and a pattern, each ended by a zero byte, the list ended by an extra zero
    // byte: "Preset file (*.qorv)\0*.qorv\0". Not copied; the caller keeps it alive.
    const char* filter = nullptr;

    ZQ_Dlg_File_Base(ZQ_Win* owner, const char* filter) : ZQ_Dlg(owner), filter(filter) {}
    ~ZQ_Dlg_File_Base() override;

    // Both return the chosen full path, which stays valid until the next call, or null when the user
    // cancels or the dialog fails. They return only once the dialog is closed.
    virtual const char* open() = 0;
    virtual const char* save() = 0;
};
