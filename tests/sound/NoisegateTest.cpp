// The spectral noise gate: how its input sizes its parts, passing a spectrum with an empty profile,
// learning a steady signal, its outputs' ownership, refusals, and blocks that allocate nothing.
#include <cmath>
#include <random>
#include <string>

#include "ConsoleLine.h"
#include "PipeFixture.h"
#include "ZQ/Core/LiveObjects.h"
#include "ZQ/Fourier/Noisegate.h"
#include "tests/support/RealtimeChecks.h"

namespace {

using ::testing::Each;
using ::testing::HasSubstr;

constexpr int32_t kUnity = ZQ_Fourier_Noisegate::kUnityGain;

// A pipe of N-sample blocks: a signal, its forward transform, and a gate over that spectrum that
// learns from the same signal, as a script sets one up.
class NoisegateTest : public PipeFixture {
protected:
    void build(int32_t n) {
        points = n;
        pipe = makePipe(n);
        signal = makeBuffer();
        int32_t s = 0;
        while ((2 << s) < n) ++s;
        analysis = make<ZQ_Fourier_Transform>("ZQ_Fourier_Transform -i %o -s %i", signal, s);
        gate = make<ZQ_Fourier_Noisegate>("ZQ_Fourier_Noisegate -i %o -s %o", spectrumOf(analysis), signal);
        out1 = static_cast<ZQ_Buffer*>(askObject("%o -o1", gate));
        out2 = static_cast<ZQ_Buffer*>(askObject("%o -o2", gate));
        run("ZQ_Soundpipe %o -e", pipe, nullptr);
    }
    static ZQ_Buffer* spectrumOf(ZQ_Fourier_Transform* t) { return t->spectrum; }
    Samples spectrumIn() const { return primaryOf(analysis->spectrum); }
    // A block of random samples within `amplitude`.
    void noise(int32_t amplitude) {
        std::uniform_int_distribution<int32_t> sample(-amplitude, amplitude);
        for (int32_t j = 0; j < points; ++j) signal->primary[j] = sample(random);
    }

    std::mt19937 random{2024};
    int32_t points = 0;
    ZQ_Soundpipe* pipe = nullptr;
    ZQ_Buffer* signal = nullptr;
    ZQ_Fourier_Transform* analysis = nullptr;
    ZQ_Fourier_Noisegate* gate = nullptr;
    ZQ_Buffer* out1 = nullptr;
    ZQ_Buffer* out2 = nullptr;
};

TEST_F(NoisegateTest, InputSizesEveryPart) {
    ZQ_Buffer* spectrum = makeBuffer(64);  // N = 32
    auto* g = make<ZQ_Fourier_Noisegate>("ZQ_Fourier_Noisegate");
    EXPECT_EQ(5, g->analyser->size);
    EXPECT_EQ(0, g->firstHalfTransform->points());  // no size before the input
    EXPECT_EQ(0, g->points());
    EXPECT_EQ(spectrum, askObject("%o -i %o -i", g, spectrum));
    EXPECT_EQ(32, g->points());
    const ZQ_Fourier_Transform* parts[] = {g->analyser, g->delayedTransform, g->kernelTransform,
                                           g->firstHalfTransform, g->secondHalfTransform};
    for (const ZQ_Fourier_Transform* part : parts) EXPECT_EQ(4, part->size);
    EXPECT_STREQ("backward", askText("ZQ_Fourier_Transform %o -d",
                                     static_cast<ZQ_Fourier_Transform*>(g->kernelTransform)));
    EXPECT_STREQ("sin",
                 askText("ZQ_Fourier_Transform %o -win", static_cast<ZQ_Fourier_Transform*>(g->analyser)));
    auto* profile = static_cast<ZQ_Buffer*>(askObject("%o -w", g));
    ASSERT_EQ(profile, static_cast<ZQ_Buffer*>(g->profile));
    EXPECT_THAT(primaryOf(profile), ::testing::ElementsAreArray(Samples(17, 0)));
    Samples flat;
    for (int32_t k = 0; k < 32; ++k) flat.insert(flat.end(), {kUnity, 0});
    EXPECT_EQ(flat, primaryOf(g->gains));
    EXPECT_EQ(0, askInt("%o -a", g));
    EXPECT_EQ(1, askInt("%o -a 7 -a", g));
}

TEST_F(NoisegateTest, EmptyProfilePassesTheSpectrum) {
    build(64);
    Samples previous;
    for (int block = 0; block < 6; ++block) {
        noise(1 << 28);
        pipe->process();
        const Samples x = spectrumIn(), passed = primaryOf(out2);
        ASSERT_EQ(x.size(), passed.size());
        // The filter's spectrum is unity (2^21) within a few units in every bin, as the fixed-point
        // transforms leave it; each bin passes within that part of its magnitude, and truncation.
        for (std::size_t j = 0; j < x.size(); j += 2) {
            const double in = std::hypot(double(x[j]), double(x[j + 1]));
            const double error = std::hypot(double(passed[j]) - x[j], double(passed[j + 1]) - x[j + 1]);
            EXPECT_LE(error, 1.5 + in * 16.0 / 2097152.0) << "block " << block << " bin " << j / 2;
        }
        // With the gains the same every block, the previous block's filter is this block's.
        if (block > 0) {
            EXPECT_EQ(passed, primaryOf(out1)) << "block " << block;
        }
        for (int32_t j = 0; j < 128; j += 2) EXPECT_EQ(kUnity, gate->gains->primary[j]) << "block " << block;
    }
}

TEST_F(NoisegateTest, SteadyInputIsLearntTenPercentABlock) {
    build(32);
    run("%o -a 1", gate);
    noise(1 << 29);  // the same block over and over: a steady signal of period N
    std::vector<double> expected(17, 0.0);
    for (int block = 1; block <= 40; ++block) {
        pipe->process();
        const int32_t* a = gate->analyser->spectrum->primary;
        for (int32_t k = 0; k <= 16; ++k) {
            const double m = std::hypot(double(a[2 * k]), double(a[2 * k + 1]));
            const double old = expected[k];
            expected[k] = std::trunc(old + (m - old) * 0.1);
            const double mm = std::max(m, old);
            const int32_t gain =
                static_cast<int32_t>((mm == 0 ? 1.0 : (mm - old) / mm) * 2147483647.0 / 1024.0);
            ASSERT_EQ(expected[k], gate->profile->primary[k]) << "block " << block << " bin " << k;
            ASSERT_EQ(gain, gate->gains->primary[2 * k]) << "block " << block << " bin " << k;
            if (k > 0) {
                ASSERT_EQ(gain, gate->gains->primary[2 * (32 - k)]);
            }
            if (block == 40) {
                EXPECT_NEAR(gate->profile->primary[k], m, 0.02 * m + 10) << "bin " << k;
            }
        }
    }
    // Learnt, the same noise is shut: what passes is a small part of what came in.
    double in = 0, out = 0;
    for (int32_t v : spectrumIn()) in += double(v) * v;
    for (int32_t v : primaryOf(out2)) out += double(v) * v;
    EXPECT_LT(out, 0.05 * in);
    // Learning off keeps the profile as it is.
    run("%o -a 0", gate);
    const Samples learnt = primaryOf(gate->profile);
    noise(1 << 20);
    pipe->process();
    EXPECT_EQ(learnt, primaryOf(gate->profile));
}

TEST_F(NoisegateTest, TheDelayLineHandsOnTheSignal513SamplesLate) {
    build(256);
    ASSERT_NE(nullptr, static_cast<ZQ_Effect*>(gate->delayLine));
    // The pipe runs the delay line behind the gate, so the gate reads it a block later.
    EXPECT_EQ(
        static_cast<ZQ_Effect*>(gate->delayLine),
        askObject("ZQ_Effect %o -before", static_cast<ZQ_Fourier_Transform*>(gate->secondHalfTransform)));
    signal->primary[0] = 536870912;
    Samples delayed;
    for (int block = 0; block < 3; ++block) {
        pipe->process();
        const Samples part = primaryOf(gate->delayed);
        delayed.insert(delayed.end(), part.begin(), part.end());
        signal->primary[0] = 0;
    }
    Samples expected(768, 0);
    expected[513] = 536870847;  // the one-sample figure of a tap at full gain and amplitude
    EXPECT_EQ(expected, delayed);
}

TEST_F(NoisegateTest, ANewInputClearsTheProfile) {
    build(32);
    run("%o -a 1", gate);
    noise(1 << 29);
    pipe->process();
    EXPECT_NE(primaryOf(gate->profile), Samples(17, 0));
    run("%o -i %o", gate, spectrumOf(analysis));
    EXPECT_EQ(primaryOf(gate->profile), Samples(17, 0));
}

TEST_F(NoisegateTest, OddProfilesSaturateInsteadOfOverflowing) {
    // A script can write anything into the profile it is shown; gains and outputs then hold at the ends
    // of the 32-bit range.
    build(32);
    noise(1 << 12);
    for (int32_t k = 0; k <= 16; ++k) gate->profile->primary[k] = k % 2 ? INT32_MIN : INT32_MAX;
    pipe->process();
    pipe->process();
    EXPECT_EQ(INT32_MAX, gate->gains->primary[2]);  // (m - p) / m far above 1
    EXPECT_EQ(0, gate->gains->primary[0]);          // p above any magnitude: shut
}

// Ownership of the outputs and the refusals a console sees.

class NoisegateConsole : public WithConsole<NoisegateTest> {};

TEST_F(NoisegateConsole, InputsThatAreNoSpectrumOfTwoToThe10PointsAreRefused) {
    auto* g = make<ZQ_Fourier_Noisegate>("ZQ_Fourier_Noisegate");
    ZQ_Buffer* good = makeBuffer(16);
    run("%o -i %o", g, good);
    const std::string self = "ZQ_Fourier_Noisegate " + handle(g);
    struct Row {
        int32_t length;
        const char* line;
    };
    constexpr char kNotASpectrum[] =
        "spcpp: param 'i': the spectrum needs 2N entries for N points, N a power of two from 2 to 1024; the "
        "input stays as it was";
    const Row rows[] = {
        {6, kNotASpectrum},
        {2, kNotASpectrum},
        {0, kNotASpectrum},
        {4096, kNotASpectrum},
        {-1, "spcpp: param 'i': the spectrum needs a length of its own, not its pipe's"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.length);
        ZQ_Buffer* odd = row.length == -1 ? makeBuffer() : makeBuffer(row.length);
        EXPECT_THAT(console(self + " -i " + handle(odd) + " -i", ZQ_ERROR_COMMAND_NOT_PARAM),
                    HasSubstr(row.line));
        EXPECT_EQ(good, static_cast<ZQ_Buffer*>(g->input));  // the input and every size stay
        EXPECT_EQ(8, g->points());
    }
    for (int32_t length : {4, 2048}) {
        ZQ_Buffer* fits = makeBuffer(length);
        EXPECT_EQ("", console(self + " -i " + handle(fits) + " -i"));
        EXPECT_EQ(handle(fits), answer);
        EXPECT_EQ(length / 2, g->points());
    }
    EXPECT_THAT(console(self + " -i " + handle(g), ZQ_ERROR_COMMAND_NOT_FOUND),
                HasSubstr("is not a ZQ_Buffer"));
}

TEST_F(NoisegateConsole, TheGateOwnsItsOutputs) {
    auto* g = make<ZQ_Fourier_Noisegate>("ZQ_Fourier_Noisegate");
    const std::string self = "ZQ_Fourier_Noisegate " + handle(g);
    EXPECT_EQ("", console(self + " -o1"));
    EXPECT_EQ("0x0", answer);  // no input, no length to make one of
    ZQ_Buffer* spectrum = makeBuffer(32);
    run("%o -i %o", g, spectrum);
    EXPECT_EQ("", console(self + " -o1"));
    auto* made = static_cast<ZQ_Buffer*>(g->output1);
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(handle(made), answer);
    EXPECT_EQ(32, made->currentLength());
    EXPECT_EQ("", console("ZQ_Buffer " + answer + " -l"));  // a console can reach it

    // Given outputs are the gate's while they are set: one it made goes when replaced, a given one
    // goes back to its maker, and those set when the gate goes go with it.
    ZQ_Buffer* given = nullptr;
    ZQ_Buffer* replaced = nullptr;
    run("ZQ_Buffer -l 32", &given);
    run("ZQ_Buffer -l 32", &replaced);
    ZQ_live_add(given);
    ZQ_live_add(replaced);
    run("%o -o1 %o -o2 %o", g, replaced, replaced);
    EXPECT_EQ(nullptr, ZQ_live_find(made));
    run("%o -o1 %o -o2 %o", g, given, given);
    EXPECT_NE(nullptr, ZQ_live_find(replaced));
    delete replaced;
    destroy(g);
    EXPECT_EQ(nullptr, ZQ_live_find(given));  // set as both outputs, deleted once
}

TEST_F(NoisegateConsole, DeletedPartsLeaveTheGateSkipping) {
    build(32);
    noise(1 << 28);
    pipe->process();
    EXPECT_EQ("", console("ZQ_Buffer " + handle(static_cast<ZQ_Buffer*>(gate->profile)) + " -delete"));
    EXPECT_EQ(0, gate->points());
    pipe->process();
    EXPECT_EQ("", console("ZQ_Buffer " + handle(spectrumOf(analysis)) + " -delete"));
    pipe->process();
    // A new input brings a new profile.
    run("%o -s 4", analysis);
    run("%o -i %o", gate, spectrumOf(analysis));
    EXPECT_EQ(32, gate->points());
    pipe->process();
}

// The audio thread's promise for the gate and its five transforms.

TEST_F(NoisegateTest, BlocksAllocateNothingAndCallNoKernel) {
    build(256);
    run("%o -a 1", gate);
    auto blocks = [this] {
        for (int block = 0; block < 16; ++block) {
            if (block == 9) gate->on = false;
            if (block == 12) gate->on = true;
            for (int32_t j = 0; j < points; ++j) signal->primary[j] = (j * 7919 % 2001 - 1000) << 16;
            pipe->process();
        }
    };
    EXPECT_TRUE(zq_test::allocatesNothing(blocks));
    EXPECT_TRUE(zq_test::makesNoSystemCalls(blocks));
}

}  // namespace
