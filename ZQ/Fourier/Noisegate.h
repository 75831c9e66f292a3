// A spectral noise gate. From a signal's windowed spectrum it learns what the noise looks like, derives
// a gain per bin, makes a filter of those gains and runs it over a spectrum as two partitions: the
// later half of the filter meets the spectrum of the signal 513 samples late, as the gate's delay line
// writes it after the gate has run, so a block later still. A caller gets the filter's exact output
// (overlap-save) from blocks of N/2 samples: the spectrum it gives to gate is that of the signal 513
// samples late, so that the two partitions meet the signal N/2 samples apart, and of the N samples
// that a gated spectrum transforms back to, the N/2 oldest are exact (examples/noise_gate.spc).
#pragma once

#include <cstdint>

#include "ZQ/Fourier/Transform.h"
#include "ZQ/Sound/Effect.h"

class ZQ_API ZQ_Fourier_Noisegate : public ZQ_Effect {
public:
    // The filter of N points sums up to N gains of 2^21 (unity) in 32 bits, so N stops at 1024.
    static constexpr int32_t kMaxInputLength = 2048;
    static constexpr int32_t kMinInputLength = 4;
    static constexpr int32_t kUnityGain = 2097151;  // 1.0 as 2147483647 * 2^-10, truncated
    static constexpr int32_t kDelay = 512;          // the delay line's tap: 513 samples of delay

    ZQ_Ref<ZQ_Buffer> input;                        // X, the spectrum to gate: N complex values in 2N entries
    ZQ_Ref<ZQ_Buffer> delayed;                      // owned: the signal as the delay line writes it
    ZQ_Ref<ZQ_Buffer> signal;                       // the time-domain signal that the profile is learnt from
    ZQ_Ref<ZQ_Buffer> profile;                      // owned: N/2 + 1 magnitudes
    ZQ_Ref<ZQ_Buffer> gains;                        // owned: N complex gains, unity 2097151
    ZQ_Ref<ZQ_Buffer> output1;                      // owned: X gated with the previous block's filter
    ZQ_Ref<ZQ_Buffer> output2;                      // owned: X gated with this block's filter
    ZQ_Ref<ZQ_Fourier_Transform> analyser;          // owned: the signal's "sin"-windowed spectrum
    ZQ_Ref<ZQ_Fourier_Transform> delayedTransform;  // owned: spectrum of `delayed`
    ZQ_Ref<ZQ_Fourier_Transform> kernelTransform;   // owned: backward, the gains into the filter
    ZQ_Ref<ZQ_Fourier_Transform> firstHalfTransform;   // owned: spectrum of the filter's first half
    ZQ_Ref<ZQ_Fourier_Transform> secondHalfTransform;  // owned: spectrum of its second half
    ZQ_Ref<ZQ_Effect> delayLine;                       // owned: run by the pipe, never by the gate
    bool adapt = false;

    ZQ_Fourier_Noisegate();
    ~ZQ_Fourier_Noisegate() override;

    void process() override;

    // N, the points of every part, or 0 while some part is missing or unsized.
    int32_t points() const;

    static ZQ_value m_i(ZQ_Fourier_Noisegate* self, ZQ_value value);
    static ZQ_value m_o1(ZQ_Fourier_Noisegate* self, ZQ_value value);
    static ZQ_value m_o2(ZQ_Fourier_Noisegate* self, ZQ_value value);
    static ZQ_value m_s(ZQ_Fourier_Noisegate* self, ZQ_value value);
    static ZQ_value m_a(ZQ_Fourier_Noisegate* self, ZQ_value value);
    static ZQ_value m_w(ZQ_Fourier_Noisegate* self, ZQ_value value);
    static ZQ_value m_delete(ZQ_Fourier_Noisegate* self, ZQ_value value);

    static const ZQ_Option options[];

private:
    bool setInput(ZQ_Buffer* buffer);
    void learnGains(int32_t n);
    void splitKernel(int32_t n);
    // out = X conj(H2) + D conj(H3), both scaled by 2^-21, for the bins that fit in `output`.
    void applyFilter(ZQ_Buffer* output, const int32_t* x, int32_t n);
    // The outputs that the gate made on a query, as opposed to those it was given.
    ZQ_Ref<ZQ_Buffer> madeOutputs_[2];
    bool isMadeOutput(ZQ_Buffer* buffer) const;
    void rememberMadeOutput(ZQ_Buffer* buffer);
    void forgetMadeOutput(ZQ_Buffer* buffer);
    static ZQ_value outputOption(ZQ_Fourier_Noisegate* self, ZQ_Ref<ZQ_Buffer>& output, ZQ_value value);
};
