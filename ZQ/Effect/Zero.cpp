/*
 * Fills the output buffer with silence over its current length, or does nothing when there is no
 * plane to write.
 */
#include "ZQ/Effect/Zero.h"

#include <cstring>

#include "ZQ/Effect/FirstOrderFilter.h"

const ZQ_Option ZQ_Effect_Zero::options[] = {
    ZQ_creator_row<ZQ_Effect_Zero>(),
    ZQ_option_row<&ZQ_Effect_Zero::m_o>("o", ZQ_Buffer::options),
    ZQ_parent_row(ZQ_Effect::options),
};

void ZQ_Effect_Zero::process() {
    int32_t* out = samples(output);
    if (!out) return;
    // Zero bytes make zero int32_t samples, so a byte fill is enough.
    std::memset(out, 0, sizeof(int32_t) * output->currentLength());
}

ZQ_value ZQ_Effect_Zero::m_o(ZQ_Effect_Zero* self, ZQ_value value) {
    return ZQ_buffer_option(self->output, value);
}
