#include "ZQ/Effect/Freqmul.h"

#include <algorithm>

#include "ZQ/Effect/FirstOrderFilter.h"
#include "ZQ/Effect/Fixed.h"

namespace {

constexpr char kFactorRule[] = "the factor is a whole number from 1 to 64";

// A factor of 0 or below would repeat each period about 2^32 times, and a large one stalls the audio
// thread; such values are refused and the factor stays.
ZQ_value factorOption(std::atomic<int32_t>& factor, const ZQ_value& value) {
    int32_t k;
    if (value.given() && ZQ_whole_number_in(value, 1, ZQ_Effect_Freqmul::kMaxFactor, kFactorRule, k))
        factor.store(k, std::memory_order_relaxed);
    return ZQ_value::ofInt(factor.load(std::memory_order_relaxed));
}

// Where the reading starts in a block of n input samples: latency seconds plus the block, at the
// ring's rate, behind the last reading position.
uint32_t readingLag(int32_t clock, float latency, int32_t n, int32_t k) {
    // The factor's bound keeps n * k within 32 bits (n <= 2^24) and the sum a float that converts.
    return static_cast<uint32_t>(static_cast<int32_t>(clock * latency + n * k));
}

}  // namespace

const ZQ_Option ZQ_Effect_Freqmul::options[] = {
    ZQ_creator_row<ZQ_Effect_Freqmul>(),
    ZQ_option_row<&ZQ_Effect_Freqmul::m_i>("i", ZQ_Buffer::options),
    ZQ_option_row<&ZQ_Effect_Freqmul::m_o>("o", ZQ_Buffer::options),
    ZQ_option_row<&ZQ_Effect_Freqmul::m_k>("k"),
    ZQ_parent_row(ZQ_Effect::options),
};

void ZQ_Effect_Freqmul::process() {
    ZQ_Buffer* in = input;
    ZQ_Buffer* out = output;
    if (!in || !out || !in->primary || !out->primary) return;
    const int32_t n = in->currentLength();
    // An output shorter than the block gets what fits; the reading still moves a whole block on.
    const int32_t written = std::min(n, out->currentLength());
    const int32_t k = factor.load(std::memory_order_relaxed);
    const uint32_t repetitions = static_cast<uint32_t>(k) - 1u;
    const int32_t* x = in->primary;

    uint32_t w = writePos, start = periodStart;
    int32_t before = previous;
    for (int32_t i = 0; i < n; ++i) {
        w = (w + 1) & kRingMask;
        if (before < 0 && x[i] >= 0) {
            // An upward crossing ends the period [start, w): it goes into the ring k - 1 more times.
            const uint32_t end = w;
            for (uint32_t r = 0; r < repetitions; ++r) {
                for (uint32_t s = start; s != end; s = (s + 1) & kRingMask) {
                    ring[w] = ring[s];
                    w = (w + 1) & kRingMask;
                }
            }
            start = w;
        }
        ring[w] = x[i];
        before = x[i];
    }
    writePos = w;
    periodStart = start;
    previous = before;

    const uint32_t step = static_cast<uint32_t>(k);
    uint32_t r = (readPos - readingLag(clock, latency, n, k)) & kRingMask;
    int32_t* y = out->primary;
    for (int32_t j = 0; j < written; ++j) {
        y[j] = ring[r];
        r = (r + step) & kRingMask;
    }
    readPos = (readPos + static_cast<uint32_t>(n) * step) & kRingMask;
}

ZQ_value ZQ_Effect_Freqmul::m_i(ZQ_Effect_Freqmul* self, ZQ_value value) {
    return ZQ_buffer_option(self->input, value);
}

ZQ_value ZQ_Effect_Freqmul::m_o(ZQ_Effect_Freqmul* self, ZQ_value value) {
    return ZQ_buffer_option(self->output, value);
}

ZQ_value ZQ_Effect_Freqmul::m_k(ZQ_Effect_Freqmul* self, ZQ_value value) {
    return factorOption(self->factor, value);
}

const ZQ_Option ZQ_Effect_Nefreqmul::options[] = {
    ZQ_creator_row<ZQ_Effect_Nefreqmul>(),
    ZQ_option_row<&ZQ_Effect_Nefreqmul::m_i>("i", ZQ_Buffer::options),
    ZQ_option_row<&ZQ_Effect_Nefreqmul::m_o>("o", ZQ_Buffer::options),
    ZQ_option_row<&ZQ_Effect_Nefreqmul::m_k>("k"),
    ZQ_option_row<&ZQ_Effect_Nefreqmul::m_rand>("rand"),
    ZQ_option_row<&ZQ_Effect_Nefreqmul::m_stab>("stab"),
    ZQ_parent_row(ZQ_Effect::options),
};

void ZQ_Effect_Nefreqmul::repeatPeriod(int32_t k, int32_t x, int32_t before) {
    const uint32_t end = writePos;
    const int32_t length = static_cast<int32_t>((end - periodStart) & kRingMask);
    // The crossing level, doubled: a backward sample b mirrored around it is sum - b.
    const int32_t sum = static_cast<int32_t>(static_cast<uint32_t>(x) + static_cast<uint32_t>(before));
    const float p = static_cast<float>(length);
    uint32_t w = writePos;
    for (int32_t r = 0; r + 2 <= k; ++r) {
        const bool forward = r % 2 == 1;
        const bool last = r == k - 2;
        for (int32_t j = 0; j < length; ++j) {
            const int32_t a = ring[(periodStart + static_cast<uint32_t>(j)) & kRingMask];
            int32_t result = a;
            if (!forward) {
                const int32_t mirrored = ring[(end - 1u - static_cast<uint32_t>(j)) & kRingMask];
                const float m = static_cast<float>(
                    static_cast<int32_t>(static_cast<uint32_t>(sum) - static_cast<uint32_t>(mirrored)));
                if (last) {
                    // Crossfades from the mirrored period back to the forward one.
                    const float blend =
                        static_cast<float>(static_cast<int64_t>(j) * a) + static_cast<float>(length - j) * m;
                    result = ZQ_truncate_saturated(blend / p);
                } else {
                    // Leans the mirrored period so that it ends where the next forward one begins.
                    const int64_t lean = static_cast<int64_t>(sum) * j / length;
                    result = ZQ_truncate_saturated(m - static_cast<float>(lean));
                }
            }
            ring[w] = result;
            w = (w + 1) & kRingMask;
        }
    }
    writePos = w;
}

void ZQ_Effect_Nefreqmul::process() {
    ZQ_Buffer* in = input;
    ZQ_Buffer* out = output;
    if (!in || !out || !in->primary || !out->primary) return;
    const int32_t n = in->currentLength();
    const int32_t written = std::min(n, out->currentLength());
    const int32_t k = factor.load(std::memory_order_relaxed);
    const double least = accept.load(std::memory_order_relaxed);
    const double weight = smoothing.load(std::memory_order_relaxed);
    const float longest = clock * latency;  // samples
    const int32_t* x = in->primary;

    for (int32_t i = 0; i < n; ++i) {
        writePos = (writePos + 1) & kRingMask;
        const int32_t sample = x[i];
        if (previous < 0 && sample >= 0) {
            const float slope = static_cast<float>(
                static_cast<int32_t>(static_cast<uint32_t>(sample) - static_cast<uint32_t>(previous)));
            const uint32_t length = (writePos - periodStart) & kRingMask;
            bool accepted = averageSlope <= 0.1 || static_cast<float>(length) > longest;
            if (!accepted) {
                const double ratio = slope / averageSlope;
                accepted = least <= ratio && ratio <= 1.0;
            }
            if (accepted) {
                averageSlope = (1 - weight) * slope + averageSlope * weight;
                repeatPeriod(k, sample, previous);
                periodStart = writePos;
            }
        }
        ring[writePos] = sample;
        previous = sample;
    }

    const int32_t currentMode = mode.load(std::memory_order_relaxed);
    const uint32_t step = static_cast<uint32_t>(k);
    // The factor's bound keeps the lag a float that converts.
    const uint32_t lag = static_cast<uint32_t>(static_cast<int32_t>(clock * latency * k));
    uint32_t r = (readPos - lag) & kRingMask;
    int32_t* y = out->primary;
    if (currentMode == ZQ_MODE_SET) {
        for (int32_t j = 0; j < written; ++j, r = (r + step) & kRingMask) y[j] = ring[r];
    } else if (currentMode == ZQ_MODE_ADD) {
        for (int32_t j = 0; j < written; ++j, r = (r + step) & kRingMask)
            y[j] = ZQ_combine<ZQ_MODE_ADD>(y[j], ring[r]);
    }
    readPos = (readPos + static_cast<uint32_t>(n) * step) & kRingMask;
}

void ZQ_Effect_Nefreqmul::reset() {
    std::fill(std::begin(ring), std::end(ring), 0);
    averageSlope = 0.0;
}

ZQ_value ZQ_Effect_Nefreqmul::m_i(ZQ_Effect_Nefreqmul* self, ZQ_value value) {
    return ZQ_buffer_option(self->input, value);
}

ZQ_value ZQ_Effect_Nefreqmul::m_o(ZQ_Effect_Nefreqmul* self, ZQ_value value) {
    return ZQ_buffer_option(self->output, value);
}

ZQ_value ZQ_Effect_Nefreqmul::m_k(ZQ_Effect_Nefreqmul* self, ZQ_value value) {
    return factorOption(self->factor, value);
}

namespace {

// Sets a real-valued setting from an int or a float; other kinds are refused.
ZQ_value realOption(std::atomic<double>& setting, const ZQ_value& value) {
    if (value.kind == ZQ_KIND_INT)
        setting.store(value.asInt(), std::memory_order_relaxed);
    else if (value.kind == ZQ_KIND_FLOAT)
        setting.store(value.asFloat(), std::memory_order_relaxed);
    else if (value.given())
        ZQ_refuse_value("the value is a number");
    return ZQ_value::ofFloat(static_cast<float>(setting.load(std::memory_order_relaxed)));
}

}  // namespace

ZQ_value ZQ_Effect_Nefreqmul::m_rand(ZQ_Effect_Nefreqmul* self, ZQ_value value) {
    return realOption(self->accept, value);
}

ZQ_value ZQ_Effect_Nefreqmul::m_stab(ZQ_Effect_Nefreqmul* self, ZQ_value value) {
    return realOption(self->smoothing, value);
}
