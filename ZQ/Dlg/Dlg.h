// What every dialog has: the frame window it belongs to.
#pragma once

#include "ZQ_cfuncs/ZQ_cfuncs.h"

class ZQ_Win;

class ZQ_API ZQ_Dlg {
public:
    // The frame window whose parent (the host's window) owns the dialogs, so that they stay above the
    // editor; none shows them on their own. The owner of the dialog object sets it when the editor opens.
    ZQ_Win* owner = nullptr;

    explicit ZQ_Dlg(ZQ_Win* owner) : owner(owner) {}
    ZQ_Dlg(const ZQ_Dlg&) = delete;
    ZQ_Dlg& operator=(const ZQ_Dlg&) = delete;
    virtual ~ZQ_Dlg() = default;
};
