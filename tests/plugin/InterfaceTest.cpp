// The effect as a host sees it through the plug-in file's entry: the record, the answers to every
// request, the parameter conversions and texts, requests that must be answered 0 without harm, sample
// rates that must change nothing, and the caller's floating-point mode around processing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

#include "tests/plugin/PluginHost.h"
#if !defined(_WIN32)
#include "tests/support/Program.h"
#endif

namespace {

using plugintest::Plugin;

class Interface : public testing::Test {
protected:
    void SetUp() override { ASSERT_NE(plugintest::library(), nullptr) << plugintest::loadError(); }
};

// The Windows build reads its DLL's export table itself (tests/windows/PluginHostTest.cpp).
#if !defined(_WIN32)
TEST_F(Interface, TheFileExportsItsTwoEntriesAndNothingElse) {
    const zq_test::ProgramRun run =
        zq_test::runProgram(ZQ_NM, {"-D", "--defined-only", plugintest::pluginFile()});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    std::vector<std::string> names;
    std::size_t from = 0;
    while (from < run.out.size()) {
        const std::size_t end = run.out.find('\n', from);
        const std::string line = run.out.substr(from, end - from);
        if (!line.empty()) names.push_back(line.substr(line.rfind(' ') + 1));
        from = end == std::string::npos ? run.out.size() : end + 1;
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"VSTPluginMain", "main"})) << run.out;
}
#endif

TEST_F(Interface, BothEntriesMakeTheSameEffect) {
    for (const char* name : {"VSTPluginMain", "main"}) {
        SCOPED_TRACE(name);
        Plugin plugin(plugintest::entry(name));
        ASSERT_NE(plugin.effect, nullptr);
        EXPECT_EQ(plugin.effect->uniqueID, 0x5A71376B);
    }
}

TEST_F(Interface, TheRecordDescribesTheProduct) {
    // The log outlives single effects, so the request is counted as a difference.
    const int before = plugintest::hostLog().versionRequests;
    Plugin plugin;
    ASSERT_NE(plugin.effect, nullptr);
    const AEffect& e = *plugin.effect;
    EXPECT_EQ(plugintest::hostLog().versionRequests, before + 1);
    EXPECT_EQ(e.magic, 0x56737450);
    EXPECT_EQ(e.uniqueID, 0x5A71376B);
    EXPECT_EQ(e.numPrograms, 1);
    EXPECT_EQ(e.numParams, 2);
    EXPECT_EQ(e.numInputs, 1);
    EXPECT_EQ(e.numOutputs, 2);
    // Compared as a whole, so an additional capability flag fails the test as well as a missing
    // one.
    EXPECT_EQ(e.flags, effFlagsHasEditor | effFlagsCanReplacing);
    EXPECT_EQ(e.initialDelay, 0);
    EXPECT_NE(e.object, nullptr);
    EXPECT_EQ(e.user, nullptr);
    EXPECT_NE(e.process, nullptr);
    EXPECT_NE(e.processReplacing, nullptr);
    for (char c : e.future) EXPECT_EQ(c, 0);
}

TEST_F(Interface, AHostThatDoesNotAnswerTheVersionGetsNoEffect) {
    plugintest::hostLog().versionAnswer = 0;
    AEffect* effect = plugintest::entry()(&plugintest::hostCallback);
    // Put back before the check, since effects created later need a version answer from the same
    // log.
    plugintest::hostLog().versionAnswer = kVstVersion;
    EXPECT_EQ(effect, nullptr);
    EXPECT_EQ(plugintest::entry()(nullptr), nullptr);
}

TEST_F(Interface, AnswersToTheHostsQuestions) {
    Plugin plugin;
    // Receives how many bytes of the buffer the effect touched, which can exceed the text's length
    // because some answers are cleared to a fixed size.
    std::size_t written = 0;
    EXPECT_EQ(plugin.text(effGetEffectName, 0, &written), "1-st order high-pass");
    EXPECT_LE(written, 32u);
    EXPECT_EQ(plugin.text(effGetVendorString, 0, &written), "https://qorv.example");
    EXPECT_LE(written, 64u);
    EXPECT_EQ(plugin.text(effGetProductString, 0, &written), "https://qorv.example 1-st order high-pass");
    EXPECT_LE(written, 64u);
    EXPECT_EQ(plugin.text(effGetProgramName, 0, &written), "Default program");
    EXPECT_EQ(written, 24u);  // cleared to its end

    // The one program answers to every index and category a host asks with.
    for (const int32_t index :
         {0, 1, 7, -1, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()}) {
        for (const intptr_t category : {0, -1, 3}) {
            char indexed[64];
            // The filler makes each byte the effect writes visible, zeros included.
            std::memset(indexed, 'x', sizeof indexed);
            EXPECT_EQ(plugin.dispatch(effGetProgramNameIndexed, index, category, indexed), 1)
                << index << " " << category;
            // The bounded length keeps the comparison inside the buffer even if the terminator is
            // missing.
            EXPECT_EQ(std::string(indexed, strnlen(indexed, sizeof indexed)), "Default program")
                << index << " " << category;
            for (std::size_t i = 24; i < sizeof indexed; ++i)
                ASSERT_EQ(indexed[i], 'x') << "written past 24 bytes at " << i;
        }
    }
    EXPECT_EQ(plugin.dispatch(effGetVendorVersion), 1000);
    EXPECT_EQ(plugin.dispatch(effGetPlugCategory), 1);
    EXPECT_EQ(plugin.dispatch(effGetVstVersion), 2400);
    EXPECT_EQ(plugin.dispatch(effGetProgram), 0);
    for (const char* question :
         {"receiveVstEvents", "bypass", "sendVstMidiEvent", "plugAsChannelInsert", ""}) {
        char text[64];
        // The request takes a non-const pointer, so the question is passed in a writable copy.
        std::snprintf(text, sizeof text, "%s", question);
        EXPECT_EQ(plugin.dispatch(effCanDo, 0, 0, text), 0) << question;
    }
    ERect* rect = nullptr;
    // The host passes the address of a pointer, and the effect points it at a rectangle of its
    // own. Height and width follow from bottom 236 and right 200 with the origin at 0.
    EXPECT_EQ(plugin.dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->bottom, 236);
    EXPECT_EQ(rect->right, 200);
    // No state block: the host is told so.
    void* chunk = &rect;
    // The pointer starts non-null, so finding null afterwards proves that the effect cleared it
    // and did not merely answer 0.
    EXPECT_EQ(plugin.dispatch(effGetChunk, 0, 0, &chunk), 0);
    EXPECT_EQ(chunk, nullptr);
    // Setting the program or its name changes nothing.
    char name[] = "Mine";
    plugin.dispatch(effSetProgramName, 0, 0, name);
    plugin.dispatch(effSetProgram, 0, 0);
    EXPECT_EQ(plugin.text(effGetProgramName), "Default program");
    // The effect never asks the host for anything but the version.
    EXPECT_EQ(plugintest::hostLog().otherRequests, 0) << plugintest::hostLog().lastOther;
}

TEST_F(Interface, TheInitialStateIsOnAt1500KnobUnits) {
    Plugin plugin;
    EXPECT_EQ(plugin.getParameter(0), 1.0f);
    // The knob runs from 20 to 20000, a span of 19980, so 1500 units are about 0.0741 for the
    // host.
    EXPECT_FLOAT_EQ(plugin.getParameter(1), (1500.0f - 20.0f) / 19980.0f);
    EXPECT_EQ(plugin.text(effGetParamDisplay, 0), "On");
    EXPECT_EQ(plugin.text(effGetParamDisplay, 1), "1500.00");
}

TEST_F(Interface, ParameterTextsAreEightBytesAtMost) {
    Plugin plugin;
    struct Case {
        int32_t opcode, index;
        const char* text;
    } cases[] = {
        {effGetParamName, 0, "State"}, {effGetParamName, 1, "Frequen"}, {effGetParamLabel, 0, "On/Off"},
        {effGetParamLabel, 1, "Hz"},   {effGetParamDisplay, 0, "On"},   {effGetParamDisplay, 1, "1500.00"},
    };
    for (const Case& c : cases) {
        std::size_t written = 0;
        EXPECT_EQ(plugin.text(c.opcode, c.index, &written), c.text) << c.opcode << " " << c.index;
        // Eight bytes hold seven characters and the terminator, which is why the longer texts in
        // the table stop after seven.
        EXPECT_EQ(written, 8u) << "the 8 bytes are cleared, nothing beyond them touched";
    }
}

TEST_F(Interface, ParametersConvertBothWays) {
    Plugin plugin;
    // The rows run in order on one effect and depend on each other. The not-a-number row of
    // parameter 1 expects 0 because the row before it clamped -0.5 to 0, and that of parameter 0
    // expects 1 because infinity had just switched it on. The display follows 20 + value * 19980,
    // so 0.25 gives 5015.
    struct Case {
        int32_t index;
        float set;
        float get;
        const char* display;
    } cases[] = {
        {0, 0.5f, 0.0f, "Off"},        // 0.5 is not above one half
        {0, 0.51f, 1.0f, "On"},        //
        {0, 0.0f, 0.0f, "Off"},        //
        {0, 1.0f, 1.0f, "On"},         //
        {1, 0.0f, 0.0f, "20.0000"},    // the knob's minimum
        {1, 1.0f, 1.0f, "20000.0"},    // its maximum
        {1, 0.5f, 0.5f, "10010.0"},    // knob units are linear in the host's value
        {1, 0.25f, 0.25f, "5015.00"},  //
        {1, 1.5f, 1.0f, "20000.0"},    // beyond the range: its nearer end
        {1, -0.5f, 0.0f, "20.0000"},   //
        {1, std::numeric_limits<float>::quiet_NaN(), 0.0f, "20.0000"},  // no number: unchanged
        {0, std::numeric_limits<float>::infinity(), 1.0f, "On"},        //
        {0, std::numeric_limits<float>::quiet_NaN(), 1.0f, "On"},       //
    };
    for (const Case& c : cases) {
        plugin.setParameter(c.index, c.set);
        // Compared with a tolerance of a few float steps, because the value is turned into knob
        // units and back.
        EXPECT_FLOAT_EQ(plugin.getParameter(c.index), c.get) << c.index << " " << c.set;
        EXPECT_EQ(plugin.text(effGetParamDisplay, c.index), c.display) << c.index << " " << c.set;
    }
}

TEST_F(Interface, RequestsOutOfRangeOrWithoutTheirBufferAreAnswered0) {
    Plugin plugin;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // With two parameters, -1 and 2 are the nearest indices outside the range.
    for (int32_t index : {-1, 2, 1000, std::numeric_limits<int32_t>::min()}) {
        // Zero would switch the effect off or move the knob to its minimum if the index were
        // mistaken for a real one; the checks after the loops would notice.
        plugin.setParameter(index, 0.0f);
        EXPECT_EQ(plugin.getParameter(index), 0.0f);
        for (int32_t opcode : {effGetParamName, effGetParamLabel, effGetParamDisplay}) {
            // Starts at 1, so that the 0 expected below must come from the call.
            std::size_t written = 1;
            plugin.text(opcode, index, &written);
            EXPECT_EQ(written, 0u) << "nothing written for " << opcode << " " << index;
        }
        EXPECT_EQ(plugin.dispatch(effCanBeAutomated, index), 0);
    }
    // Every text and pointer request with a null pointer.
    for (int32_t opcode :
         {effSetProgramName, effGetProgramName, effGetParamLabel, effGetParamDisplay, effGetParamName,
          effEditGetRect, effEditOpen, effGetChunk, effSetChunk, effGetProgramNameIndexed, effGetEffectName,
          effGetVendorString, effGetProductString, effCanDo, effProcessEvents, effString2Parameter,
          effGetInputProperties, effGetOutputProperties, effGetParameterProperties})
        EXPECT_EQ(plugin.dispatch(opcode, 0, 0, nullptr), 0) << opcode;
    // Opcodes no interface version has, and the deprecated ones between.
    for (int32_t opcode :
         {9,  16, 17, 18, 20, 21, 22, 28, 30, 31, 32,   36, 40,
          44, 46, 50, 53, 57, 59, 70, 73, 74, 78, 1000, -1, std::numeric_limits<int32_t>::max()}) {
        char buffer[256] = {};
        // Index, value, pointer and float are all filled in, so an opcode that used one of them
        // would have something to act on. The zeroed buffer shows whether text was written at its
        // start.
        EXPECT_EQ(plugin.dispatch(opcode, 5, 7, buffer, nan), 0) << opcode;
        EXPECT_EQ(buffer[0], 0) << opcode;
    }
    // The parameters are unchanged by all of it.
    EXPECT_EQ(plugin.getParameter(0), 1.0f);
    EXPECT_FLOAT_EQ(plugin.getParameter(1), (1500.0f - 20.0f) / 19980.0f);
    // A record without its object, as after a host's mistake, is answered 0 too.
    AEffect copy = *plugin.effect;
    // Only the copy loses its object; the original record stays whole, so the effect can still be
    // closed through it.
    copy.object = nullptr;
    EXPECT_EQ(copy.dispatcher(&copy, effGetVstVersion, 0, 0, nullptr, 0.0f), 0);
    EXPECT_EQ(copy.getParameter(&copy, 0), 0.0f);
}

TEST_F(Interface, LifecycleRequestsInAnyOrder) {
    // Hosts process before resume, suspend twice, set the rate late; none of it may fail.
    Plugin plugin;
    std::vector<float> in(300, 0.25f), left, right;
    // Processing comes before a rate is set or the effect is resumed, so it has to work with the
    // state the effect was created in.
    plugin.process(in, left, right);
    plugin.dispatch(effMainsChanged, 0, 0);
    plugin.dispatch(effMainsChanged, 0, 0);
    plugin.dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
    plugin.dispatch(effSetBlockSize, 0, 4096);
    plugin.dispatch(effOpen);
    plugin.dispatch(effMainsChanged, 0, 1);
    plugin.dispatch(effStartProcess);
    plugin.process(in, left, right);
    plugin.dispatch(effStopProcess);
    plugin.dispatch(effEditIdle);
    plugin.dispatch(effEditClose);
    // Only the last block's left output is examined; for the other requests it is enough that they
    // return.
    for (float v : left) EXPECT_TRUE(std::isfinite(v));
}

// A host's standard output is the host's: a scanner answers there, a renderer writes sound there. What
// the effect says as it closes (one line per empty widget slot) goes to standard error.
TEST_F(Interface, ClosingLeavesTheHostsStandardOutputAlone) {
    struct Case {
        const char* what;
        bool opened;
    };
    for (const Case& c : {Case{"closed as made", false}, Case{"closed after effOpen", true}}) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        {
            Plugin plugin;
            if (c.opened) plugin.dispatch(effOpen);
        }
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.what;
        EXPECT_EQ(errors, "NULL WIDGET\nNULL WIDGET\n") << c.what;
    }
}

// A square wave of half full scale: the filter's output from it depends on the rate it runs at.
std::vector<float> squareWave(std::size_t n) {
    std::vector<float> wave(n);
    // The integer division changes sign every 50 samples: 0 to 49 are -0.5, 50 to 99 are 0.5. At
    // 48000 samples a second that is a 480 Hz wave.
    for (std::size_t i = 0; i < n; ++i) wave[i] = (i / 50) % 2 ? 0.5f : -0.5f;
    return wave;
}

TEST_F(Interface, ARateThatIsNoUsableNumberKeepsThePreviousOne) {
    // One effect hears each rate below after 48000, its twin only 48000: their blocks must stay alike.
    Plugin subject, twin;
    // Both effects start from the same explicit rate, so later differences can come only from the
    // rates given to the subject.
    for (Plugin* plugin : {&subject, &twin}) plugin->dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const float rates[] = {nan,
                           -nan,
                           inf,
                           -inf,
                           1e10f,
                           2147483648.0f,  // 2^31, one past the largest integer rate
                           16777218.0f,    // just above the highest clock an effect takes
                           std::numeric_limits<float>::max(),
                           -48000.0f,
                           -1.0f,
                           -2147483648.0f,
                           0.0f,
                           -0.0f,
                           0.5f,  // truncates to 0
                           std::numeric_limits<float>::denorm_min()};
    const std::vector<float> input = squareWave(700);
    std::vector<float> left, right, twinLeft, twinRight;
    // The filters carry their state from block to block, so both effects must process the same
    // input in each round. Skipping the twin once would make all later comparisons fail.
    for (const float rate : rates) {
        subject.dispatch(effSetSampleRate, 0, 0, nullptr, rate);
        subject.process(input, left, right);
        twin.process(input, twinLeft, twinRight);
        // Exact equality of the samples; a not-a-number in the output would fail too, as it never
        // equals itself.
        ASSERT_EQ(left, twinLeft) << "after the rate " << rate;
        ASSERT_EQ(right, twinRight) << "after the rate " << rate;
    }
    // A usable rate still takes effect, and the twins were not alike by chance.
    subject.dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
    // Up to this point both have heard the same samples at the same rate, so the difference comes
    // from 44100 alone.
    subject.process(input, left, right);
    twin.process(input, twinLeft, twinRight);
    EXPECT_NE(left, twinLeft);
}

#if defined(__x86_64__)
// The processor's floating-point mode as it stands, restored when the test ends.
class FloatMode {
public:
    // Saves the whole control and status register of the calling thread: rounding, masks, denormal
    // handling and the raised exception flags.
    FloatMode() : saved_(_mm_getcsr()) {}
    // A copy would write the saved mode back a second time, at the end of its own life.
    FloatMode(const FloatMode&) = delete;
    FloatMode& operator=(const FloatMode&) = delete;
    // Runs on an early return from a failed assertion too, so a changed mode does not reach the
    // next test.
    ~FloatMode() { _mm_setcsr(saved_); }

private:
    unsigned saved_;
};

// Samples with denormals of both signs between those of `signal`, and the same with zeros there.
struct DenormalInput {
    std::vector<float> withDenormals, withZeros;
    // Both vectors start as the signal and then differ only at odd indices, so a difference in the
    // output can come only from the denormals.
    explicit DenormalInput(const std::vector<float>& signal) : withDenormals(signal), withZeros(signal) {
        const float tiny[] = {std::numeric_limits<float>::denorm_min(),
                              -std::numeric_limits<float>::denorm_min(),
                              std::numeric_limits<float>::min() / 2, -std::numeric_limits<float>::min() / 3};
        for (std::size_t i = 1; i < signal.size(); i += 2) {
            // i / 2 counts the replaced samples, so indices 1, 3, 5 and 7 take the four values in
            // turn and 9 starts again with the first.
            withDenormals[i] = tiny[(i / 2) % std::size(tiny)];
            withZeros[i] = 0.0f;
        }
    }
};

TEST_F(Interface, ProcessingGivesTheCallerItsFloatingPointModeBack) {
    // Declared first and therefore destroyed last, after the effect has been closed.
    const FloatMode keep;
    constexpr unsigned kDefault = 0x1F80;  // every exception masked, round to nearest, no flag raised
    constexpr unsigned kFlushToZero = 0x8000, kDenormalsAreZero = 0x0040, kTowardZero = 0x6000;
    // The modes cover denormal handling, another rounding direction and exception flags already
    // raised. Equality with the mode set before the call means that flags raised by the filter's
    // own arithmetic must not remain, nor may flags the caller had raised be lost.
    const unsigned modes[] = {kDefault, kDefault | kFlushToZero | kDenormalsAreZero, kDefault | kTowardZero,
                              kDefault | kFlushToZero, kDefault | 0x003F /* every flag raised already */};
    Plugin plugin;
    plugin.dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    const DenormalInput input(squareWave(1300));
    std::vector<float> left(1300), right(1300);
    // The interface takes non-const channel pointers although the input is only meant to be read.
    // The cast is needed because the input object is const.
    float* ins[] = {const_cast<float*>(input.withDenormals.data())};
    float* outs[] = {left.data(), right.data()};
    for (const unsigned mode : modes) {
        _mm_setcsr(mode);
        plugin.effect->processReplacing(plugin.effect, ins, outs, 1300);
        // Read directly after the call, before other floating-point work could raise a flag and
        // change the register.
        const unsigned afterReplacing = _mm_getcsr();
        _mm_setcsr(mode);
        plugin.effect->process(plugin.effect, ins, outs, 1300);
        const unsigned afterAccumulating = _mm_getcsr();
        // The checks and their messages run in the ordinary mode, not in the one under test.
        _mm_setcsr(kDefault);
        EXPECT_EQ(afterReplacing, mode) << std::hex << mode;
        EXPECT_EQ(afterAccumulating, mode) << std::hex << mode;
    }
}

TEST_F(Interface, DenormalInputIsProcessedAsZero) {
    // The host leaves flush-to-zero off; the denormals between the samples change nothing.
    const FloatMode keep;
    // Set before the input is built: under flush-to-zero, halving the smallest normal number at
    // run time could give zero and the test would lose its denormals.
    _mm_setcsr(0x1F80);
    const DenormalInput input(squareWave(1300));
    Plugin subject, twin;
    for (Plugin* plugin : {&subject, &twin}) plugin->dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    std::vector<float> left, right, twinLeft, twinRight;
    subject.process(input.withDenormals, left, right);
    twin.process(input.withZeros, twinLeft, twinRight);
    EXPECT_EQ(left, twinLeft);
    EXPECT_EQ(right, twinRight);
    // The accumulating process likewise, added to what the outputs held.
    std::vector<float> accumulated(1300, 0.25f), twinAccumulated(1300, 0.25f);
    float* ins[] = {const_cast<float*>(input.withDenormals.data())};
    float* twinIns[] = {const_cast<float*>(input.withZeros.data())};
    // The right outputs still hold the blocks compared above, so both accumulations start from
    // equal contents there, just as the left ones start from 0.25.
    float* outs[] = {accumulated.data(), right.data()};
    float* twinOuts[] = {twinAccumulated.data(), twinRight.data()};
    subject.effect->process(subject.effect, ins, outs, 1300);
    twin.effect->process(twin.effect, twinIns, twinOuts, 1300);
    EXPECT_EQ(accumulated, twinAccumulated);
    EXPECT_EQ(right, twinRight);
}
#endif

TEST_F(Interface, TheDeprecatedAccumulatingProcessAddsTheResult) {
    Plugin plugin;
    plugin.setParameter(0, 0.0f);  // off: the output is the input
    std::vector<float> in(700, 0.25f), left, right;
    // Switching off fades from filtered to dry over the first piece of 512 samples. This block of
    // 700 uses the fade up, so the next one is exactly the input.
    plugin.process(in, left, right);  // the crossfade's block
    // Different starting values for the two outputs show that each adds to its own contents.
    std::vector<float> accLeft(700, 0.5f), accRight(700, -0.5f);
    float* ins[] = {in.data()};
    float* outs[] = {accLeft.data(), accRight.data()};
    plugin.effect->process(plugin.effect, ins, outs, 700);
    for (int i = 0; i < 700; ++i) {
        // 0.5 + 0.25 and -0.5 + 0.25 have exact float values, so no tolerance is needed.
        ASSERT_EQ(accLeft[i], 0.75f) << i;
        ASSERT_EQ(accRight[i], -0.25f) << i;
    }
    // Missing channel arrays and counts of zero or below must simply return; that the test goes on
    // is the check.
    plugin.effect->process(plugin.effect, nullptr, nullptr, 700);
    plugin.effect->processReplacing(plugin.effect, nullptr, nullptr, 700);
    plugin.effect->processReplacing(plugin.effect, ins, outs, 0);
    plugin.effect->processReplacing(plugin.effect, ins, outs, -5);
}

TEST_F(Interface, ManyEffectsLiveSideBySide) {
    std::vector<std::unique_ptr<Plugin>> plugins;
    // Each effect is held by pointer, so growth of the vector does not move it.
    for (int i = 0; i < 8; ++i) plugins.push_back(std::make_unique<Plugin>());
    // Both changes are made before the first check, so a setting shared between effects would show
    // in the other seven.
    plugins[3]->setParameter(0, 0.0f);
    plugins[5]->setParameter(1, 1.0f);
    for (int i = 0; i < 8; ++i) {
        ASSERT_NE(plugins[i]->effect, nullptr);
        EXPECT_EQ(plugins[i]->getParameter(0), i == 3 ? 0.0f : 1.0f) << i;
        // Effect 3 is switched off yet still shows 1500.00, since the switch does not touch the
        // frequency.
        EXPECT_EQ(plugins[i]->text(effGetParamDisplay, 1), i == 5 ? "20000.0" : "1500.00") << i;
    }
}

}  // namespace
