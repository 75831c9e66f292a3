#include "ZQ/Effect/Copy.h"

#include <cstring>

#include "ZQ/Effect/FirstOrderFilter.h"

const ZQ_Option ZQ_Effect_Copy::options[] = {
    ZQ_creator_row<ZQ_Effect_Copy>(),
    ZQ_option_row<&ZQ_Effect_Copy::m_i>("i", ZQ_Buffer::options),
    ZQ_option_row<&ZQ_Effect_Copy::m_o>("o", ZQ_Buffer::options),
    ZQ_option_row<&ZQ_Effect_Copy::m_is>("is"),
    ZQ_option_row<&ZQ_Effect_Copy::m_os>("os"),
    ZQ_parent_row(ZQ_Effect::options),
};

void ZQ_Effect_Copy::process() {
    const int32_t* in = samples(input);
    int32_t* out = samples(output);
    if (!in || !out) return;
    const int32_t currentMode = mode.load(std::memory_order_relaxed);
    if (in == out && currentMode == ZQ_MODE_SET) return;  // onto itself

    const int32_t is = inStride, os = outStride;
    // Strides of 1 are the rule; they skip the divisions, which cost more than a short block's copy.
    const int32_t inLength = input->currentLength();
    int32_t n = is == 1 ? inLength : inLength / is;
    // Never write past the output: it holds samples 0, os, 2 os, ... below its length.
    const int32_t outLength = output->currentLength();
    const int32_t fits = outLength == 0 ? 0 : os == 1 ? outLength : (outLength - 1) / os + 1;
    if (n > fits) n = fits;

    if (is == 1 && os == 1 && currentMode == ZQ_MODE_SET) {
        // The common case is a plain block copy: the C library's copy is several times faster than
        // the general loop, and memmove stays right when the two overlap.
        std::memmove(out, in, sizeof(int32_t) * static_cast<std::size_t>(n));
        return;
    }
    ZQ_with_mode(currentMode, [&](auto m) {
        if (is == 1 && os == 1) {
            for (int32_t j = 0; j < n; ++j) out[j] = ZQ_combine<decltype(m)::value>(out[j], in[j]);
        } else {
            for (int32_t j = 0; j < n; ++j)
                out[j * os] = ZQ_combine<decltype(m)::value>(out[j * os], in[j * is]);
        }
    });
}

ZQ_value ZQ_Effect_Copy::m_i(ZQ_Effect_Copy* self, ZQ_value value) {
    return ZQ_buffer_option(self->input, value);
}

ZQ_value ZQ_Effect_Copy::m_o(ZQ_Effect_Copy* self, ZQ_value value) {
    return ZQ_buffer_option(self->output, value);
}

// Strides below 1 would divide by zero or walk backwards; they are ignored.
ZQ_value ZQ_Effect_Copy::m_is(ZQ_Effect_Copy* self, ZQ_value value) {
    if (value.kind == ZQ_KIND_INT && value.asInt() >= 1) self->inStride = value.asInt();
    return ZQ_value::ofInt(self->inStride);
}

ZQ_value ZQ_Effect_Copy::m_os(ZQ_Effect_Copy* self, ZQ_value value) {
    if (value.kind == ZQ_KIND_INT && value.asInt() >= 1) self->outStride = value.asInt();
    return ZQ_value::ofInt(self->outStride);
}
