// The file dialog that programs construct: the platform's.
#pragma once

#include "ZQ/Dlg/File/Desktop.h"

class ZQ_API ZQ_Dlg_File : public ZQ_Dlg_File_Desktop {
public:
    ZQ_Dlg_File(ZQ_Win* owner, const char* filter) : ZQ_Dlg_File_Desktop(owner, filter) {}
};
