/*
 * Makes the label creatable by commands; its settings come from ZQ_Wid_Text_Base.
 */
#include "ZQ/Wid/Text/Text.h"

const ZQ_Option ZQ_Wid_Text::options[] = {
    ZQ_creator_row<ZQ_Wid_Text>(),
    ZQ_parent_row(ZQ_Wid_Text_Base::options),
};
