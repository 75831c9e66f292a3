#include "ZQ/Fourier/Butterflies.h"

#include "ZQ/Fourier/Twiddle.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// High word of a 64-bit signed product (an arithmetic shift, so it rounds toward minus infinity).
inline int32_t hi(int32_t a, int32_t b) { return static_cast<int32_t>((static_cast<int64_t>(a) * b) >> 32); }

// Sample sums wrap in 32 bits.
inline int32_t add(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t sub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// One stage of half size h. The factors are the rotation at half amplitude (2^31 read as 2^32), so a
// forward stage that halves p stays in scale, and a backward one doubles t instead.
template <bool Backward>
void scalarStage(int32_t* x, int32_t n, int32_t h, const ZQ_Fourier_Twiddles& tw) {
    const int32_t* wc = tw.stageCosine + h;
    const int32_t* ws = tw.stageSine + h;
    for (int32_t group = 0; group < n; group += 2 * h) {
        int32_t* p = x + 2 * group;
        int32_t* q = p + 2 * h;
        for (int32_t b = 0; b < h; ++b) {
            const int32_t qr = q[2 * b], qi = q[2 * b + 1];
            const int32_t c = wc[b], s = ws[b];
            // Both from the old q.
            const int32_t tr = sub(hi(qr, c), hi(qi, s));
            const int32_t ti = add(hi(qr, s), hi(qi, c));
            const int32_t pr = p[2 * b], pi = p[2 * b + 1];
            if constexpr (Backward) {
                p[2 * b] = add(pr, add(tr, tr));
                p[2 * b + 1] = add(pi, add(ti, ti));
                q[2 * b] = sub(pr, add(tr, tr));
                q[2 * b + 1] = sub(pi, add(ti, ti));
            } else {
                p[2 * b] = add(pr >> 1, tr);
                p[2 * b + 1] = add(pi >> 1, ti);
                q[2 * b] = sub(pr >> 1, tr);
                q[2 * b + 1] = sub(pi >> 1, ti);
            }
        }
    }
}

template <bool Backward>
void scalarStages(int32_t* x, int32_t n, int32_t from) {
    const ZQ_Fourier_Twiddles& tw = ZQ_fourier_twiddles();
    for (int32_t h = from; h < n; h *= 2) scalarStage<Backward>(x, n, h, tw);
}

#if defined(__x86_64__)
// Four butterflies at once: the same products and the same wrapping sums as the scalar stage. Each
// 64-bit lane holds one complex value; a signed 32 x 32 -> 64 multiply takes the lane's low half, and
// the upper halves of the products are the wanted words, so 32-bit lane sums of the products give tr
// and ti in the odd lanes exactly (lanes carry nothing into each other).
template <bool Backward>
__attribute__((target("avx2"))) void avx2Stages(int32_t* x, int32_t n) {
    const ZQ_Fourier_Twiddles& tw = ZQ_fourier_twiddles();
    scalarStage<Backward>(x, n, 1, tw);
    if (n > 2) scalarStage<Backward>(x, n, 2, tw);
    for (int32_t h = 4; h < n; h *= 2) {
        const int32_t* wc = tw.stageCosine + h;
        const int32_t* ws = tw.stageSine + h;
        for (int32_t group = 0; group < n; group += 2 * h) {
            int32_t* p = x + 2 * group;
            int32_t* q = p + 2 * h;
            for (int32_t b = 0; b < h; b += 4) {
                const __m256i c =
                    _mm256_cvtepi32_epi64(_mm_loadu_si128(reinterpret_cast<const __m128i*>(wc + b)));
                const __m256i s =
                    _mm256_cvtepi32_epi64(_mm_loadu_si128(reinterpret_cast<const __m128i*>(ws + b)));
                auto* pv = reinterpret_cast<__m256i*>(p + 2 * b);
                auto* qv = reinterpret_cast<__m256i*>(q + 2 * b);
                const __m256i qre = _mm256_loadu_si256(qv);  // real parts in the low halves
                const __m256i qim = _mm256_srli_epi64(qre, 32);
                const __m256i tr = _mm256_sub_epi32(_mm256_mul_epi32(qre, c), _mm256_mul_epi32(qim, s));
                const __m256i ti = _mm256_add_epi32(_mm256_mul_epi32(qre, s), _mm256_mul_epi32(qim, c));
                // (tr, ti) per lane: tr's word moved down, ti's kept up.
                __m256i t = _mm256_blend_epi32(_mm256_srli_epi64(tr, 32), ti, 0xAA);
                __m256i pp = _mm256_loadu_si256(pv);
                if constexpr (Backward) {
                    t = _mm256_add_epi32(t, t);
                } else {
                    pp = _mm256_srai_epi32(pp, 1);
                }
                _mm256_storeu_si256(pv, _mm256_add_epi32(pp, t));
                _mm256_storeu_si256(qv, _mm256_sub_epi32(pp, t));
            }
        }
    }
}

void avx2Butterflies(int32_t* x, int32_t n, bool backward) {
    if (backward)
        avx2Stages<true>(x, n);
    else
        avx2Stages<false>(x, n);
}
#endif

using Butterflies = void (*)(int32_t*, int32_t, bool);

// Chosen once, when the program loads, so that the audio thread never asks.
const Butterflies chosen = [] {
#if defined(__x86_64__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return &avx2Butterflies;
#endif
    return &ZQ_fourier_butterflies_portable;
}();

}  // namespace

void ZQ_fourier_butterflies_portable(int32_t* x, int32_t n, bool backward) {
    if (backward)
        scalarStages<true>(x, n, 1);
    else
        scalarStages<false>(x, n, 1);
}

void ZQ_fourier_butterflies(int32_t* x, int32_t n, bool backward) { chosen(x, n, backward); }
