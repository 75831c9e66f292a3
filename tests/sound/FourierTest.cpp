// The fixed-point Fourier transform: its 4-point figures value for value, its sizes and words, the
// window, and every size against a double-precision transform within the bound its arithmetic allows.
#include <cmath>
#include <complex>
#include <random>
#include <string>

#include "ConsoleLine.h"
#include "PipeFixture.h"
#include "ZQ/Fourier/Butterflies.h"
#include "ZQ/Fourier/Transform.h"
#include "ZQ/Fourier/Twiddle.h"

namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using Complex = std::complex<double>;

class FourierTest : public PipeFixture {
protected:
    // A transform of 2^(s+1) points outside any pipe, reading `in`.
    ZQ_Fourier_Transform* transform(ZQ_Buffer* in, int32_t s, const char* direction = "forward") {
        return make<ZQ_Fourier_Transform>("ZQ_Fourier_Transform -i %o -s %i -d %s", in, s, direction);
    }
    static Samples spectrumOf(ZQ_Fourier_Transform* t) { return primaryOf(t->spectrum); }
};

// The three 4-point figures, through a pipe as a script builds them.

struct FourPointRow {
    const char* direction;
    Samples input;  // samples (forward) or interleaved spectrum (backward)
    Samples spectrum;
};

void PrintTo(const FourPointRow& row, std::ostream* os) {
    *os << row.direction << " " << ::testing::PrintToString(row.input);
}

class FourPoint : public FourierTest, public ::testing::WithParamInterface<FourPointRow> {};

TEST_P(FourPoint, MatchesReference) {
    const FourPointRow& row = GetParam();
    ZQ_Soundpipe* pipe = makePipe(static_cast<int32_t>(row.input.size()));
    ZQ_Buffer* in = makeBuffer();
    ZQ_Fourier_Transform* t = transform(in, 1, row.direction);
    run("ZQ_Soundpipe %o -e", pipe, nullptr);
    fill(in->primary, row.input);
    pipe->process();
    EXPECT_THAT(spectrumOf(t), ElementsAreArray(row.spectrum));
}

INSTANTIATE_TEST_SUITE_P(
    Reference, FourPoint,
    ::testing::Values(FourPointRow{"forward", {1000, 1000, 1000, 1000}, {998, 0, 0, 0, 0, 0, 0, 0}},
                      FourPointRow{"forward", {0, 1000, 0, 0}, {249, 0, 0, 249, -249, 0, 0, -249}},
                      FourPointRow{
                          "backward", {0, 0, 1000, 0, 0, 0, 0, 0}, {998, 0, 0, 998, -998, 0, 0, -998}}));

TEST_F(FourierTest, TwiddleTableHoldsTruncatedQuarterTurns) {
    const ZQ_Fourier_Twiddles& tw = ZQ_fourier_twiddles();
    EXPECT_EQ(&tw, &ZQ_fourier_twiddles());  // one table for the program
    EXPECT_EQ(tw.cosine[0], 2147483647);
    EXPECT_EQ(tw.sine[0], 0);
    EXPECT_EQ(tw.cosine[1024], 0);  // cos(pi/2) * (2^31 - 1) is below one unit
    EXPECT_EQ(tw.sine[1024], 2147483647);
    EXPECT_EQ(tw.cosine[512], 1518500249);  // (2^31 - 1) / sqrt(2), truncated
    EXPECT_EQ(tw.cosine[2047], -2147481120);
    EXPECT_EQ(tw.stageCosine[2 + 1], tw.cosine[1024]);
    EXPECT_EQ(tw.stageSine[2048 + 5], tw.sine[5]);
    EXPECT_EQ(tw.reversed[1], 2048);
    EXPECT_EQ(tw.reversed[6] >> 9, 3);  // 110 reversed in three bits is 011
}

TEST_F(FourierTest, SizeMakesAndResizesBothBuffers) {
    ZQ_Fourier_Transform* t = make<ZQ_Fourier_Transform>("ZQ_Fourier_Transform");
    EXPECT_EQ(0, askInt("%o -s", t));
    EXPECT_EQ(nullptr, askObject("%o -w", t));  // no buffers before the first size
    EXPECT_EQ(5, askInt("%o -s 5 -s", t));
    EXPECT_EQ(64, t->history->currentLength());
    EXPECT_EQ(128, t->spectrum->currentLength());
    ZQ_Buffer* first = t->spectrum;
    EXPECT_EQ(first, askObject("%o -w", t));
    t->spectrum->primary[3] = 7;
    EXPECT_EQ(6, askInt("%o -s 6 -s", t));
    EXPECT_EQ(128, t->history->currentLength());
    EXPECT_EQ(256, t->spectrum->currentLength());
    EXPECT_EQ(first, static_cast<ZQ_Buffer*>(t->spectrum));  // resized in place, and cleared
    EXPECT_EQ(0, t->spectrum->primary[3]);
}

TEST_F(FourierTest, WordsOutsideTheirListsChangeNothing) {
    ZQ_Fourier_Transform* t = make<ZQ_Fourier_Transform>("ZQ_Fourier_Transform");
    EXPECT_STREQ("forward", askText("%o -d", t));
    EXPECT_STREQ("forward", askText("%o -d Backward -d", t));
    EXPECT_STREQ("backward", askText("%o -d backward -d", t));
    EXPECT_STREQ("none", askText("%o -win", t));
    EXPECT_STREQ("none", askText("%o -win Sin -win", t));
    EXPECT_STREQ("sin", askText("%o -win sin -win", t));
    EXPECT_STREQ("sin", askText("%o -win hann -win", t));
}

TEST_F(FourierTest, SinWindowWeighsTheOldestSampleZeroAndTheMiddleOne) {
    constexpr int32_t s = 3, n = 16;
    ZQ_Buffer* in = makeBuffer(n);
    ZQ_Fourier_Transform* windowed = transform(in, s);
    run("%o -win sin", windowed);
    ZQ_Fourier_Transform* plain = transform(in, s);

    in->primary[0] = 1 << 29;  // the oldest sample of the block
    windowed->process();
    EXPECT_THAT(spectrumOf(windowed), ::testing::Each(0));

    std::fill(in->primary, in->primary + n, 0);
    in->primary[n / 2] = 1 << 29;
    windowed->process();
    plain->process();
    EXPECT_THAT(spectrumOf(windowed), ElementsAreArray(spectrumOf(plain)));
    EXPECT_NE(spectrumOf(plain), Samples(2 * n, 0));
}

TEST_F(FourierTest, HistoryKeepsTheLastNSamplesOldestFirst) {
    // Blocks of 3 into a 4-point transform: each spectrum is that of the last four samples in order.
    ZQ_Buffer* in = makeBuffer(3);
    ZQ_Fourier_Transform* ring = transform(in, 1);
    ZQ_Buffer* whole = makeBuffer(4);
    ZQ_Fourier_Transform* direct = transform(whole, 1);
    const Samples stream{5000, -300, 7000, 12000, 0, -9000, 4000, 100, 2500};
    for (std::size_t block = 0; block < 3; ++block) {
        std::copy_n(stream.begin() + 3 * block, 3, in->primary);
        ring->process();
        const std::size_t end = 3 * block + 3;
        std::fill(whole->primary, whole->primary + 4, 0);
        for (std::size_t j = 0; j < 4 && j < end; ++j) whole->primary[3 - j] = stream[end - 1 - j];
        direct->process();
        EXPECT_THAT(spectrumOf(ring), ElementsAreArray(spectrumOf(direct))) << "block " << block;
    }
}

// Every size against the sums computed in double precision, from random blocks at full scale.
//
// Forward, the error of each output is at most 3 (s + 1) in magnitude. Per stage a value gains at most
// 0.71 from halving p (half a unit in each part), 1.42 from the four products' upper halves (within one
// unit in each part of t) and |q| (1 + sqrt 2) / 2^32 <= 0.6 from the factors' scale and truncation
// (|q| <= 2^30, as each stage averages), 2.73 in all; a later stage averages the errors of its two inputs
// and adds its own, so they sum over the s + 1 stages.
//
// Backward, nothing is halved: each stage doubles the errors it is given and adds at most
// 2 (1.42 + |q| (1 + sqrt 2) / 2^32) <= 3.7, |q| staying below 2^30 for spectra of parts below 2^30 / N;
// over the stages that is below 3.7 N.
std::vector<Complex> exactTransform(const std::vector<Complex>& x, double scale) {
    const std::size_t n = x.size();
    constexpr double kPi = 3.141592653589793;
    std::vector<Complex> turn(n);
    for (std::size_t m = 0; m < n; ++m) turn[m] = std::polar(1.0, 2 * kPi * static_cast<double>(m) / n);
    std::vector<Complex> out(n);
    for (std::size_t k = 0; k < n; ++k) {
        Complex sum = 0;
        for (std::size_t j = 0; j < n; ++j) sum += x[j] * turn[j * k % n];
        out[k] = sum * scale;
    }
    return out;
}

double largestError(const ZQ_Fourier_Transform* t, const std::vector<Complex>& exact) {
    double worst = 0;
    for (std::size_t k = 0; k < exact.size(); ++k) {
        const Complex got(t->spectrum->primary[2 * k], t->spectrum->primary[2 * k + 1]);
        worst = std::max(worst, std::abs(got - exact[k]));
    }
    return worst;
}

class EverySize : public FourierTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(EverySize, ForwardStaysWithinItsBound) {
    const int32_t s = GetParam(), n = 2 << s;
    ZQ_Buffer* in = makeBuffer(n);
    ZQ_Fourier_Transform* t = transform(in, s);
    std::mt19937 random(1234 + s);
    std::uniform_int_distribution<int32_t> sample(-(1 << 30), 1 << 30);
    std::vector<Complex> x(n);
    for (int32_t j = 0; j < n; ++j) x[j] = in->primary[j] = sample(random);
    t->process();
    EXPECT_LE(largestError(t, exactTransform(x, 1.0 / n)), 3.0 * (s + 1));
}

TEST_P(EverySize, BackwardStaysWithinItsBound) {
    const int32_t s = GetParam(), n = 2 << s;
    ZQ_Buffer* in = makeBuffer(2 * n);
    ZQ_Fourier_Transform* t = transform(in, s, "backward");
    std::mt19937 random(4321 + s);
    const int32_t part = (1 << 30) / n;
    std::uniform_int_distribution<int32_t> value(-part, part);
    std::vector<Complex> x(n);
    for (int32_t j = 0; j < n; ++j) {
        in->primary[2 * j] = value(random);
        in->primary[2 * j + 1] = value(random);
        x[j] = Complex(in->primary[2 * j], in->primary[2 * j + 1]);
    }
    t->process();
    EXPECT_LE(largestError(t, exactTransform(x, 1.0)), 3.7 * n);
}

TEST_P(EverySize, ForwardThenBackwardGivesTheBlockBackReversed) {
    // Both directions turn the same way (the 4-point figures fix that), so the round trip gives sample
    // (N - n) mod N at n: sample 0 stays, the rest come back in reverse order. The forward errors
    // (3 (s + 1) each) come back summed over N bins, plus the backward ones.
    const int32_t s = GetParam(), n = 2 << s;
    ZQ_Buffer* in = makeBuffer(n);
    ZQ_Fourier_Transform* forward = transform(in, s);
    ZQ_Fourier_Transform* backward = transform(static_cast<ZQ_Buffer*>(forward->spectrum), s, "backward");
    std::mt19937 random(99 + s);
    std::uniform_int_distribution<int32_t> sample(-(1 << 30), 1 << 30);
    for (int32_t j = 0; j < n; ++j) in->primary[j] = sample(random);
    forward->process();
    backward->process();
    double worst = 0;
    for (int32_t j = 0; j < n; ++j) {
        const double expected = in->primary[(n - j) % n];
        const Complex got(backward->spectrum->primary[2 * j], backward->spectrum->primary[2 * j + 1]);
        worst = std::max(worst, std::abs(got - expected));
    }
    EXPECT_LE(worst, (3.0 * (s + 1) + 3.7) * n);
}

TEST_P(EverySize, TheProcessorsButterfliesEqualThePlainOnes) {
    // Any 32-bit values, wrapping sums included, in both directions.
    const int32_t n = 2 << GetParam();
    std::mt19937 random(7 + GetParam());
    std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX);
    for (bool backward : {false, true}) {
        std::vector<int32_t> chosen(2 * n), plain;
        for (int32_t& v : chosen) v = any(random);
        plain = chosen;
        ZQ_fourier_butterflies(chosen.data(), n, backward);
        ZQ_fourier_butterflies_portable(plain.data(), n, backward);
        EXPECT_EQ(plain, chosen) << (backward ? "backward" : "forward");
    }
}

INSTANTIATE_TEST_SUITE_P(TwoTo4096Points, EverySize, ::testing::Range(0, ZQ_Fourier_Transform::kMaxSize + 1),
                         [](const auto& info) { return std::to_string(2 << info.param) + "points"; });

// What a console is told, and what stays as it was.

class FourierConsole : public WithConsole<FourierTest> {};

TEST_F(FourierConsole, SizesBeyondTheTableAreRefused) {
    ZQ_Fourier_Transform* t = make<ZQ_Fourier_Transform>("ZQ_Fourier_Transform -s 4");
    const std::string self = "ZQ_Fourier_Transform " + handle(t);
    for (const char* size : {"12", "-1", "2147483647", "-2147483648"}) {
        SCOPED_TRACE(size);
        EXPECT_THAT(
            console(self + " -s " + size + " -s", ZQ_ERROR_COMMAND_NOT_PARAM),
            HasSubstr("spcpp: param 's': the size runs from 0 to 11 (2 to 4096 points); it stays as it was"));
        EXPECT_EQ(4, t->size);
        EXPECT_EQ(32, t->history->currentLength());
    }
    EXPECT_EQ("", console(self + " -s 11 -s"));
    EXPECT_EQ("11", answer);
}

TEST_F(FourierConsole, TheSpectrumIsABufferOtherEffectsTake) {
    ZQ_Buffer* in = makeBuffer(8);
    ZQ_Fourier_Transform* forward = transform(in, 2);
    const std::string spectrum = handle(forward->spectrum);
    EXPECT_EQ("", console("ZQ_Fourier_Transform " + handle(forward) + " -w"));
    EXPECT_EQ(spectrum, answer);
    EXPECT_EQ("", console("ZQ_Buffer " + spectrum + " -l"));
    EXPECT_EQ("16", answer);
    ZQ_Fourier_Transform* backward = make<ZQ_Fourier_Transform>("ZQ_Fourier_Transform -d backward -s 2");
    EXPECT_EQ("", console("ZQ_Fourier_Transform " + handle(backward) + " -i " + spectrum + " -i"));
    EXPECT_EQ(spectrum, answer);
    // A console that deletes the spectrum leaves both transforms skipping their work.
    EXPECT_EQ("", console("ZQ_Buffer " + spectrum + " -delete"));
    forward->process();
    backward->process();
    EXPECT_EQ(nullptr, static_cast<ZQ_Buffer*>(backward->input));
    EXPECT_EQ("", console("ZQ_Fourier_Transform " + handle(forward) + " -w"));
    EXPECT_EQ("0x0", answer);
    // The next size gives it a new one.
    EXPECT_EQ("", console("ZQ_Fourier_Transform " + handle(forward) + " -s 2 -w"));
    EXPECT_NE("0x0", answer);
}

TEST_F(FourierConsole, ATransformWithoutSizeOrInputSkipsItsBlocks) {
    ZQ_Soundpipe* pipe = makePipe(64);
    ZQ_Buffer* in = makeBuffer();
    ZQ_Fourier_Transform* unsized = make<ZQ_Fourier_Transform>("ZQ_Fourier_Transform -i %o", in);
    ZQ_Fourier_Transform* unfed = make<ZQ_Fourier_Transform>("ZQ_Fourier_Transform -s 3");
    run("ZQ_Soundpipe %o -e", pipe, nullptr);
    in->primary[0] = 1000;
    pipe->process();
    EXPECT_EQ(nullptr, static_cast<ZQ_Buffer*>(unsized->spectrum));
    EXPECT_THAT(spectrumOf(unfed), ::testing::Each(0));
    // A buffer resized under a transform is not read past its end.
    run("%o -s 5", unsized);
    run("ZQ_Buffer %o -l 3", static_cast<ZQ_Buffer*>(unsized->spectrum));
    pipe->process();
    EXPECT_EQ(0, unsized->points());
}

}  // namespace
