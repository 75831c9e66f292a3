#include "ZQ/Core/Object.h"

#include "ZQ/Core/LiveObjects.h"

const ZQ_Option ZQ_Object::options[] = {
    ZQ_no_creator_row(),
    ZQ_option_row<&ZQ_Object::m_delete>("delete"),
    ZQ_end_row(),
};

ZQ_Object::~ZQ_Object() {
    if (classTable) ZQ_live_forget(this);
}

ZQ_value ZQ_Object::m_delete(ZQ_Object* self, ZQ_value) {
    delete self;
    return ZQ_EMPTY;
}
