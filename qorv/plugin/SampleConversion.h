// The host's floating-point samples to the pipe's fixed point and back: full scale 1.0 is 2^30.
#pragma once

#include <cmath>
#include <cstdint>

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace qorv::plugin {

// One sample each way, for loops that do more than convert. Spelled with the scalar SSE forms on
// x86-64 so that the clamps are no branches, and giving exactly what the block conversions give.
inline int32_t toFixedSample(float v) {
#if defined(__x86_64__)
    __m128 x = _mm_set_ss(v);
    x = _mm_and_ps(x, _mm_cmpord_ss(x, x));  // not a number becomes 0
    x = _mm_min_ss(_mm_max_ss(x, _mm_set_ss(-1.0f)), _mm_set_ss(1.0f));
    return _mm_cvttss_si32(_mm_mul_ss(x, _mm_set_ss(1073741824.0f)));
#else
    v = std::isnan(v) ? 0.0f : v;
    v = v > 1.0f ? 1.0f : v;
    v = v >= -1.0f ? v : -1.0f;
    return static_cast<int32_t>(v * 1073741824.0f);
#endif
}

inline float fromFixedSample(int32_t v) { return static_cast<float>(v) * 9.313225746154785e-10f; }

// Above 1.0 becomes 1.0, below -1.0 becomes -1.0 and not a number 0; then times 2^30, truncated
// toward zero.
void toFixed(const float* from, int32_t* to, int32_t n);

// Times 2^-30 into `left` and, unless it is null or the same array, `right` as well.
void fromFixed(const int32_t* from, float* left, float* right, int32_t n);

// Each way of doing it, for the tests: the calls above take the fastest that the processor has.
namespace conversions {
struct Way {
    const char* name;
    void (*to)(const float*, int32_t*, int32_t);
    void (*from)(const int32_t*, float*, float*, int32_t);
};
// The ways this processor can run, the portable one first.
int available(Way* ways, int capacity);
}  // namespace conversions

}  // namespace qorv::plugin
