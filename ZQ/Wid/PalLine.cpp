#include "ZQ/Wid/PalLine.h"

// Its settings are made through the meter that uses it, so the line has no options of its own.
const ZQ_Option ZQ_Wid_Pal_Line::options[] = {
    ZQ_creator_row<ZQ_Wid_Pal_Line>(),
    ZQ_parent_row(ZQ_Object::options),
};
