// The basic effects: first-order high-pass and low-pass, copy and zero, bit for bit.
#include <climits>
#include <cmath>
#include <string>
#include <tuple>

#include "PipeFixture.h"
#include "ZQ/Effect/Copy.h"
#include "ZQ/Effect/Hipass.h"
#include "ZQ/Effect/Lopass.h"
#include "ZQ/Effect/Zero.h"

namespace {

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// This is 2^29, so the first expected value is easy to derive: from state 0 the filter moves by
// kStep * kCoefficient1k / 2^32 = 535616699 / 8 = 66952087.4, kept as 66952087.
constexpr int32_t kStep = 536870912;             // half of full scale
// The value is a fraction of 2^32. With w = 2 * pi * 1000 / 44100 = 0.142476, the fraction w / (1
// + w) is 0.124708, which gives 535616699.
constexpr uint32_t kCoefficient1k = 535616699u;  // 1000 Hz at 44100 Hz
const Samples kStepBlock{kStep, kStep, kStep, kStep};
// From state 0, a step of four samples of kStep.
const Samples kHipassOfStep{469918825, 411316197, 360021785, 315124195};
// Each value here plus the high-pass value at the same position gives kStep, for example 66952087
// + 469918825 = 536870912. The second value adds the coefficient's share of the remaining
// distance: 469918825 * 0.124708 is about 58602628, and 66952087 + 58602628 = 125554715. The two
// lists can only change together.
const Samples kLopassOfStep{66952087, 125554715, 176849127, 221746717};
// Equals the last entry of kLopassOfStep. The high-pass ends on the same state, because its output
// is the input minus this value: 536870912 - 221746717 = 315124195.
constexpr int32_t kStateAfterStep = 221746717;
// The next four high-pass outputs of the same step, continuing from kStateAfterStep.
const Samples kHipassOfStepContinued{275825693, 241428028, 211320026, 184966732};

class FilterTest : public PipeFixture {
protected:
    // A pipe of `blockLength` with an input and an output buffer that follow it.
    void buildPipe(int32_t blockLength) {
        // The pipe has to come first: the buffer commands below give no length, so the buffers
        // take theirs from the pipe's block length.
        pipe = makePipe(blockLength);
        in = makeBuffer();
        out = makeBuffer();
    }

    // Needs buildPipe() first, since it binds the current `in` and `out`. The clock is set before
    // the cutoff, so the coefficient is ready when the command returns.
    ZQ_FirstOrderFilter* filter(const char* className, int32_t clock, int32_t frequency) {
        // A local string is enough here, because run() copies the text into storage that lasts as
        // long as the test.
        const std::string command = std::string(className) + " -i %o -o %o -clock %i -f %i";
        return make<ZQ_FirstOrderFilter>(command.c_str(), in, out, clock, frequency);
    }

    // Runs one block and returns a copy of the output plane, so later blocks do not change a
    // result already taken. The input must not be longer than the buffer, as fill() copies every
    // value without a length check. Filter state carries over from one call to the next.
    Samples blockOf(const Samples& input) {
        fill(in->primary, input);
        EXPECT_EQ(0, pipe->process());
        return primaryOf(out);
    }

    // The fixture's owned list deletes these objects, not this class. After destroy() the matching
    // pointer is stale until buildPipe() sets it again.
    ZQ_Soundpipe* pipe = nullptr;
    ZQ_Buffer* in = nullptr;
    ZQ_Buffer* out = nullptr;
};

// Coefficients for sample rate and cutoff, whichever of the two is set last.

struct CoefficientRow {
    int32_t clock;
    int32_t frequency;
    uint32_t coefficient;
};

// GoogleTest finds this overload by argument type and uses it when it prints the parameter;
// without it a failure would show the raw bytes of the struct.
void PrintTo(const CoefficientRow& row, std::ostream* os) {
    *os << row.clock << " Hz, " << row.frequency << " Hz";
}

// Combine() supplies the tuple: two class names times six rows give twelve cases, so both filters
// are held to the same coefficient table.
class FilterCoefficient : public PipeFixture,
                          public ::testing::WithParamInterface<std::tuple<const char*, CoefficientRow>> {};

TEST_P(FilterCoefficient, MatchesReference) {
    const std::string className = std::get<0>(GetParam());
    const CoefficientRow& row = std::get<1>(GetParam());

    // No pipe or buffer exists in this test, so the coefficient has to be computed while the
    // command sets the options, not when a block runs.
    auto* clockFirst =
        make<ZQ_FirstOrderFilter>((className + " -clock %i -f %i").c_str(), row.clock, row.frequency);
    EXPECT_EQ(row.coefficient, clockFirst->coefficient.load());
    auto* clockLast =
        make<ZQ_FirstOrderFilter>((className + " -f %i -clock %i").c_str(), row.frequency, row.clock);
    EXPECT_EQ(row.coefficient, clockLast->coefficient.load());
    // Reads the cutoff back from the filter that got it before the clock, to show that setting the
    // clock afterwards did not alter it.
    EXPECT_EQ(row.frequency, askInt("%o -f", clockLast));
}

INSTANTIATE_TEST_SUITE_P(References, FilterCoefficient,
                         ::testing::Combine(::testing::Values("ZQ_Effect_Hipass", "ZQ_Effect_Lopass"),
                                            ::testing::Values(CoefficientRow{44100, 1000, 535616699u},
                                                              CoefficientRow{44100, 20, 12203807u},
                                                              CoefficientRow{44100, 20000, 3179251445u},
                                                              CoefficientRow{48000, 1000, 497135075u},
                                                              CoefficientRow{48000, 20000, 3107854370u},
                                                              CoefficientRow{96000, 20, 5614749u})),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores and must
                             // be unique in the suite. Skipping the ten characters of "ZQ_Effect_"
                             // gives names such as Hipass_44100_1000.
                             const CoefficientRow& row = std::get<1>(info.param);
                             return std::string(std::get<0>(info.param) + 10) + "_" +
                                    std::to_string(row.clock) + "_" + std::to_string(row.frequency);
                         });

TEST_F(FilterTest, FractionalCutoffIsTruncatedToWholeHertz) {
    // The fraction is written in the command text here and passed as a double through %f below.
    // Both ways must give 1000 and the coefficient of exactly 1000 Hz.
    auto* literal = make<ZQ_FirstOrderFilter>("ZQ_Effect_Hipass -clock 44100 -f 1000.9");
    EXPECT_EQ(1000, askInt("%o -f", literal));
    EXPECT_EQ(kCoefficient1k, literal->coefficient.load());
    auto* placeholder = make<ZQ_FirstOrderFilter>("ZQ_Effect_Lopass -clock 44100 -f %f", 1000.9);
    EXPECT_EQ(1000, askInt("%o -f", placeholder));
    EXPECT_EQ(kCoefficient1k, placeholder->coefficient.load());
}

TEST_F(FilterTest, CoefficientFollowsClockAndSurvivesCutoffZero) {
    auto* hipass = make<ZQ_FirstOrderFilter>("ZQ_Effect_Hipass -f 1000");
    EXPECT_EQ(0u, hipass->coefficient.load());  // no clock yet
    ASSERT_EQ(ZQ_OK, run("%o -clock 44100", hipass));
    EXPECT_EQ(535616699u, hipass->coefficient.load());
    ASSERT_EQ(ZQ_OK, run("ZQ_Effect %o -clock 48000", hipass));
    EXPECT_EQ(497135075u, hipass->coefficient.load());

    // One command sets the cutoff to 0 and then queries it, so the stored cutoff does become 0
    // while the coefficient stays at its 48000 Hz value.
    EXPECT_EQ(0, askInt("%o -f 0 -f", hipass));
    EXPECT_EQ(497135075u, hipass->coefficient.load());
    ASSERT_EQ(ZQ_OK, run("%o -clock 44100", hipass));  // nothing to compute without a cutoff
    EXPECT_EQ(497135075u, hipass->coefficient.load());
    // The result is the table's value for 44100 Hz and 20000 Hz, not 3107854370 for 48000 Hz. So
    // the clock set while the cutoff was 0 was stored, even though no coefficient was computed
    // then.
    ASSERT_EQ(ZQ_OK, run("%o -f 20000", hipass));
    EXPECT_EQ(3179251445u, hipass->coefficient.load());
    ASSERT_EQ(ZQ_OK, run("%o -clock 0", hipass));
    EXPECT_EQ(3179251445u, hipass->coefficient.load());
}

// The host's rate reaches the filters through -clock; a rate they cannot serve leaves them filtering
// as before, never silent.
TEST_F(FilterTest, UnusableClockKeepsTheCoefficient) {
    buildPipe(4);
    ZQ_FirstOrderFilter* hipass = filter("ZQ_Effect_Hipass", 44100, 1000);
    // 2147483648.0 is one more than INT32_MAX, the smallest whole rate that no longer fits the
    // clock. Converting it, NAN or an infinity to int32_t is undefined in C++, so the range has to
    // be checked before the conversion.
    const double rates[] = {NAN, INFINITY, -INFINITY, 1e10, 2147483648.0, -48000.0, 0.0};
    for (const double rate : rates) {
        ASSERT_EQ(ZQ_OK, run("ZQ_Effect %o -clock %f", hipass, rate));
        EXPECT_EQ(44100, hipass->clock) << rate;
        EXPECT_EQ(kCoefficient1k, hipass->coefficient.load()) << rate;
    }
    // The same limit again, this time as digits in the command text instead of a double argument.
    ASSERT_EQ(ZQ_OK, run("ZQ_Effect %o -clock 2147483648", hipass));
    EXPECT_EQ(kCoefficient1k, hipass->coefficient.load());
    // No block has run before this one, so the state is still 0 and the full step response shows
    // that the filter kept working through all the refused rates.
    EXPECT_THAT(blockOf(kStepBlock), ElementsAreArray(kHipassOfStep));
}

// Deleting a buffer that effects read or write clears their references: the pipe runs on without it
// and the effects answer no buffer.
struct BufferReader {
    const char* command;  // with %o for the input, then the output
    bool readsInput;
};

void PrintTo(const BufferReader& row, std::ostream* os) { *os << row.command; }

class DeletedBuffer : public FilterTest, public ::testing::WithParamInterface<BufferReader> {};

TEST_P(DeletedBuffer, LeavesItsEffectsWithoutIt) {
    // Each pass builds its own pipe, buffers and effect, because the pass before it has deleted
    // one of the buffers.
    for (const bool deleteInput : {true, false}) {
        SCOPED_TRACE(deleteInput ? "input deleted" : "output deleted");
        buildPipe(4);
        // The number of arguments must match the %o marks in the command. With `in` passed to a
        // command that has only an output, the effect would be bound to the wrong buffer.
        ZQ_Effect* effect = GetParam().readsInput ? make<ZQ_Effect>(GetParam().command, in, out)
                                                  : make<ZQ_Effect>(GetParam().command, out);
        // The clock goes to all four effects through the base class name, so those that have no
        // use for a rate must still accept it.
        ASSERT_EQ(ZQ_OK, run("ZQ_Effect %o -clock 44100", effect));
        fill(in->primary, kStepBlock);
        // One block runs with both buffers in place, so the deletion below meets an effect that
        // has already been used.
        pipe->process();
        // An effect without an input has nothing to lose when the input goes. The objects of this
        // pass stay in the owned list, and TearDown() deletes them.
        if (deleteInput && !GetParam().readsInput) continue;

        ZQ_Buffer* survivor = deleteInput ? out : in;
        destroy(deleteInput ? in : out);
        EXPECT_EQ(0, pipe->process());
        if (GetParam().readsInput) {
            EXPECT_EQ(deleteInput ? nullptr : survivor, askObject("%o -i", effect));
        }
        EXPECT_EQ(deleteInput ? survivor : nullptr, askObject("%o -o", effect));
        // The effect and the buffer go before the pipe they were made in, the same order
        // TearDown() keeps.
        destroy(effect);
        destroy(survivor);
        destroy(pipe);
    }
}

INSTANTIATE_TEST_SUITE_P(Effects, DeletedBuffer,
                         ::testing::Values(BufferReader{"ZQ_Effect_Copy -i %o -o %o", true},
                                           BufferReader{"ZQ_Effect_Hipass -i %o -o %o -f 1000", true},
                                           BufferReader{"ZQ_Effect_Lopass -i %o -o %o -f 1000", true},
                                           BufferReader{"ZQ_Effect_Zero -o %o", false}),
                         [](const auto& info) { return std::string(info.param.command + 10, 4); });

TEST_F(FilterTest, NewFilterIsSilentAndUnconfigured) {
    buildPipe(4);
    auto* hipass = make<ZQ_FirstOrderFilter>("ZQ_Effect_Hipass");
    EXPECT_EQ(nullptr, askObject("%o -i", hipass));
    EXPECT_EQ(nullptr, askObject("%o -o", hipass));
    EXPECT_EQ(0, askInt("%o -f", hipass));
    EXPECT_EQ(0u, hipass->coefficient.load());
    EXPECT_EQ(0, hipass->state);
    // The command sets the input and queries it at once, so the arguments are the filter, the
    // buffer and then the address that askObject() adds for the answer.
    EXPECT_EQ(in, askObject("%o -i %o -i", hipass, in));
    EXPECT_EQ(out, askObject("%o -o %o -o", hipass, out));
}

struct StepResponse {
    const char* className;
    Samples output;
};

void PrintTo(const StepResponse& row, std::ostream* os) { *os << row.className; }

class FilterStep : public FilterTest, public ::testing::WithParamInterface<StepResponse> {};

TEST_P(FilterStep, FourSamplesBitExact) {
    buildPipe(4);
    ZQ_FirstOrderFilter* f = filter(GetParam().className, 44100, 1000);
    // Checked first and fatally, so that a wrong coefficient is reported as such and not as a list
    // of wrong samples.
    ASSERT_EQ(kCoefficient1k, f->coefficient.load());
    EXPECT_THAT(blockOf(kStepBlock), ElementsAreArray(GetParam().output));
    EXPECT_EQ(kStateAfterStep, f->state);
}

INSTANTIATE_TEST_SUITE_P(Filters, FilterStep,
                         ::testing::Values(StepResponse{"ZQ_Effect_Hipass", kHipassOfStep},
                                           StepResponse{"ZQ_Effect_Lopass", kLopassOfStep}),
                         [](const auto& info) { return std::string(info.param.className + 10); });

TEST_F(FilterTest, HipassKeepsStateAcrossBlocks) {
    buildPipe(4);
    filter("ZQ_Effect_Hipass", 44100, 1000);
    // The result is dropped on purpose: this block only moves the state from 0 to 221746717. The
    // next one starts there: 315124195 * 0.124708 is about 39298502, the state becomes 261045219,
    // and 536870912 - 261045219 = 275825693.
    blockOf(kStepBlock);
    EXPECT_THAT(blockOf(kStepBlock), ElementsAreArray(kHipassOfStepContinued));
}

TEST_F(FilterTest, HipassWritesItsResultWhateverTheMode) {
    buildPipe(4);
    ZQ_FirstOrderFilter* hipass = filter("ZQ_Effect_Hipass", 44100, 1000);
    ASSERT_EQ(ZQ_OK, run("%o -mode adn", hipass));
    // The old output is filled with values that would show up in the result if the mode mixed them
    // in.
    fill(out->primary, {1, -2, INT32_MAX, INT32_MIN});
    EXPECT_THAT(blockOf(kStepBlock), ElementsAreArray(kHipassOfStep));
}

struct SmallInput {
    const char* label;
    int32_t sample;
};

void PrintTo(const SmallInput& row, std::ostream* os) { *os << row.label; }

class HipassSmallInput : public FilterTest, public ::testing::WithParamInterface<SmallInput> {};

// Inputs at or next to the state do not move it, so the state never creeps.
TEST_P(HipassSmallInput, LeavesStateAtZero) {
    buildPipe(8);
    ZQ_FirstOrderFilter* hipass = filter("ZQ_Effect_Hipass", 44100, 1000);
    // With an input of 1 and state 0, the move is 1 * 0.124708, which truncates to 0. The state
    // stays at 0 and the output is 1 - 0 = 1 for all eight samples.
    EXPECT_THAT(blockOf(Samples(8, GetParam().sample)), Each(GetParam().sample));
    EXPECT_EQ(0, hipass->state);
}

INSTANTIATE_TEST_SUITE_P(Inputs, HipassSmallInput,
                         ::testing::Values(SmallInput{"Zeros", 0}, SmallInput{"Ones", 1}),
                         [](const auto& info) { return std::string(info.param.label); });

struct Unconfigured {
    const char* label;
    const char* command;
};

void PrintTo(const Unconfigured& row, std::ostream* os) { *os << row.label; }

class HipassWithoutCoefficient : public FilterTest, public ::testing::WithParamInterface<Unconfigured> {};

// A coefficient of 0 moves the state by nothing, so the output is the input minus 0. Both ends of
// the int32_t range are included, and a second block shows that nothing built up during the first.
TEST_P(HipassWithoutCoefficient, PassesInputUnchanged) {
    buildPipe(6);
    auto* hipass = make<ZQ_FirstOrderFilter>(GetParam().command, in, out);
    ASSERT_EQ(0u, hipass->coefficient.load());
    const Samples input{INT32_MIN, -1, 0, 1, 123456789, INT32_MAX};
    EXPECT_THAT(blockOf(input), ElementsAreArray(input));
    EXPECT_THAT(blockOf(input), ElementsAreArray(input));
    EXPECT_EQ(0, hipass->state);
}

INSTANTIATE_TEST_SUITE_P(
    Setups, HipassWithoutCoefficient,
    ::testing::Values(Unconfigured{"NothingSet", "ZQ_Effect_Hipass -i %o -o %o"},
                      Unconfigured{"CutoffNeverSet", "ZQ_Effect_Hipass -i %o -o %o -clock 44100"},
                      Unconfigured{"ClockNeverSet", "ZQ_Effect_Hipass -i %o -o %o -f 1000"},
                      Unconfigured{"CutoffZero", "ZQ_Effect_Hipass -i %o -o %o -clock 44100 -f 0"}),
    [](const auto& info) { return std::string(info.param.label); });

// The low-pass of the step combined with what the output already holds.
struct ModeRow {
    // With r the filter result and o the old output, set gives r, add o + r, sub o - r, stn -r,
    // adn -(o + r) and sbn r - o. Sums wrap at 32 bits: for add, 2147483647 + 66952087 =
    // 2214435734, and minus 2^32 that is -2080531562.
    const char* mode;
    Samples output;
};

void PrintTo(const ModeRow& row, std::ostream* os) { *os << row.mode; }

class LopassMode : public FilterTest, public ::testing::WithParamInterface<ModeRow> {};

TEST_P(LopassMode, CombinesIntoOutputWithWrapping) {
    buildPipe(4);
    ZQ_FirstOrderFilter* lopass = filter("ZQ_Effect_Lopass", 44100, 1000);
    ASSERT_EQ(ZQ_OK, run("%o -mode %s", lopass, GetParam().mode));
    // The output is filled after all setup and right before the block, because the expected values
    // depend on it. The two extremes force a wrap in the modes that combine, while 100 and -5 stay
    // in range.
    fill(out->primary, {INT32_MAX, INT32_MIN, 100, -5});
    EXPECT_THAT(blockOf(kStepBlock), ElementsAreArray(GetParam().output));
    EXPECT_EQ(kStateAfterStep, lopass->state);  // the mode changes the output, not the filter
}

// r = 66952087, 125554715, 176849127, 221746717; o = 2^31 - 1, -2^31, 100, -5.
INSTANTIATE_TEST_SUITE_P(Modes, LopassMode,
                         ::testing::Values(ModeRow{"set", {66952087, 125554715, 176849127, 221746717}},
                                           ModeRow{"add", {-2080531562, -2021928933, 176849227, 221746712}},
                                           ModeRow{"sub", {2080531560, 2021928933, -176849027, -221746722}},
                                           ModeRow{"stn", {-66952087, -125554715, -176849127, -221746717}},
                                           ModeRow{"adn", {2080531562, 2021928933, -176849227, -221746712}},
                                           ModeRow{"sbn", {-2080531560, -2021928933, 176849027, 221746722}}),
                         [](const auto& info) { return std::string(info.param.mode); });

// Copy

struct SelfCopy {
    const char* mode;
    Samples result;
};

void PrintTo(const SelfCopy& row, std::ostream* os) { *os << row.mode; }

class CopyOntoItself : public FilterTest, public ::testing::WithParamInterface<SelfCopy> {};

// Input and output are the same buffer, so each sample has to be read before it is overwritten.
// Adding doubles it with wrapping: 1073741824 becomes INT32_MIN, INT32_MAX becomes -2 and
// INT32_MIN becomes 0.
TEST_P(CopyOntoItself, CombinesEachSampleWithItself) {
    buildPipe(5);
    make<ZQ_Effect>("ZQ_Effect_Copy -i %o -o %o -mode %s", in, in, GetParam().mode);
    fill(in->primary, {1, -3, 1073741824, INT32_MAX, INT32_MIN});
    pipe->process();
    EXPECT_THAT(primaryOf(in), ElementsAreArray(GetParam().result));
}

INSTANTIATE_TEST_SUITE_P(Modes, CopyOntoItself,
                         ::testing::Values(SelfCopy{"set", {1, -3, 1073741824, INT32_MAX, INT32_MIN}},
                                           SelfCopy{"add", {2, -6, INT32_MIN, -2, 0}},
                                           SelfCopy{"sub", {0, 0, 0, 0, 0}}),
                         [](const auto& info) { return std::string(info.param.mode); });

TEST_F(FilterTest, CopyWithInputStrideTwoFrom512WritesHalfTheBlock) {
    buildPipe(512);
    auto* copy = make<ZQ_Effect_Copy>("ZQ_Effect_Copy -i %o -o %o -is 2", in, out);
    EXPECT_EQ(2, askInt("%o -is", copy));
    EXPECT_EQ(1, askInt("%o -os", copy));
    for (int32_t i = 0; i < 512; ++i) in->primary[i] = 1000 + i;
    fill(out->primary, Samples(512, -7));
    pipe->process();
    const Samples result = primaryOf(out);
    // Sample j comes from input 2 * j, so the last one written is 255, with 1000 + 510 = 1510. The
    // input is used up there, and the rest of the output keeps its -7.
    for (int32_t j = 0; j < 256; ++j) ASSERT_EQ(1000 + 2 * j, result[j]) << "sample " << j;
    for (int32_t j = 256; j < 512; ++j) ASSERT_EQ(-7, result[j]) << "sample " << j;
}

struct StrideRow {
    const char* label;
    int32_t inLength;
    int32_t outLength;
    int32_t inStride;
    int32_t outStride;
    // Write j takes input j * inStride and lands at j * outStride, stopping when either buffer
    // ends. For lengths 8 and 5 with strides 1 and 2, the writes land at 0, 2 and 4; the next
    // would be at 6, past the end.
    Samples output;  // -7 where nothing was written
};

void PrintTo(const StrideRow& row, std::ostream* os) { *os << row.label; }

class CopyStride : public FilterTest, public ::testing::WithParamInterface<StrideRow> {};

// The input holds 10, 11, 12, ...; nothing may land beyond the output's length, which for these
// buffers is the secondary plane right behind the primary.
TEST_P(CopyStride, WritesOnlyWithinOutput) {
    const StrideRow& row = GetParam();
    // The block length of 64 is larger than any buffer in the rows, so the copy has to be limited
    // by the buffers' own lengths.
    pipe = makePipe(64);
    in = makeBuffer(row.inLength);
    out = makeBuffer(row.outLength);
    make<ZQ_Effect>("ZQ_Effect_Copy -i %o -o %o -is %i -os %i", in, out, row.inStride, row.outStride);
    for (int32_t i = 0; i < row.inLength; ++i) in->primary[i] = 10 + i;
    fill(out->primary, Samples(row.outLength, -7));
    // A marker different from the -7 in the primary plane, so that a write past the output's end
    // shows up in the check below.
    fill(out->secondary, Samples(row.outLength, -9));
    pipe->process();
    EXPECT_THAT(primaryOf(out), ElementsAreArray(row.output));
    EXPECT_THAT(secondaryOf(out), Each(-9));
}

INSTANTIATE_TEST_SUITE_P(
    Strides, CopyStride,
    ::testing::Values(StrideRow{"Plain", 4, 4, 1, 1, {10, 11, 12, 13}},
                      StrideRow{"SpreadIntoWiderBuffer", 4, 8, 1, 2, {10, -7, 11, -7, 12, -7, 13, -7}},
                      StrideRow{"DecimateAndSpread", 9, 9, 3, 3, {10, -7, -7, 13, -7, -7, 16, -7, -7}},
                      StrideRow{"ShorterOutputIsClamped", 8, 3, 1, 1, {10, 11, 12}},
                      StrideRow{"SpreadPastOutputIsClamped", 8, 5, 1, 2, {10, -7, 11, -7, 12}},
                      StrideRow{"SpreadEndingAtLastSample", 6, 6, 2, 2, {10, -7, 12, -7, 14, -7}},
                      StrideRow{"StrideBeyondOutputWritesFirstOnly", 4, 3, 1, 5, {10, -7, -7}}),
    [](const auto& info) { return std::string(info.param.label); });

// A stride of 0 or less leaves the earlier one in place, even INT_MIN, which cannot be negated in
// 32 bits.
TEST_F(FilterTest, CopyIgnoresStridesBelowOne) {
    auto* copy = make<ZQ_Effect_Copy>("ZQ_Effect_Copy -is 3 -os 2");
    EXPECT_EQ(3, askInt("%o -is 0 -is", copy));
    EXPECT_EQ(3, askInt("%o -is -4 -is", copy));
    EXPECT_EQ(2, askInt("%o -os 0 -os", copy));
    EXPECT_EQ(2, askInt("%o -os %i -os", copy, INT_MIN));
}

TEST_F(FilterTest, CopyCombinesIntoAnotherBufferByMode) {
    buildPipe(3);
    make<ZQ_Effect>("ZQ_Effect_Copy -i %o -o %o -mode sbn", in, out);
    fill(out->primary, {10, INT32_MIN, -4});
    // The mode sbn gives input minus old output: 3 - 10 = -7, then 1 + 2^31 wraps to INT32_MIN +
    // 1, and INT32_MAX + 4 wraps to INT32_MIN + 3.
    EXPECT_THAT(blockOf({3, 1, INT32_MAX}), ElementsAre(-7, INT32_MIN + 1, INT32_MIN + 3));
}

// Zero

TEST_F(FilterTest, ZeroClearsCurrentLengthWhateverTheMode) {
    buildPipe(4);
    make<ZQ_Effect>("ZQ_Effect_Zero -o %o -mode add", out);
    fill(out->primary, {1, 2, 3, 4});
    pipe->process();
    EXPECT_THAT(primaryOf(out), ElementsAre(0, 0, 0, 0));

    fill(out->primary, {1, 2, 3, 4});
    ASSERT_EQ(ZQ_OK, run("%o -bl 2", pipe));
    pipe->process();
    // Reads four samples directly, because primaryOf() follows the current length and would now
    // return only two. The 3 and 4 show that clearing stopped at the new length.
    EXPECT_THAT(read(out->primary, 4), ElementsAre(0, 0, 3, 4));
}

// Switching in the product's signal path: the input is copied into a work buffer, the high-pass
// overwrites the work buffer from the input, and a steady copy takes the work buffer to the output,
// which is where a fade reaches the listener.
class HipassPath : public FilterTest {
protected:
    void SetUp() override {
        FilterTest::SetUp();
        buildPipe(4);
        work = makeBuffer();
        // This copy has to be made before the high-pass. While the filter is on, its result
        // replaces the copy; once it is off, the copy is the dry signal left in the work buffer's
        // primary plane.
        make<ZQ_Effect>("ZQ_Effect_Copy -i %o -o %o", in, work);
        hipass =
            make<ZQ_FirstOrderFilter>("ZQ_Effect_Hipass -i %o -o %o -clock %i -f %i", in, work, 44100, 1000);
        make<ZQ_Effect>("ZQ_Effect_Copy -i %o -o %o", work, out);
        ASSERT_EQ(1, askInt("%o -e", pipe));
    }

    ZQ_Buffer* work = nullptr;
    ZQ_FirstOrderFilter* hipass = nullptr;
};

TEST_F(HipassPath, SwitchedOffFadesFromFilteredToDryThenRestartsFromSilence) {
    EXPECT_THAT(blockOf(kStepBlock), ElementsAreArray(kHipassOfStep));
    EXPECT_EQ(kStateAfterStep, hipass->state);

    // The fade takes one block of four samples with k from 0 to 3, so it starts on the pure
    // filtered value. For k = 1, (536870912 + 3 * 241428028) / 4 = 315288749.
    ASSERT_EQ(ZQ_OK, run("ZQ_Effect %o -on 0", hipass));
    // The last filtered block went into the work buffer's secondary plane: the continued step
    // 275825693, 241428028, 211320026, 184966732. The copy behind blends it with the dry input
    // 536870912 by (dry * k + filtered * (4 - k)) / 4.
    EXPECT_THAT(blockOf(kStepBlock), ElementsAre(275825693, 315288749, 374095469, 448894867));
    EXPECT_THAT(secondaryOf(work), ElementsAreArray(kHipassOfStepContinued));
    EXPECT_THAT(primaryOf(in), ElementsAreArray(kStepBlock));
    // The state is already cleared by the end of the fade block, while the coefficient is kept.
    // That is why switching on again needs no new cutoff or clock.
    EXPECT_EQ(0, hipass->state);
    EXPECT_EQ(kCoefficient1k, hipass->coefficient.load());

    // From the next block on the output is exactly the input. The second block shows that no part
    // of the fade repeats.
    EXPECT_THAT(blockOf(kStepBlock), ElementsAreArray(kStepBlock));
    EXPECT_THAT(blockOf(kStepBlock), ElementsAreArray(kStepBlock));

    ASSERT_EQ(ZQ_OK, run("ZQ_Effect %o -on 1", hipass));
    // From silence the filter gives the first step again, 469918825, 411316197, 360021785,
    // 315124195, blended in by (filtered * k + dry * (4 - k)) / 4.
    EXPECT_THAT(blockOf(kStepBlock), ElementsAre(536870912, 505482233, 448446348, 370560874));
    // The filter ran over the whole block at full strength and only the copy behind it blended, so
    // the state matches a plain first step and the next block continues without a fade.
    EXPECT_EQ(kStateAfterStep, hipass->state);
    EXPECT_THAT(blockOf(kStepBlock), ElementsAreArray(kHipassOfStepContinued));
}

TEST_F(HipassPath, PipeResetRestartsFilterFromSilenceKeepingCutoff) {
    blockOf(kStepBlock);
    pipe->reset();
    EXPECT_EQ(0, hipass->state);
    EXPECT_EQ(kCoefficient1k, hipass->coefficient.load());
    // The output reads as zeros before any new block has run, so the reset clears the buffers too
    // and not only the filter state.
    EXPECT_THAT(primaryOf(out), Each(0));
    EXPECT_THAT(blockOf(kStepBlock), ElementsAreArray(kHipassOfStep));
}

// The product's path at its block length gives the high-pass of the input, which is the input
// minus its low-pass, block after block.
TEST_F(FilterTest, ProductPathAt512GivesInputMinusItsLowPass) {
    buildPipe(512);
    ZQ_Buffer* work = makeBuffer();
    make<ZQ_Effect>("ZQ_Effect_Copy -i %o -o %o", in, work);
    make<ZQ_Effect>("ZQ_Effect_Hipass -i %o -o %o -clock %i -f %i", in, work, 44100, 1000);
    make<ZQ_Effect>("ZQ_Effect_Copy -i %o -o %o", work, out);
    ASSERT_EQ(1, askInt("%o -e", pipe));

    // A second pipe with its own buffers runs the low-pass on the same input. Both filters start
    // at state 0 and see the same blocks, so their states stay equal and can be compared sample by
    // sample.
    ZQ_Soundpipe* reference = makePipe(512);
    ZQ_Buffer* referenceIn = makeBuffer();
    ZQ_Buffer* lowPass = makeBuffer();
    make<ZQ_Effect>("ZQ_Effect_Lopass -i %o -o %o -clock %i -f %i", referenceIn, lowPass, 44100, 1000);
    ASSERT_EQ(1, askInt("%o -e", reference));

    Samples input(512);
    for (int block = 0; block < 3; ++block) {
        for (int32_t i = 0; i < 512; ++i) {
            // A step, then a loud sawtooth with some full-scale samples, then silence.
            const int32_t saw = static_cast<int32_t>((i * 7919) % 2001 - 1000) * 1000000;
            // The sawtooth stays within plus and minus 1000000000, which fits int32_t; for i = 1,
            // 7919 % 2001 = 1916 gives 916000000. Every 97th sample, six in a block, is INT32_MIN
            // instead. In the silent block the output comes only from the state left behind.
            input[i] = block == 0 ? kStep : block == 1 ? (i % 97 == 0 ? INT32_MIN : saw) : 0;
        }
        fill(referenceIn->primary, input);
        reference->process();
        const Samples result = blockOf(input);
        const Samples low = primaryOf(lowPass);
        for (int32_t i = 0; i < 512; ++i) {
            // Subtracting as unsigned wraps at 32 bits, where signed overflow would be undefined.
            // It does happen: at the first INT32_MIN the low-pass is still positive from the step
            // before, so the difference falls below the int32_t range.
            const int32_t expected =
                static_cast<int32_t>(static_cast<uint32_t>(input[i]) - static_cast<uint32_t>(low[i]));
            ASSERT_EQ(expected, result[i]) << "block " << block << " sample " << i;
        }
        // The loop above only compares the two filters with each other, so an error they share
        // would cancel out. This ties the first samples to fixed numbers.
        if (block == 0) {
            EXPECT_THAT(Samples(result.begin(), result.begin() + 4), ElementsAreArray(kHipassOfStep));
        }
    }
}

}  // namespace
