// The file dialog that programs construct: the platform's.
#pragma once

#if defined(_WIN32)
#include "ZQ/Dlg/File/Win32.h"
using ZQ_Dlg_File_Platform = ZQ_Dlg_File_Win32;
#else
#include "ZQ/Dlg/File/Desktop.h"
using ZQ_Dlg_File_Platform = ZQ_Dlg_File_Desktop;
#endif

class ZQ_API ZQ_Dlg_File : public ZQ_Dlg_File_Platform {
public:
    ZQ_Dlg_File(ZQ_Win* owner, const char* filter) : ZQ_Dlg_File_Platform(owner, filter) {}
};
