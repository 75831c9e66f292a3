// The conversion written the slow, literal way, one sample at a time in extended precision: what
// copyBuffer's faster arithmetic must match bit for bit. Also the channel helpers the tests share.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ZQ/Rts/Rts.h"

namespace rts_test {

// A channel over a byte block of the test's own.
struct TestChannel {
    // chan.data points into bytes, so bytes must keep its size and a TestChannel is passed by
    // reference.
    ZQ_Rts::Chan chan;
    std::vector<uint8_t> bytes;

    // Eight zeroed spare bytes follow the last sample, so comparing whole blocks also exposes a
    // write past the end.
    TestChannel(uint32_t format, int32_t count) : bytes(static_cast<size_t>(count) * strideOf(format) + 8) {
        chan.format = format;
        chan.count = count;
        chan.data = bytes.data();
    }
    static int strideOf(uint32_t format) { return static_cast<int>(format & 0xFF); }

    template <class T>
    T at(int32_t i) const {
        // Strides such as 3 leave samples unaligned, hence memcpy instead of a pointer cast.
        T value;
        std::memcpy(&value, bytes.data() + i * strideOf(chan.format), sizeof value);
        return value;
    }
    template <class T>
    void set(int32_t i, T value) {
        std::memcpy(bytes.data() + i * strideOf(chan.format), &value, sizeof value);
    }
    // A packed 24-bit sample's three bytes as a signed number.
    int32_t packed24(int32_t i) const {
        const uint8_t* p = bytes.data() + i * strideOf(chan.format);
        // Moving the sample to the top of the word and back extends its sign: FE FF FF becomes
        // 0xFFFFFE00, then -2.
        return static_cast<int32_t>(static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16) << 8) >> 8;
    }
    void setPacked24(int32_t i, int32_t value) {
        uint8_t* p = bytes.data() + i * strideOf(chan.format);
        p[0] = static_cast<uint8_t>(value);
        p[1] = static_cast<uint8_t>(value >> 8);
        p[2] = static_cast<uint8_t>(value >> 16);
    }
};

// The word holds, from the low byte up, stride, significant bits, padding bits and a float flag.
// 0x81804 is 24 bits plus 8 of padding in 4 bytes, stride 4.
struct ReferenceFormat {
    bool isFloat, isDouble;
    int significant, containerBytes, stride;

    // isDouble reads isFloat, so isFloat must stay declared first.
    explicit ReferenceFormat(uint32_t word)
        : isFloat((word >> 24) != 0),
          isDouble(isFloat && ((word >> 8) & 0xFF) + ((word >> 16) & 0xFF) == 64),
          significant(static_cast<int>((word >> 8) & 0xFF)),
          containerBytes(static_cast<int>((((word >> 8) & 0xFF) + ((word >> 16) & 0xFF)) / 8)),
          stride(static_cast<int>(word & 0xFF)) {}
};

// Steps 1 to 4 of the conversion for one sample, as the rule reads.
inline void referenceSample(uint8_t* d, const ReferenceFormat& to, const uint8_t* s,
                            const ReferenceFormat& from) {
    // x carries the scaled value for float destinations, v the left-justified integer for the
    // others.
    long double x;
    int32_t v = 0;
    if (from.isFloat) {
        if (from.isDouble) {
            double sample;
            std::memcpy(&sample, s, 8);
            x = sample;
        } else {
            float sample;
            std::memcpy(&sample, s, 4);
            x = static_cast<double>(sample);
        }
    } else {
        // Three-byte samples need no sign extension here, because the shift below puts their sign
        // bit at the top.
        int64_t container = 0;
        switch (from.containerBytes) {
            case 1: container = static_cast<int8_t>(s[0]); break;
            case 2: container = static_cast<int16_t>(s[0] | s[1] << 8); break;
            case 3: container = s[0] | s[1] << 8 | s[2] << 16; break;
            case 4:
                container =
                    static_cast<int32_t>(s[0] | s[1] << 8 | s[2] << 16 | static_cast<uint32_t>(s[3]) << 24);
        }
        // Left-justifying drops any padding above the sample: 16-bit 0x4000 becomes 0x40000000.
        v = static_cast<int32_t>(static_cast<uint32_t>(container) << (32 - from.significant));
        // INT32_MIN scales to slightly below -1, which the clamp below corrects.
        x = static_cast<long double>(v) * (1.0L / 2147483647.0L);
    }
    if (x > 1.0L) x = 1.0L;
    // The negated test also catches NaN, which becomes -1.
    if (!(x >= -1.0L)) x = -1.0L;
    // Integer sources keep their exact v. The clamp keeps this cast in range, and it truncates:
    // 0.5 gives 1073741823.
    if (from.isFloat) v = static_cast<int32_t>(static_cast<double>(x) * 2147483647.0);
    if (to.isFloat) {
        if (to.isDouble) {
            const auto sample = static_cast<double>(x);
            std::memcpy(d, &sample, 8);
        } else {
            const auto sample = static_cast<float>(x);
            std::memcpy(d, &sample, 4);
        }
        return;
    }
    // The shift keeps the sign, so padding bytes above a negative sample are filled with 0xFF.
    const int32_t shifted = v >> (32 - to.significant);
    for (int b = 0; b < to.containerBytes; ++b) d[b] = static_cast<uint8_t>(shifted >> (8 * b));
}

// The source's count drives the loop, so the destination needs at least as many samples.
inline void referenceCopy(TestChannel& destination, const TestChannel& source) {
    const ReferenceFormat to(destination.chan.format), from(source.chan.format);
    for (int32_t i = 0; i < source.chan.count; ++i)
        referenceSample(destination.chan.data + i * to.stride, to, source.chan.data + i * from.stride, from);
}

}  // namespace rts_test
