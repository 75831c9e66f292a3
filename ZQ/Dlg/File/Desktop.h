// The file dialog on a Linux desktop: the desktop's own file chooser, run as a child process (zenity,
// then kdialog, the first found on PATH), so the framework needs no toolkit. This header needs neither.
#pragma once

#include <string>

#include "ZQ/Dlg/File/Base.h"

class ZQ_API ZQ_Dlg_File_Desktop : public ZQ_Dlg_File_Base {
public:
    // Longest path, with its terminating zero, that a dialog may return.
    static constexpr int kPathSize = 4096;

    // The last chosen path, offered again as the initial file name; empty until a dialog succeeds.
    char path[kPathSize] = {};

    ZQ_Dlg_File_Desktop(ZQ_Win* owner, const char* filter) : ZQ_Dlg_File_Base(owner, filter) {}

    // The chooser lists only existing files, and the answer is checked again: it must name an existing
    // file. A bare name that does not exist is tried with ".bin" added.
    const char* open() override;
    // The chooser confirms replacing an existing file. A bare name gets ".bin"; when that makes it the
    // name of an existing file, the user is asked again. The folder must exist.
    const char* save() override;

private:
    // Takes `chosen` as the new `path` and returns it; null, leaving `path` as it was, when too long.
    const char* keep(const std::string& chosen);
};
