/*
 * Fills the output with noise, one step of the shared random sequence per sample.
 */
#include "ZQ/Gener/White.h"

#include "ZQ/Effect/FirstOrderFilter.h"
#include "ZQ/Gener/Random.h"

const ZQ_Option ZQ_Gener_White::options[] = {
    ZQ_creator_row<ZQ_Gener_White>(),
    ZQ_option_row<&ZQ_Gener_White::m_o>("o", ZQ_Buffer::options),
    ZQ_parent_row(ZQ_Gener::options),
};

void ZQ_Gener_White::process() {
    int32_t* out = samples(output);
    if (!out) return;
    ZQ_SharedRandom random;
    // The low 15 bits are centred, then scaled: 0 gives -1073741824 and 32767 gives 1073676288, so
    // nothing overflows.
    for (int32_t i = output->currentLength() - 1; i >= 0; --i)
        out[i] = ((random.next() & 32767) - 16384) * 65536;
}

ZQ_value ZQ_Gener_White::m_o(ZQ_Gener_White* self, ZQ_value value) {
    return ZQ_buffer_option(self->output, value);
}
