#include "qorv/plugin/SampleConversion.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qorv::plugin {

namespace {
constexpr float kToFixed = 1073741824.0f;             // 2^30
constexpr float kFromFixed = 9.313225746154785e-10f;  // 2^-30

inline int32_t toFixed(float v) {
    v = v > 1.0f ? 1.0f : v;
    v = v >= -1.0f ? v : -1.0f;  // not a number fails the comparison
    return static_cast<int32_t>(v * kToFixed);
}
}  // namespace

void toFixed(const float* from, int32_t* to, int32_t n) {
    int32_t i = 0;
#if defined(__SSE2__)
    // Four at a time. The compiler keeps the scalar clamps as branches (a comparison may trap), so the
    // vector form is spelled out: maxps hands back its second operand when the first is not a number,
    // which makes not-a-number -1.0 here as well.
    const __m128 low = _mm_set1_ps(-1.0f), high = _mm_set1_ps(1.0f), scale = _mm_set1_ps(kToFixed);
    for (; i + 4 <= n; i += 4) {
        const __m128 v = _mm_min_ps(_mm_max_ps(_mm_loadu_ps(from + i), low), high);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_cvttps_epi32(_mm_mul_ps(v, scale)));
    }
#endif
    for (; i < n; ++i) to[i] = toFixed(from[i]);
}

void fromFixed(const int32_t* __restrict from, float* left, float* right, int32_t n) {
    if (!right || right == left) {
        for (int32_t i = 0; i < n; ++i) left[i] = static_cast<float>(from[i]) * kFromFixed;
        return;
    }
    for (int32_t i = 0; i < n; ++i) left[i] = right[i] = static_cast<float>(from[i]) * kFromFixed;
}

}  // namespace qorv::plugin
