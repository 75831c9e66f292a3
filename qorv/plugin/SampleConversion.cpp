/*
 * Converts blocks of float samples to 32-bit fixed point and back. The public toFixed and
 * fromFixed go, on x86-64, through a pair of function pointers set while the module loads, and
 * elsewhere straight to the scalar loops. Each vector loop takes whole groups and hands its index
 * to the scalar tail, which finishes the block. The scalar and vector steps must therefore agree
 * sample for sample, or the result would depend on a sample's position and on the processor.
 */
#include "qorv/plugin/SampleConversion.h"

#include <cmath>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace qorv::plugin {

namespace {

constexpr float kToFixed = 1073741824.0f;             // 2^30
// The way back does not clamp: a fixed value of -2^31 comes out as -2.0.
constexpr float kFromFixed = 9.313225746154785e-10f;  // 2^-30

inline int32_t toFixedOne(float v) {
    v = std::isnan(v) ? 0.0f : v;  // silence, not a full-scale click
    v = v > 1.0f ? 1.0f : v;
    // Not-a-number would fail this test and become -1.0, so it has to be replaced before the
    // clamps.
    v = v >= -1.0f ? v : -1.0f;
    return static_cast<int32_t>(v * kToFixed);
}

// Starts at `i`, the first sample the vector loop left over, or 0 when there was no such loop.
void toFixedTail(const float* from, int32_t* to, int32_t i, int32_t n) {
    for (; i < n; ++i) to[i] = toFixedOne(from[i]);
}

void fromFixedTail(const int32_t* from, float* left, float* right, int32_t i, int32_t n) {
    if (!right || right == left) {
        for (; i < n; ++i) left[i] = static_cast<float>(from[i]) * kFromFixed;
        return;
    }
    for (; i < n; ++i) left[i] = right[i] = static_cast<float>(from[i]) * kFromFixed;
}

#if defined(__x86_64__)
// The compiler keeps the scalar clamps as branches (a comparison may trap), so the vector forms are
// spelled out. An ordered self-comparison masks not-a-number lanes to 0 before the clamps. Every x86-64
// has SSE2; AVX, where present, takes eight at a time.

void toFixedSse2(const float* from, int32_t* to, int32_t n) {
    const __m128 low = _mm_set1_ps(-1.0f), high = _mm_set1_ps(1.0f), scale = _mm_set1_ps(kToFixed);
    int32_t i = 0;
    // With n = 10 this runs at 0 and 4, and the tail converts samples 8 and 9.
    for (; i + 4 <= n; i += 4) {
        const __m128 x = _mm_loadu_ps(from + i);
        const __m128 v = _mm_min_ps(_mm_max_ps(_mm_and_ps(x, _mm_cmpord_ps(x, x)), low), high);
        // The truncating conversion matches the scalar cast; a rounding one would differ from the
        // tail.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_cvttps_epi32(_mm_mul_ps(v, scale)));
    }
    toFixedTail(from, to, i, n);
}

void fromFixedSse2(const int32_t* from, float* left, float* right, int32_t n) {
    const __m128 scale = _mm_set1_ps(kFromFixed);
    const bool both = right && right != left;
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128 v =
            _mm_mul_ps(_mm_cvtepi32_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i))), scale);
        _mm_storeu_ps(left + i, v);
        if (both) _mm_storeu_ps(right + i, v);
    }
    fromFixedTail(from, left, right, i, n);
}

// The attribute allows AVX instructions in this function alone, so it may be called only after the
// processor check.
__attribute__((target("avx"))) void toFixedAvx(const float* from, int32_t* to, int32_t n) {
    const __m256 low = _mm256_set1_ps(-1.0f), high = _mm256_set1_ps(1.0f), scale = _mm256_set1_ps(kToFixed);
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256 x = _mm256_loadu_ps(from + i);
        const __m256 v =
            _mm256_min_ps(_mm256_max_ps(_mm256_and_ps(x, _mm256_cmp_ps(x, x, _CMP_ORD_Q)), low), high);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + i), _mm256_cvttps_epi32(_mm256_mul_ps(v, scale)));
    }
    toFixedTail(from, to, i, n);
}

__attribute__((target("avx"))) void fromFixedAvx(const int32_t* from, float* left, float* right, int32_t n) {
    const __m256 scale = _mm256_set1_ps(kFromFixed);
    const bool both = right && right != left;
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        // The 256-bit load and conversion need AVX only, not AVX2, which is why testing for "avx"
        // is enough.
        const __m256 v = _mm256_mul_ps(
            _mm256_cvtepi32_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i))), scale);
        _mm256_storeu_ps(left + i, v);
        if (both) _mm256_storeu_ps(right + i, v);
    }
    fromFixedTail(from, left, right, i, n);
}

struct Conversions {
    void (*to)(const float*, int32_t*, int32_t);
    void (*from)(const int32_t*, float*, float*, int32_t);
};

// Chosen once, when the module loads, so that the audio thread never asks.
const Conversions chosen = [] {
    // Static initialisers may run before the processor data is filled in, so it is filled here
    // before the query.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx") ? Conversions{toFixedAvx, fromFixedAvx}
                                         : Conversions{toFixedSse2, fromFixedSse2};
}();
#endif

void toFixedPortable(const float* from, int32_t* to, int32_t n) { toFixedTail(from, to, 0, n); }
void fromFixedPortable(const int32_t* from, float* left, float* right, int32_t n) {
    fromFixedTail(from, left, right, 0, n);
}

}  // namespace

// Returns the number of entries written; ways beyond `capacity` are dropped, so a capacity of 1
// yields just the portable one.
int conversions::available(Way* ways, int capacity) {
    int n = 0;
    auto add = [&](const Way& way) {
        if (n < capacity) ways[n++] = way;
    };
    add({"portable", toFixedPortable, fromFixedPortable});
#if defined(__x86_64__)
    add({"sse2", toFixedSse2, fromFixedSse2});
    if (__builtin_cpu_supports("avx")) add({"avx", toFixedAvx, fromFixedAvx});
#endif
    return n;
}

void toFixed(const float* from, int32_t* to, int32_t n) {
#if defined(__x86_64__)
    chosen.to(from, to, n);
#else
    toFixedPortable(from, to, n);
#endif
}

void fromFixed(const int32_t* from, float* left, float* right, int32_t n) {
#if defined(__x86_64__)
    chosen.from(from, left, right, n);
#else
    fromFixedPortable(from, left, right, n);
#endif
}

}  // namespace qorv::plugin
