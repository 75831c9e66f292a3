#include "ZQ/Effect/Oversam.h"

#include <algorithm>

#include "ZQ/Effect/FirstOrderFilter.h"
#include "ZQ/Effect/Fixed.h"

const ZQ_Option ZQ_Effect_Oversam::options[] = {
    ZQ_creator_row<ZQ_Effect_Oversam>(),
    ZQ_option_row<&ZQ_Effect_Oversam::m_i>("i", ZQ_Buffer::options),
    ZQ_option_row<&ZQ_Effect_Oversam::m_o>("o", ZQ_Buffer::options),
    ZQ_option_row<&ZQ_Effect_Oversam::m_k>("k"),
    ZQ_parent_row(ZQ_Effect::options),
};

void ZQ_Effect_Oversam::process() {
    const int32_t* in = samples(input);
    int32_t* out = samples(output);
    if (!in || !out) return;
    // The output's own length decides; one that follows its pipe has none and receives nothing.
    const int32_t setting = output->length;
    if (setting < 0) return;
    // An input too short for the output fills only the part it covers.
    const int64_t covered = static_cast<int64_t>(input->currentLength()) * kFactor;
    const int32_t n = static_cast<int32_t>(std::min<int64_t>({setting, output->capacity, covered}));

    int32_t a = p0, b = p1, c = p2, qa = q0, qb = q1;
    // (8 - f)(qa f + a) + f (b - (8 - f) qb), wrapping in 32 bits.
    const auto blend = [&](uint32_t f) {
        const uint32_t rest = kFactor - f;
        const uint32_t leaving = static_cast<uint32_t>(qa) * f + static_cast<uint32_t>(a);
        const uint32_t arriving = static_cast<uint32_t>(b) - rest * static_cast<uint32_t>(qb);
        return static_cast<int32_t>(rest * leaving + f * arriving);
    };
    // One input sample per group of eight outputs; the last group may be cut short by the output.
    for (int32_t j = 0; j < n; j += kFactor) {
        qa = qb;
        a = b;
        b = c;
        c = in[j / kFactor] / 8;
        qb = ((c - a) / 2) / 8;
        if (n - j >= kFactor) {
            // A whole group, in a loop of fixed length that the compiler lays out flat.
            for (uint32_t f = 0; f < kFactor; ++f) out[j + f] = blend(f);
        } else {
            for (uint32_t f = 0; f < static_cast<uint32_t>(n - j); ++f) out[j + f] = blend(f);
        }
    }
    p0 = a;
    p1 = b;
    p2 = c;
    q0 = qa;
    q1 = qb;
}

ZQ_value ZQ_Effect_Oversam::m_i(ZQ_Effect_Oversam* self, ZQ_value value) {
    return ZQ_buffer_option(self->input, value);
}

ZQ_value ZQ_Effect_Oversam::m_o(ZQ_Effect_Oversam* self, ZQ_value value) {
    return ZQ_buffer_option(self->output, value);
}

ZQ_value ZQ_Effect_Oversam::m_k(ZQ_Effect_Oversam* self, ZQ_value value) {
    int32_t k;
    if (value.given()) {
        if (value.truncatedInt(k))
            self->factor.store(k, std::memory_order_relaxed);
        else
            ZQ_refuse_value("the factor is a whole number");
    }
    return ZQ_value::ofInt(self->factor.load(std::memory_order_relaxed));
}
