/*
 * Links the generators' option lookup to the options common to effects.
 */
#include "ZQ/Gener/Gener.h"

const ZQ_Option ZQ_Gener::options[] = {
    ZQ_no_creator_row(),
    ZQ_parent_row(ZQ_Effect::options),
};
