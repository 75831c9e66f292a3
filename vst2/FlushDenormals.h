// Flush-to-zero and denormals-are-zero for as long as it lives, then the caller's floating-point mode
// exactly as it was, its raised flags included. A denormal operand costs the processor a slow assist in
// every operation it enters, and a host's audio thread may run with both modes off.
#pragma once

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

class FlushDenormals {
public:
#if defined(__x86_64__)
    static constexpr unsigned kFlushToZero = 1u << 15;      // MXCSR.FTZ: denormal results become 0
    static constexpr unsigned kDenormalsAreZero = 1u << 6;  // MXCSR.DAZ: denormal operands read as 0

    FlushDenormals() : caller_(_mm_getcsr()) { _mm_setcsr(caller_ | kFlushToZero | kDenormalsAreZero); }
    ~FlushDenormals() { _mm_setcsr(caller_); }
#else
    FlushDenormals() = default;
#endif
    FlushDenormals(const FlushDenormals&) = delete;
    FlushDenormals& operator=(const FlushDenormals&) = delete;

#if defined(__x86_64__)
private:
    unsigned caller_;
#endif
};
