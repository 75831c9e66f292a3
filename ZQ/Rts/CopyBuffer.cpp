// Sample conversion between channel formats. The format words are decoded once per call; each pair of
// sample kinds then runs a loop of its own.
#include <atomic>
#include <cstring>
#include <type_traits>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "ZQ/Rts/Rts.h"
#include "ZQ/Rts/SampleConversion.h"

namespace {

// Set by the first call with channels of different counts; from then on every call is refused.
std::atomic<bool> refusing{false};

enum class Kind { Int8, Int16, Int24, Int32, Float32, Float64 };

struct Layout {
    Kind kind;
    int shift;  // 32 - significant bits: moves an integer sample to and from its left-justified form
    int stride;
};

constexpr uint32_t kFloatFlag = 0xFF000000u;

bool decode(uint32_t format, Layout& layout) {
    const int stride = static_cast<int>(format & 0xFF);
    const int significant = static_cast<int>((format >> 8) & 0xFF);
    const int spare = static_cast<int>((format >> 16) & 0xFF);
    if (format & kFloatFlag) {
        layout = {significant + spare == 64 ? Kind::Float64 : Kind::Float32, 0, stride};
        return true;
    }
    const int containerBits = significant + spare;
    if (significant < 1 || containerBits % 8 != 0 || containerBits < 8 || containerBits > 32) return false;
    static constexpr Kind byBytes[] = {Kind::Int8, Kind::Int16, Kind::Int24, Kind::Int32};
    layout = {byBytes[containerBits / 8 - 1], 32 - significant, stride};
    return true;
}

constexpr bool isFloat(Kind kind) { return kind == Kind::Float32 || kind == Kind::Float64; }

template <Kind kind>
constexpr int containerBytes() {
    return kind == Kind::Int8      ? 1
           : kind == Kind::Int16   ? 2
           : kind == Kind::Int24   ? 3
           : kind == Kind::Float64 ? 8
                                   : 4;
}

// The container as a 32-bit integer; sign extension of the short forms is shifted out later anyway.
template <Kind kind>
int32_t readContainer(const uint8_t* p) {
    if constexpr (kind == Kind::Int8) {
        return static_cast<int8_t>(*p);
    } else if constexpr (kind == Kind::Int16) {
        int16_t sample;
        std::memcpy(&sample, p, sizeof sample);
        return sample;
    } else if constexpr (kind == Kind::Int24) {
        return static_cast<int32_t>(p[0] | (p[1] << 8) | (static_cast<uint32_t>(p[2]) << 16));
    } else {
        int32_t sample;
        std::memcpy(&sample, p, sizeof sample);
        return sample;
    }
}

template <Kind kind>
void writeContainer(uint8_t* p, int32_t sample) {
    if constexpr (kind == Kind::Int8) {
        *p = static_cast<uint8_t>(sample);
    } else if constexpr (kind == Kind::Int16) {
        const auto narrow = static_cast<int16_t>(sample);
        std::memcpy(p, &narrow, sizeof narrow);
    } else if constexpr (kind == Kind::Int24) {
        p[0] = static_cast<uint8_t>(sample);
        p[1] = static_cast<uint8_t>(sample >> 8);
        p[2] = static_cast<uint8_t>(sample >> 16);
    } else {
        std::memcpy(p, &sample, sizeof sample);
    }
}

template <Kind kind>
double readFloat(const uint8_t* p) {
    if constexpr (kind == Kind::Float32) {
        float sample;
        std::memcpy(&sample, p, sizeof sample);
        return sample;
    } else {
        double sample;
        std::memcpy(&sample, p, sizeof sample);
        return sample;
    }
}

template <Kind kind, class Value>
void writeFloat(uint8_t* p, Value x) {
    if constexpr (kind == Kind::Float32) {
        const auto narrow = static_cast<float>(x);
        std::memcpy(p, &narrow, sizeof narrow);
    } else {
        const auto wide = static_cast<double>(x);
        std::memcpy(p, &wide, sizeof wide);
    }
}

// Clips a run of floats. The compiler keeps the comparisons of the portable form apart (it must keep
// a NaN's way through them), so on x86 the processor's min and max do it four at a time: min(1, x)
// passes a NaN on, and max(x, -1) turns it into -1, exactly as the portable form does.
void clipFloats(uint8_t* d, const uint8_t* s, int32_t n) {
    int32_t i = 0;
#if defined(__SSE__)
    const __m128 one = _mm_set1_ps(1.0f), minusOne = _mm_set1_ps(-1.0f);
    for (; i + 4 <= n; i += 4) {
        const __m128 x = _mm_loadu_ps(reinterpret_cast<const float*>(s + static_cast<ptrdiff_t>(i) * 4));
        _mm_storeu_ps(reinterpret_cast<float*>(d + static_cast<ptrdiff_t>(i) * 4),
                      _mm_max_ps(_mm_min_ps(one, x), minusOne));
    }
#endif
    for (; i < n; ++i) {
        float sample;
        std::memcpy(&sample, s + static_cast<ptrdiff_t>(i) * 4, sizeof sample);
        sample = zq_rts::clip(sample);
        std::memcpy(d + static_cast<ptrdiff_t>(i) * 4, &sample, sizeof sample);
    }
}

// One loop per pair of kinds. Channels whose samples lie one after another, without spare bits (the
// formats the back ends hand over every block) get compile-time strides and shifts, and indexed
// access, so that the compiler vectorises them.
template <Kind from, Kind to, bool plain>
void convert(uint8_t* d, const uint8_t* s, int32_t n, const Layout& dst, const Layout& src) {
    constexpr int sourceBytes = containerBytes<from>();
    constexpr int destinationBytes = containerBytes<to>();
    const int sourceStride = plain ? sourceBytes : src.stride;
    const int destinationStride = plain ? destinationBytes : dst.stride;
    const int sourceShift = plain ? 32 - 8 * (isFloat(from) ? 4 : sourceBytes) : src.shift;
    const int destinationShift = plain ? 32 - 8 * (isFloat(to) ? 4 : destinationBytes) : dst.shift;
    if constexpr (plain && from == Kind::Float32 && to == Kind::Float32) {
        clipFloats(d, s, n);
        return;
    } else if constexpr (plain && isFloat(from)) {
        // Clipping and converting in one loop defeats the vectoriser, so they run as two loops over
        // a short stretch on the stack. A float clips exactly as its widened double would.
        using Staged = std::conditional_t<from == Kind::Float32, float, double>;
        constexpr int32_t kStretch = 64;
        for (int32_t base = 0; base < n; base += kStretch) {
            const int32_t m = n - base < kStretch ? n - base : kStretch;
            Staged staged[kStretch];
            const uint8_t* in = s + static_cast<ptrdiff_t>(base) * sourceBytes;
            if constexpr (from == Kind::Float32) {
                clipFloats(reinterpret_cast<uint8_t*>(staged), in, m);
            } else {
                for (int32_t i = 0; i < m; ++i) {
                    Staged sample;
                    std::memcpy(&sample, in + static_cast<ptrdiff_t>(i) * sourceBytes, sizeof sample);
                    staged[i] = zq_rts::clip(sample);
                }
            }
            uint8_t* out = d + static_cast<ptrdiff_t>(base) * destinationBytes;
            for (int32_t i = 0; i < m; ++i, out += destinationBytes) {
                if constexpr (isFloat(to))
                    writeFloat<to>(out, staged[i]);
                else
                    writeContainer<to>(out, zq_rts::leftJustifiedFromClipped(staged[i]) >> destinationShift);
            }
        }
        return;
    }
    const auto convertSample = [&](int32_t i, auto wideRead) {
        const uint8_t* in = s + static_cast<ptrdiff_t>(i) * sourceStride;
        uint8_t* out = d + static_cast<ptrdiff_t>(i) * destinationStride;
        if constexpr (!isFloat(from)) {
            int32_t v;
            if constexpr (decltype(wideRead)::value) {
                // Four bytes at once; the shift drops the next sample's first byte.
                uint32_t word;
                std::memcpy(&word, in, sizeof word);
                v = static_cast<int32_t>(word << 8);
            } else {
                v = static_cast<int32_t>(static_cast<uint32_t>(readContainer<from>(in)) << sourceShift);
            }
            if constexpr (to == Kind::Float32 && containerBytes<from>() <= 3)
                writeFloat<to>(out, zq_rts::floatFromNarrowLeftJustified(v));
            else if constexpr (to == Kind::Float32)
                writeFloat<to>(out, zq_rts::floatFromLeftJustified(v));
            else if constexpr (to == Kind::Float64)
                writeFloat<to>(out, zq_rts::doubleFromLeftJustified(v));
            else
                writeContainer<to>(out, v >> destinationShift);
        } else {
            const double x = zq_rts::clip(readFloat<from>(in));
            if constexpr (isFloat(to))
                writeFloat<to>(out, x);
            else
                writeContainer<to>(out, zq_rts::leftJustifiedFromClipped(x) >> destinationShift);
        }
    };
    // Packed 24-bit samples one after another are read four bytes at a time, all but the last, whose
    // fourth byte may lie beyond the block.
    constexpr bool packedRun = plain && from == Kind::Int24;
    const int32_t wide = packedRun ? n - 1 : 0;
    for (int32_t i = 0; i < wide; ++i) convertSample(i, std::bool_constant<packedRun>{});
    for (int32_t i = wide; i < n; ++i) convertSample(i, std::false_type{});
}

template <Kind from, Kind to>
void convertPair(uint8_t* d, const uint8_t* s, int32_t n, const Layout& dst, const Layout& src) {
    const bool plain = src.stride == containerBytes<from>() && dst.stride == containerBytes<to>() &&
                       src.shift == (isFloat(from) ? 0 : 32 - 8 * containerBytes<from>()) &&
                       dst.shift == (isFloat(to) ? 0 : 32 - 8 * containerBytes<to>());
    if (plain)
        convert<from, to, true>(d, s, n, dst, src);
    else
        convert<from, to, false>(d, s, n, dst, src);
}

using PairLoop = void (*)(uint8_t*, const uint8_t*, int32_t, const Layout&, const Layout&);

template <Kind from>
constexpr PairLoop loopFrom(Kind to) {
    switch (to) {
        case Kind::Int8: return convertPair<from, Kind::Int8>;
        case Kind::Int16: return convertPair<from, Kind::Int16>;
        case Kind::Int24: return convertPair<from, Kind::Int24>;
        case Kind::Int32: return convertPair<from, Kind::Int32>;
        case Kind::Float32: return convertPair<from, Kind::Float32>;
        case Kind::Float64: return convertPair<from, Kind::Float64>;
    }
    return nullptr;
}

PairLoop loopFor(Kind from, Kind to) {
    switch (from) {
        case Kind::Int8: return loopFrom<Kind::Int8>(to);
        case Kind::Int16: return loopFrom<Kind::Int16>(to);
        case Kind::Int24: return loopFrom<Kind::Int24>(to);
        case Kind::Int32: return loopFrom<Kind::Int32>(to);
        case Kind::Float32: return loopFrom<Kind::Float32>(to);
        case Kind::Float64: return loopFrom<Kind::Float64>(to);
    }
    return nullptr;
}

}  // namespace

ZQ_result ZQ_Rts::copyBuffer(Chan* destination, const Chan* source) {
    if (refusing.load(std::memory_order_relaxed)) return nullptr;
    if (source->count != destination->count) {
        refusing.store(true, std::memory_order_relaxed);
        return nullptr;
    }
    Layout dst, src;
    if (!decode(destination->format, dst) || !decode(source->format, src)) return nullptr;
    const int32_t n = source->count;
    if (n <= 0) return ZQ_OK;
    if (!destination->data || !source->data) return nullptr;
    loopFor(src.kind, dst.kind)(destination->data, source->data, n, dst, src);
    return ZQ_OK;
}
