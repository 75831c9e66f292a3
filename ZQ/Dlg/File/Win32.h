// The file dialog on Windows: the common open and save dialogs, modal to the host's window that holds
// the editor. This header needs no windows.h.
#pragma once

#include "ZQ/Dlg/File/Base.h"

class ZQ_API ZQ_Dlg_File_Win32 : public ZQ_Dlg_File_Base {
public:
    // Longest path, with its terminating zero, that a dialog may return.
    static constexpr int kPathSize = 4096;

    // The last chosen path, offered again as the initial file name; empty until a dialog succeeds.
    char path[kPathSize] = {};

    ZQ_Dlg_File_Win32(ZQ_Win* owner, const char* filter) : ZQ_Dlg_File_Base(owner, filter) {}

    // Only an existing file in an existing folder is accepted.
    const char* open() override;
    // The dialog asks before an existing file is replaced; a bare name gets ".bin".
    const char* save() override;

private:
    const char* run(bool saving);
};
