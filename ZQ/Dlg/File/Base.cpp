#include "ZQ/Dlg/File/Base.h"

// Out of line so that the class's vtable is emitted once, here.
ZQ_Dlg_File_Base::~ZQ_Dlg_File_Base() = default;
