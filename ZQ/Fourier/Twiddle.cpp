#include "ZQ/Fourier/Twiddle.h"

#include <cmath>

namespace {

ZQ_Fourier_Twiddles* buildTwiddles() {
    // Static storage: 40 KB that live as long as the program.
    static ZQ_Fourier_Twiddles table;
    constexpr double kPi = 3.141592653589793;
    constexpr int32_t n = ZQ_Fourier_Twiddles::kSteps;
    for (int32_t j = 0; j < n; ++j) {
        const double angle = j * kPi / n;
        table.cosine[j] = static_cast<int32_t>(std::cos(angle) * 2147483647.0);
        table.sine[j] = static_cast<int32_t>(std::sin(angle) * 2147483647.0);
    }
    table.stageCosine[0] = table.stageSine[0] = 0;
    for (int32_t h = 1, stride = n; h < ZQ_Fourier_Twiddles::kMaxPoints; h *= 2, stride /= 2) {
        for (int32_t b = 0; b < h; ++b) {
            table.stageCosine[h + b] = table.cosine[b * stride];
            table.stageSine[h + b] = table.sine[b * stride];
        }
    }
    for (int32_t j = 0; j < ZQ_Fourier_Twiddles::kMaxPoints; ++j) {
        uint32_t r = 0;
        for (int32_t bit = 0; bit < 12; ++bit) r |= ((static_cast<uint32_t>(j) >> bit) & 1u) << (11 - bit);
        table.reversed[j] = static_cast<uint16_t>(r);
    }
    return &table;
}

}  // namespace

const ZQ_Fourier_Twiddles& ZQ_fourier_twiddles() {
    // The language makes the first call build it and every concurrent caller wait for that.
    static const ZQ_Fourier_Twiddles* const table = buildTwiddles();
    return *table;
}
