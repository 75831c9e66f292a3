// A fixed-point radix-2 Fourier transform of up to 4096 points: a block of samples into a complex
// spectrum (forward, scaled by 1/N), or a spectrum back into samples (backward, unscaled). Spectra are
// interleaved (real, imaginary) pairs of signed 32-bit values.
#pragma once

#include <cstdint>

#include "ZQ/Sound/Effect.h"

class ZQ_API ZQ_Fourier_Transform : public ZQ_Effect {
public:
    static constexpr int32_t kMaxSize = 11;  // 2^12 points, the twiddle table's resolution
    enum Window : int32_t { kWindowNone = 0, kWindowSin = 1 };
    static const char* const windowWords[2];

    ZQ_Ref<ZQ_Buffer> input;     // samples (forward) or a spectrum (backward); not owned
    ZQ_Ref<ZQ_Buffer> history;   // owned: the last N input samples, a ring through its position
    ZQ_Ref<ZQ_Buffer> spectrum;  // owned: N complex values, 2N entries
    int32_t size = 0;            // s: N = 2^(s+1) points; 0 with no buffers until the first -s
    bool backward = false;
    int32_t window = kWindowNone;
    // Set by an owner that runs this transform itself (see runBlock): the pipe's own call then does
    // nothing, so no block is fed in twice.
    bool runByOwner = false;

    ZQ_Fourier_Transform();
    ~ZQ_Fourier_Transform() override;

    void process() override;

    // One block as `process` does it, whoever runs it.
    void runBlock();
    // One forward block from `n` samples at `samples`, as if they were the input's.
    void runForward(const int32_t* samples, int32_t n);

    // Sizes the transform to 2^(s+1) points, its buffers resized and cleared. False, with the option
    // refused, for a size out of 0 .. kMaxSize (the size stays as it was) or without memory.
    bool setSize(int32_t s);
    // N, or 0 while the buffers are missing or were resized under the transform.
    int32_t points() const;

    static ZQ_value m_i(ZQ_Fourier_Transform* self, ZQ_value value);
    static ZQ_value m_w(ZQ_Fourier_Transform* self, ZQ_value value);
    static ZQ_value m_d(ZQ_Fourier_Transform* self, ZQ_value value);
    static ZQ_value m_win(ZQ_Fourier_Transform* self, ZQ_value value);
    static ZQ_value m_s(ZQ_Fourier_Transform* self, ZQ_value value);
    static ZQ_value m_delete(ZQ_Fourier_Transform* self, ZQ_value value);

    static const ZQ_Option options[];

private:
    // The plane the butterflies run on, with n = points() complex values, or null.
    int32_t* spectrumPlane();

    double* sinSquared_ = nullptr;  // the "sin" window's weights, sin^2(j pi / N), one per point
};

// Makes a buffer that an object owns reachable by handle, as if a command had made it, so that a
// console can hand it to other effects.
void ZQ_fourier_expose(ZQ_Buffer* buffer);
