// The multi-tap delay line: delays, factors and output modes bit for bit, the ring's wrap, several
// groups and outputs, the compiled plan and its capacity, the refusals a console sees, and its state.
#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdio>
#include <deque>
#include <string>

#include "PipeFixture.h"
#include "ZQ/Effect/Deline.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Group = ZQ_Effect_Deline::Group;
using Delay = ZQ_Effect_Deline::Delay;

constexpr int32_t kImpulse = 1000;
constexpr int32_t kImpulseOut = 998;  // 1000 through amplitude 1.0 and gain 1.0

std::string handleText(const void* object) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%" PRIXPTR, reinterpret_cast<std::uintptr_t>(object));
    return text;
}

class DelineTest : public PipeFixture {
protected:
    // A pipe of `blockLength` with an input and an output that follow it, and a delay line reading
    // the input.
    void build(int32_t blockLength) {
        pipe = makePipe(blockLength);
        in = makeBuffer();
        out = makeBuffer();
        line = make<ZQ_Effect_Deline>("ZQ_Effect_Deline -i %o", in);
    }

    // A new group writing `output` (none for null), then `settings` applied to it.
    Group* addGroup(ZQ_Buffer* output, const std::string& settings = "-ga 1.0") {
        Group* group = nullptr;
        EXPECT_EQ(ZQ_OK, run(("%o -g -go %o " + settings).c_str(), line, &group, output));
        return group;
    }

    // A new tap in the current group, then `settings` applied to it.
    Delay* addTap(const std::string& settings) {
        Delay* delay = nullptr;
        EXPECT_EQ(ZQ_OK, run(("%o -d " + settings).c_str(), line, &delay));
        return delay;
    }

    // The echo path of the reference figures: gain 1.0, no feedback, one tap of amplitude 1.0.
    void echo(const std::string& time) {
        addGroup(out, "-ga 1.0 -gf 0");
        addTap("-dt " + time + " -da 1.0");
    }

    // Runs `input`, padded with zeros, through whole blocks until `length` samples have come out of
    // each of `outputs`.
    std::vector<Samples> render(const Samples& input, std::size_t length, std::vector<ZQ_Buffer*> outputs) {
        const auto n = static_cast<std::size_t>(pipe->blockLength);
        std::vector<Samples> recorded(outputs.size());
        for (std::size_t done = 0; done < length; done += n) {
            for (std::size_t i = 0; i < n; ++i)
                in->primary[i] = done + i < input.size() ? input[done + i] : 0;
            EXPECT_EQ(0, pipe->process());
            for (std::size_t o = 0; o < outputs.size(); ++o)
                recorded[o].insert(recorded[o].end(), outputs[o]->primary, outputs[o]->primary + n);
        }
        for (Samples& samples : recorded) samples.resize(length);
        return recorded;
    }
    Samples render(const Samples& input, std::size_t length) { return render(input, length, {out})[0]; }

    // Where the first non-zero output sample of a unit impulse comes, and its value.
    std::pair<std::size_t, int32_t> firstEcho(std::size_t length) {
        const Samples output = render({kImpulse}, length);
        for (std::size_t i = 0; i < output.size(); ++i)
            if (output[i]) return {i, output[i]};
        return {length, 0};
    }

    // A command as the console runs it, checked, with what it printed.
    struct Outcome {
        ZQ_result code;
        std::string console;
    };
    Outcome checked(const std::string& command) {
        char* text = consoleTexts_.emplace_back(command).data();
        char result[256];
        int capacity = sizeof result;
        ZQ_ArgumentList none;
        testing::internal::CaptureStdout();
        const ZQ_result code = ZQ_execute(ZQ_RESULT_TEXT | ZQ_CHECK_HANDLES, text, result, &capacity, none);
        std::fflush(stdout);
        return {code, testing::internal::GetCapturedStdout()};
    }

    ZQ_Soundpipe* pipe = nullptr;
    ZQ_Buffer* in = nullptr;
    ZQ_Buffer* out = nullptr;
    ZQ_Effect_Deline* line = nullptr;

private:
    std::deque<std::string> consoleTexts_;
};

// One tap of amplitude 1.0 behind gain 1.0: each sample comes out one sample later, scaled twice by
// just under 1.0 and rounded down each time.

struct EchoRow {
    int32_t input;
    int32_t output;
};

class EchoOfOneSample : public DelineTest, public ::testing::WithParamInterface<EchoRow> {};

TEST_P(EchoOfOneSample, ComesOutOneSampleLater) {
    build(4);
    echo("0");
    EXPECT_THAT(render({GetParam().input}, 4), ElementsAre(0, GetParam().output, 0, 0));
}

INSTANTIATE_TEST_SUITE_P(References, EchoOfOneSample,
                         ::testing::Values(EchoRow{536870912, 536870847}, EchoRow{1000, 998}, EchoRow{1, 0},
                                           EchoRow{-1000, -1000}, EchoRow{0, 0},
                                           EchoRow{INT32_MAX, 2147483390}, EchoRow{INT32_MIN, -2147483392}));

// A tap given `time` reads what was written time + 1 samples ago (int: samples, float: seconds at the
// clock); times outside the ring wrap around it.

struct DelayRow {
    const char* time;
    int32_t clock;
    std::size_t delay;
};

void PrintTo(const DelayRow& row, std::ostream* os) { *os << "-dt " << row.time << " at " << row.clock; }

class TapDelay : public DelineTest, public ::testing::WithParamInterface<DelayRow> {};

TEST_P(TapDelay, ReadsTimePlusOneSamplesBack) {
    const DelayRow& row = GetParam();
    build(4096);
    echo(row.time);
    if (row.clock) {
        ASSERT_EQ(ZQ_OK, run("%o -clock %i", line, row.clock));
    }
    const auto [at, value] = firstEcho(row.delay + 10);
    EXPECT_EQ(row.delay, at);
    EXPECT_EQ(kImpulseOut, value);
}

INSTANTIATE_TEST_SUITE_P(Times, TapDelay,
                         ::testing::Values(DelayRow{"0", 0, 1}, DelayRow{"1", 0, 2}, DelayRow{"99", 0, 100},
                                           DelayRow{"0.5", 44100, 22051}, DelayRow{"0.5", 48000, 24001},
                                           DelayRow{"1.0", 8000, 8001}, DelayRow{"0.0", 44100, 1},
                                           DelayRow{"65535", 0, 65536}, DelayRow{"65536", 0, 1},
                                           DelayRow{"65537", 0, 2}, DelayRow{"-1", 0, 65536},
                                           DelayRow{"-2", 0, 65535}, DelayRow{"-0.5", 8000, 61537},
                                           DelayRow{"1e20", 48000, 1}, DelayRow{"0.5", 0, 1}));

TEST_F(DelineTest, SecondsFollowTheClock) {
    build(4096);
    echo("0.5");
    ASSERT_EQ(ZQ_OK, run("%o -clock 44100", line));
    EXPECT_EQ(22051u, firstEcho(22060).first);
    const Delay* tap = line->currentGroup->currentDelay;
    EXPECT_EQ(22050, line->plan[tap->timePosition]);

    ASSERT_EQ(ZQ_OK, run("%o -clock 48000", line));
    EXPECT_FALSE(line->ready);
    pipe->reset();
    EXPECT_EQ(24001u, firstEcho(24010).first);
    EXPECT_EQ(24000, line->plan[tap->timePosition]);
}

// The factors: gain and feedback with 23 fraction bits, amplitude with 31, each value times the
// scale truncated toward zero (a float in float arithmetic) and clamped to 32 bits; values that are no
// number leave the factor as it was.

struct FactorRow {
    const char* option;
    const char* value;  // with %f, `argument` is given
    double argument;
    int32_t stored;
};

void PrintTo(const FactorRow& row, std::ostream* os) { *os << "-" << row.option << " " << row.value; }

class Factor : public DelineTest, public ::testing::WithParamInterface<FactorRow> {};

TEST_P(Factor, IsStoredScaledAndTruncated) {
    const FactorRow& row = GetParam();
    build(4);
    addGroup(out, "-ga 0.25 -gf 0.25");
    addTap("-da 0.25");
    const std::string set = std::string("%o -") + row.option + " " + row.value;
    const std::string query = std::string("%o -") + row.option;
    if (std::string(row.value) == "%f")
        ASSERT_EQ(ZQ_OK, run(set.c_str(), line, row.argument));
    else
        ASSERT_EQ(ZQ_OK, run(set.c_str(), line));
    // A query of -da silences the tap, so the amplitude is read where it is kept.
    if (std::string(row.option) == "da")
        EXPECT_EQ(row.stored, line->currentGroup->currentDelay->amplitude.load());
    else
        EXPECT_EQ(row.stored, askInt(query.c_str(), line));
}

constexpr int32_t kQuarterGain = 2097151;         // 0.25 x 8388607
constexpr int32_t kQuarterAmplitude = 536870912;  // 0.25 x 2147483647 in float

INSTANTIATE_TEST_SUITE_P(
    Values, Factor,
    ::testing::Values(FactorRow{"ga", "1.0", 0, 8388607}, FactorRow{"ga", "1", 0, 8388607},
                      FactorRow{"gf", "0.5", 0, 4194303}, FactorRow{"gf", "-0.5", 0, -4194303},
                      FactorRow{"ga", "0", 0, 0}, FactorRow{"ga", "300", 0, INT32_MAX},
                      FactorRow{"ga", "-300", 0, INT32_MIN}, FactorRow{"gf", "1e30", 0, INT32_MAX},
                      FactorRow{"gf", "-1e30", 0, INT32_MIN}, FactorRow{"ga", "%f", NAN, kQuarterGain},
                      FactorRow{"gf", "%f", INFINITY, INT32_MAX}, FactorRow{"ga", "x", 0, kQuarterGain},
                      FactorRow{"da", "1.0", 0, INT32_MAX}, FactorRow{"da", "1", 0, INT32_MAX},
                      FactorRow{"da", "0.5", 0, 1073741824}, FactorRow{"da", "-1", 0, -INT32_MAX},
                      FactorRow{"da", "-1.0", 0, INT32_MIN}, FactorRow{"da", "2", 0, INT32_MAX},
                      FactorRow{"da", "-2.5", 0, INT32_MIN}, FactorRow{"da", "%f", NAN, kQuarterAmplitude},
                      FactorRow{"da", "%f", -INFINITY, INT32_MIN}));

TEST_F(DelineTest, AmplitudeWithoutValueFallsSilent) {
    build(4);
    addGroup(out);
    addTap("-dt 0 -da 1.0");
    EXPECT_EQ(0, askInt("%o -da", line));
    EXPECT_EQ(0, line->currentGroup->currentDelay->amplitude.load());
    EXPECT_THAT(render({kImpulse}, 4), ElementsAre(0, 0, 0, 0));
}

TEST_F(DelineTest, TimeAnswersTheValueAsGiven) {
    build(4);
    addGroup(out);
    const Delay* tap = addTap("-dt 99");
    EXPECT_TRUE(tap->inSamples.load());
    float time = -1;
    ASSERT_EQ(ZQ_OK, run("%o -dt 0.25 -dt", line, &time));
    EXPECT_EQ(0.25f, time);
    EXPECT_FALSE(tap->inSamples.load());
    ASSERT_EQ(ZQ_OK, run("%o -dt %f -dt", line, static_cast<double>(INFINITY), &time));
    EXPECT_EQ(0.25f, time);  // no finite time: unchanged
}

// Feedback of 0.5 around a tap of 100 samples: an echo every 100 samples, each about half the last.
TEST_F(DelineTest, FeedbackRepeatsEchoesAtHalfTheLevel) {
    build(256);
    addGroup(out, "-ga 1.0 -gf 0.5");
    addTap("-dt 99 -da 1.0");
    EXPECT_EQ(4194303, line->currentGroup->feedback.load());

    const Samples output = render({1 << 28}, 1000);
    EXPECT_EQ(268435423, output[100]);
    for (std::size_t i = 0; i < output.size(); ++i) {
        if (i % 100 != 0 || i == 0) {
            EXPECT_EQ(0, output[i]) << i;
        } else if (i >= 200) {
            const double ratio = static_cast<double>(output[i]) / output[i - 100];
            EXPECT_GT(ratio, 0.499) << i;
            EXPECT_LE(ratio, 0.5) << i;
        }
    }
}

// The ring position wraps at once (it counts down from 0), and over three turns of the ring every
// sample of a dense input still comes out exactly 100 samples later.
TEST_F(DelineTest, RingWrapsWithoutLosingSamples) {
    build(4096);
    echo("99");
    // Inputs with their known echoes, in runs of varying length.
    const EchoRow known[] = {{536870912, 536870847}, {1000, 998}, {-1000, -1000}, {0, 0}};
    Samples input(3 * ZQ_Effect_Deline::kRingLength), expected(input.size() + 100);
    for (std::size_t i = 0; i < input.size(); ++i) {
        const EchoRow& row = known[(i / 7 + i / 131) % 4];
        input[i] = row.input;
        expected[i + 100] = row.output;
    }
    expected.resize(input.size());
    EXPECT_EQ(expected, render(input, input.size()));
}

// Several groups, each with its own output, in creation order; a later group writing the same output
// in mode "set" has the last word, and -g with a group's handle selects it again.
TEST_F(DelineTest, GroupsWriteTheirOwnOutputsInCreationOrder) {
    build(8);
    ZQ_Buffer* second = makeBuffer();
    Group* first = addGroup(out, "-ga 1.0");
    addTap("-dt 0 -da 1.0");
    Group* other = addGroup(second, "-ga 0.5");
    addTap("-dt 2 -da 1.0");
    ASSERT_NE(first, other);
    EXPECT_EQ(line->currentGroup, other);

    std::vector<Samples> outputs = render({kImpulse}, 8, {out, second});
    EXPECT_THAT(outputs[0], ElementsAre(0, 998, 0, 0, 0, 0, 0, 0));
    EXPECT_THAT(outputs[1], ElementsAre(0, 0, 0, 499, 0, 0, 0, 0));

    ASSERT_EQ(ZQ_OK, run("%o -g %o -ga 0.25", line, first));
    EXPECT_EQ(first, line->currentGroup);
    EXPECT_EQ(2097151, first->gain.load());
    EXPECT_EQ(4194303, other->gain.load());
    pipe->reset();
    outputs = render({kImpulse}, 8, {out, second});
    EXPECT_THAT(outputs[0], ElementsAre(0, 249, 0, 0, 0, 0, 0, 0));

    ASSERT_EQ(ZQ_OK, run("%o -g %o -go %o", line, other, out));
    pipe->reset();
    outputs = render({kImpulse}, 8, {out});
    // The first group's echo at sample 1 is overwritten by the second group's 0 there.
    EXPECT_THAT(outputs[0], ElementsAre(0, 0, 0, 499, 0, 0, 0, 0));
}

// Every output mode combines the group's result r into what the output holds (100 here).

struct ModeRow {
    const char* mode;
    Samples expected;
};

void PrintTo(const ModeRow& row, std::ostream* os) { *os << row.mode; }

class DelineMode : public DelineTest, public ::testing::WithParamInterface<ModeRow> {};

TEST_P(DelineMode, CombinesIntoTheOutput) {
    build(4);
    echo("0");
    ASSERT_EQ(ZQ_OK, run((std::string("%o -mode ") + GetParam().mode).c_str(), line));
    fill(in->primary, {kImpulse, 0, 0, 0});
    fill(out->primary, {100, 100, 100, 100});
    pipe->process();
    EXPECT_THAT(primaryOf(out), ElementsAreArray(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Modes, DelineMode,
    ::testing::Values(ModeRow{"set", {0, 998, 0, 0}}, ModeRow{"add", {100, 1098, 100, 100}},
                      ModeRow{"sub", {100, -898, 100, 100}}, ModeRow{"stn", {0, -998, 0, 0}},
                      ModeRow{"adn", {-100, -1098, -100, -100}}, ModeRow{"sbn", {-100, 898, -100, -100}}),
    [](const auto& info) { return std::string(info.param.mode); });

// The group writes the last n samples of its output: a longer output keeps its head, a shorter one
// takes the tail of the block and nothing is written before it.
TEST_F(DelineTest, OutputsOfOtherLengthsTakeTheBlocksTail) {
    build(4);
    ZQ_Buffer* longer = makeBuffer(6);
    ZQ_Buffer* shorter = makeBuffer(2);
    addGroup(longer);
    addTap("-dt 0 -da 1.0");
    addGroup(shorter);
    addTap("-dt 1 -da 1.0");
    fill(longer->primary, {7, 7, 7, 7, 7, 7});
    fill(in->primary, {kImpulse, 0, 0, 0});
    pipe->process();
    EXPECT_THAT(primaryOf(longer), ElementsAre(7, 7, 0, 998, 0, 0));
    EXPECT_THAT(primaryOf(shorter), ElementsAre(998, 0));
}

// The plan: per group its (delay, amplitude) pairs, the end marker, gain, output slot, feedback.
TEST_F(DelineTest, CompilesTheTreeIntoTheFlatPlan) {
    build(4);
    Group* first = addGroup(out, "-ga 0.5 -gf 0.25");
    Delay* a = addTap("-dt 3 -da 1");
    Delay* b = addTap("-dt 7 -da -1");
    addGroup(nullptr, "-ga 1 -gf -0.5");
    EXPECT_EQ(4 + 2 + 2 + 4, line->planLength);
    line->prepare();
    ASSERT_TRUE(line->ready);
    EXPECT_THAT(Samples(line->plan, line->plan + line->planLength),
                ElementsAre(3, INT32_MAX, 7, -INT32_MAX, -1, 4194303, 0, 2097151, -1, 8388607, -1, -4194303));
    EXPECT_EQ(0, a->timePosition);
    EXPECT_EQ(1, a->amplitudePosition);
    EXPECT_EQ(2, b->timePosition);
    EXPECT_EQ(3, b->amplitudePosition);
    EXPECT_EQ(first, line->groups.head.next->owner);
}

TEST_F(DelineTest, ClearingAGroupDropsItsTaps) {
    build(4);
    addGroup(out);
    const Delay* first = addTap("-dt 0 -da 1.0");
    addTap("-dt 1 -da 1.0");
    addTap("-dt 2 -da 1.0");
    EXPECT_EQ(10, line->planLength);
    ASSERT_EQ(ZQ_OK, run("%o -gc", line));
    EXPECT_EQ(4, line->planLength);
    EXPECT_EQ(0, line->currentGroup->delays.count);
    EXPECT_EQ(nullptr, line->currentGroup->currentDelay);
    EXPECT_THAT(render({kImpulse}, 4), ElementsAre(0, 0, 0, 0));  // no taps: sum 0

    // The handle of a destroyed tap selects nothing.
    EXPECT_EQ(ZQ_ERROR_COMMAND_NOT_FOUND,
              checked("ZQ_Effect_Deline " + handleText(line) + " -d " + handleText(first)).code);
}

// 16384 entries hold 4096 groups, or one group and 8190 taps; one more is refused and changes nothing.
TEST_F(DelineTest, PlanCapacityIsNeverExceeded) {
    build(4);
    for (int32_t i = 0; i < ZQ_Effect_Deline::kMaxGroups; ++i) ASSERT_NE(nullptr, line->addGroup()) << i;
    EXPECT_EQ(ZQ_Effect_Deline::kPlanCapacity, line->planLength);
    Outcome refused = checked("ZQ_Effect_Deline " + handleText(line) + " -g");
    EXPECT_EQ(ZQ_ERROR_MEMORY_CANNOT_ALLOCATE, refused.code);
    EXPECT_NE(std::string::npos, refused.console.find("param 'g': the plan is full")) << refused.console;
    EXPECT_EQ(ZQ_Effect_Deline::kMaxGroups, line->groups.count);
    EXPECT_EQ(ZQ_ERROR_MEMORY_CANNOT_ALLOCATE, checked("ZQ_Effect_Deline " + handleText(line) + " -d").code);
    EXPECT_EQ(ZQ_Effect_Deline::kPlanCapacity, line->planLength);
    pipe->process();
    EXPECT_TRUE(line->groupAt(line->currentGroup));

    auto* taps = make<ZQ_Effect_Deline>("ZQ_Effect_Deline -i %o -g", in, static_cast<void*>(nullptr));
    ASSERT_NE(nullptr, taps);
    for (int32_t i = 0; i < 8190; ++i) ASSERT_NE(nullptr, taps->addDelay(taps->currentGroup)) << i;
    EXPECT_EQ(ZQ_Effect_Deline::kPlanCapacity, taps->planLength);
    EXPECT_EQ(ZQ_ERROR_MEMORY_CANNOT_ALLOCATE, checked("ZQ_Effect_Deline " + handleText(taps) + " -d").code);
    EXPECT_EQ(8190, taps->currentGroup->delays.count);
    pipe->process();
    EXPECT_EQ(ZQ_OK, checked("ZQ_Effect_Deline " + handleText(taps) + " -gc -d").code);
    EXPECT_EQ(4 + 2, taps->planLength);
}

// What a console is told when a group or tap option has nothing to work on, or is given a handle
// that is not one of this line's groups or of the current group's taps. The command stops there.
TEST_F(DelineTest, ConsoleIsToldWhyAnOptionIsRefused) {
    build(4);
    auto* bareLine = make<ZQ_Effect_Deline>("ZQ_Effect_Deline");
    const std::string bare = handleText(bareLine);
    auto* otherLine = make<ZQ_Effect_Deline>("ZQ_Effect_Deline -g", static_cast<void*>(nullptr));
    const std::string foreignGroup = handleText(otherLine->currentGroup);
    Group* group = addGroup(out);
    const Delay* tap = addTap("-dt 0");
    Group* empty = addGroup(nullptr);
    const std::string self = handleText(line);
    const std::string buffer = handleText(in);

    const std::string noGroup = "no group is current; make one with -g first";
    const std::string noDelay = "no delay is current; make one with -d first";
    const std::string notGroup =
        "not a group of this delay line; give a handle that -g answered, or no value";
    const std::string notDelay =
        "not a delay of the current group; give a handle that -d answered, or no value";
    struct Case {
        std::string command;
        ZQ_result code;
        std::string reason;
    } cases[] = {
        {"ZQ_Effect_Deline " + bare + " -go " + buffer, ZQ_ERROR_COMMAND_NOT_PARAM, "param 'go': " + noGroup},
        {"ZQ_Effect_Deline " + bare + " -ga 1", ZQ_ERROR_COMMAND_NOT_PARAM, "param 'ga': " + noGroup},
        {"ZQ_Effect_Deline " + bare + " -gf", ZQ_ERROR_COMMAND_NOT_PARAM, "param 'gf': " + noGroup},
        {"ZQ_Effect_Deline " + bare + " -gc", ZQ_ERROR_COMMAND_NOT_PARAM, "param 'gc': " + noGroup},
        {"ZQ_Effect_Deline " + bare + " -d", ZQ_ERROR_COMMAND_NOT_PARAM, "param 'd': " + noGroup},
        {"ZQ_Effect_Deline " + bare + " -dt 5", ZQ_ERROR_COMMAND_NOT_PARAM, "param 'dt': " + noGroup},
        {"ZQ_Effect_Deline " + self + " -dt 5", ZQ_ERROR_COMMAND_NOT_PARAM, "param 'dt': " + noDelay},
        {"ZQ_Effect_Deline " + self + " -da", ZQ_ERROR_COMMAND_NOT_PARAM, "param 'da': " + noDelay},
        {"ZQ_Effect_Deline " + self + " -g " + buffer, ZQ_ERROR_COMMAND_NOT_FOUND, "param 'g': " + notGroup},
        {"ZQ_Effect_Deline " + self + " -g " + foreignGroup, ZQ_ERROR_COMMAND_NOT_FOUND,
         "param 'g': " + notGroup},
        {"ZQ_Effect_Deline " + self + " -g " + self, ZQ_ERROR_COMMAND_NOT_FOUND, "param 'g': " + notGroup},
        {"ZQ_Effect_Deline " + self + " -g 5", ZQ_ERROR_COMMAND_NOT_FOUND, "param 'g': " + notGroup},
        {"ZQ_Effect_Deline " + self + " -g 0x0", ZQ_ERROR_COMMAND_NOT_FOUND, "param 'g': " + notGroup},
        {"ZQ_Effect_Deline " + self + " -d " + handleText(tap), ZQ_ERROR_COMMAND_NOT_FOUND,
         "param 'd': " + notDelay},
        {"ZQ_Effect_Deline " + self + " -g " + handleText(group) + " -d " + handleText(group),
         ZQ_ERROR_COMMAND_NOT_FOUND, "param 'd': " + notDelay},
        {"ZQ_Effect_Deline " + self + " -d 1.5", ZQ_ERROR_COMMAND_NOT_FOUND, "param 'd': " + notDelay},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(ZQ_OK, run("%o -g %o", line, empty));  // the tap of `group` is foreign to it
        const Outcome outcome = checked(c.command);
        EXPECT_EQ(c.code, outcome.code) << c.command;
        EXPECT_EQ("spcpp: " + c.command + "\nspcpp: " + c.reason + "\n", outcome.console) << c.command;
    }

    // Nothing after the refused option runs.
    EXPECT_NE(ZQ_OK, checked("ZQ_Effect_Deline " + bare + " -ga 1 -on 0").code);
    EXPECT_EQ(1, askInt("ZQ_Effect %o -on", bareLine));
}

// A refusal made by a handler called from program code, outside any command, never fails the next
// command.
TEST_F(DelineTest, RefusalStaysWithItsOwnCall) {
    build(4);
    ZQ_Effect_Deline::m_ga(line, ZQ_value::ofInt(1));  // no group: refused, but nobody asked
    EXPECT_EQ(ZQ_OK, checked("ZQ_Effect_Deline " + handleText(line) + " -g").code);
}

// A refused query answers nothing: the caller's variable keeps its value and later options do not run.
TEST_F(DelineTest, RefusedQueryWritesNothingBack) {
    build(4);
    int32_t answer = 77, clock = -5;
    testing::internal::CaptureStdout();
    EXPECT_EQ(ZQ_ERROR_COMMAND_NOT_PARAM, run("%o -ga -clock", line, &answer, &clock));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(77, answer);
    EXPECT_EQ(-5, clock);  // -clock would have answered 0
}

// `name = ZQ_Effect_Deline $d -g` keeps what -g answers: the new group's handle, which selects it again.
TEST_F(DelineTest, GroupAndTapHandlesAnswerAsObjects) {
    build(4);
    const std::string self = handleText(line);
    char result[64];
    int capacity = sizeof result;
    ZQ_ArgumentList none;
    std::string command = "ZQ_Effect_Deline " + self + " -g";
    testing::internal::CaptureStdout();
    ASSERT_EQ(ZQ_OK, ZQ_execute(ZQ_RESULT_TEXT | ZQ_CHECK_HANDLES, command.data(), result, &capacity, none));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(handleText(line->currentGroup), std::string(result));
    const Group* made = line->currentGroup;
    addGroup(out);
    EXPECT_EQ(ZQ_OK, checked("ZQ_Effect_Deline " + self + " -g " + std::string(result)).code);
    EXPECT_EQ(made, line->currentGroup);

    const Delay* tap = addTap("-dt 1");
    addTap("-dt 2");
    ASSERT_EQ(ZQ_OK, run("%o -d %o", line, tap));
    EXPECT_EQ(tap, line->currentGroup->currentDelay);
    EXPECT_EQ(1.0f, line->currentGroup->currentDelay->time.load());
    EXPECT_EQ(out, askObject("%o -go %o -go", line, out));
}

TEST_F(DelineTest, WithoutInputItIsNeverReady) {
    build(4);
    auto* idle = make<ZQ_Effect_Deline>("ZQ_Effect_Deline -g -go %o -d -dt 0 -da 1.0",
                                        static_cast<void*>(nullptr), out, static_cast<void*>(nullptr));
    fill(in->primary, {kImpulse, kImpulse, kImpulse, kImpulse});
    fill(out->primary, {7, 7, 7, 7});
    pipe->process();
    pipe->process();
    EXPECT_FALSE(idle->ready);
    EXPECT_THAT(primaryOf(out), ElementsAre(7, 7, 7, 7));
}

// Deleting a buffer that the line reads or writes leaves it without: -i and -go answer none and the
// pipe runs on.
TEST_F(DelineTest, DeletedBuffersAreLetGo) {
    build(4);
    ZQ_Buffer* output = makeBuffer();
    echo("0");
    ASSERT_EQ(ZQ_OK, run("%o -go %o", line, output));
    render({kImpulse}, 4, {output});
    destroy(output);
    EXPECT_EQ(nullptr, askObject("%o -go", line));
    EXPECT_EQ(0, pipe->process());
    destroy(in);
    in = nullptr;
    EXPECT_EQ(nullptr, askObject("%o -i", line));
    EXPECT_EQ(0, pipe->process());
    EXPECT_FALSE(line->ready);
}

// The ring holds the echoes in flight across blocks until a reset clears it.
TEST_F(DelineTest, ResetClearsTheEchoesInFlight) {
    build(64);
    echo("99");
    render({kImpulse}, 64);
    pipe->reset();
    EXPECT_THAT(render({}, 256), ::testing::Each(0));

    render({kImpulse}, 64);
    EXPECT_EQ(kImpulseOut, render({}, 64)[36]);  // sample 100, in the second block
}

// Switched off, the line renders its fade-out block into the output's secondary plane; its ring is
// then cleared, so switched on again it starts from silence.
TEST_F(DelineTest, SwitchingOffFadesOutAndForgets) {
    build(64);
    echo("99");
    render({kImpulse}, 64);
    render({}, 64);  // the echo came out at sample 100
    render({kImpulse}, 64);
    ASSERT_EQ(ZQ_OK, run("%o -on 0", line));
    fill(out->primary, Samples(64, 5));
    std::fill(in->primary, in->primary + 64, 0);
    pipe->process();
    EXPECT_EQ(-1, out->side);
    EXPECT_EQ(kImpulseOut, out->secondary[36]);
    EXPECT_THAT(primaryOf(out), ::testing::Each(5));
    EXPECT_THAT(Samples(line->ring, line->ring + ZQ_Effect_Deline::kRingLength), ::testing::Each(0));

    ASSERT_EQ(ZQ_OK, run("%o -on 1", line));
    pipe->process();  // the fade-in block
    EXPECT_EQ(1, out->side);
    EXPECT_THAT(secondaryOf(out), ::testing::Each(0));
    EXPECT_THAT(render({}, 256), ::testing::Each(0));
}

}  // namespace
