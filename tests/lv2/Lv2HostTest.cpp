// The LV2 plug-in as hosts find and run it: by URI on LV2_PATH through liblilv. Its description is
// read back as a host reads it, and its sound must equal the VST 2.x effect's, loaded from qorv.so
// through its entry, bit for bit: at several rates, for any block length, in place and out of place,
// with the controls changed between blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "host/KnobScale.h"
#include "qorv/app/CutoffLaw.h"
#include "tests/lv2/Lv2Host.h"
#include "tests/plugin/PluginHost.h"

namespace {

using lv2test::Instance;
using lv2test::World;

// Whether `subject` has `predicate` `object` in the plug-in's data.
bool portIs(const LilvPort* port, const char* propertyUri) {
    // A node made from a URI belongs to the caller, so it is freed once the question is answered.
    LilvNode* property = World::get().uri(propertyUri);
    const bool has = lilv_port_has_property(World::get().plugin, port, property);
    lilv_node_free(property);
    return has;
}

// Gives the text only when there is exactly one value; none or several give an empty string.
// Comparing with an expected text therefore also checks that the value is unique.
std::string portValue(const LilvPort* port, const char* predicateUri) {
    LilvNode* predicate = World::get().uri(predicateUri);
    LilvNodes* values = lilv_port_get_value(World::get().plugin, port, predicate);
    lilv_node_free(predicate);
    std::string text;
    // The string is copied here because the node's text goes away when the collection is freed.
    if (values && lilv_nodes_size(values) == 1) text = lilv_node_as_string(lilv_nodes_get_first(values));
    lilv_nodes_free(values);
    return text;
}

// A bound or default that the port does not declare is held as NaN.
struct Range {
    float minimum, maximum, fallback;
};

Range rangeOf(const LilvPort* port) {
    LilvNode *fallback = nullptr, *minimum = nullptr, *maximum = nullptr;
    lilv_port_get_range(World::get().plugin, port, &fallback, &minimum, &maximum);
    const auto value = [](LilvNode* node) {
        // NaN equals nothing, not even itself, so a missing value fails an equality check instead
        // of passing as zero.
        const float v = node ? lilv_node_as_float(node) : std::numeric_limits<float>::quiet_NaN();
        lilv_node_free(node);
        return v;
    };
    // The helper frees the node it reads, so it may be called only once for each of the three.
    const float low = value(minimum), high = value(maximum);
    return {low, high, value(fallback)};
}

constexpr const char* kLv2 = "http://lv2plug.in/ns/lv2core#";
// Returns a temporary string, so a pointer from c_str() is valid only until the end of the full
// expression that uses it.
std::string core(const char* name) { return std::string(kLv2) + name; }

TEST(Lv2Description, TheHostFindsThePluginByUriWithItsNameClassAndFeatures) {
    World& world = World::get();
    // Fatal on failure, as the calls below all need the plug-in.
    ASSERT_NE(world.plugin, nullptr) << "no " << lv2test::kPluginUri << " on LV2_PATH";
    LilvNode* name = lilv_plugin_get_name(world.plugin);
    EXPECT_STREQ(lilv_node_as_string(name), "1-st order high-pass");
    lilv_node_free(name);
    // The class and its URI belong to the world, so unlike the name and the author they are not
    // freed here.
    EXPECT_STREQ(lilv_node_as_uri(lilv_plugin_class_get_uri(lilv_plugin_get_class(world.plugin))),
                 core("HighpassPlugin").c_str());
    LilvNode* maker = lilv_plugin_get_author_name(world.plugin);
    ASSERT_NE(maker, nullptr);
    EXPECT_STREQ(lilv_node_as_string(maker), "https://qorv.example");
    lilv_node_free(maker);

    LilvNodes* required = lilv_plugin_get_required_features(world.plugin);
    EXPECT_EQ(lilv_nodes_size(required), 0u) << "the plug-in needs nothing of its host";
    lilv_nodes_free(required);
    LilvNode* hardRt = world.uri(core("hardRTCapable").c_str());
    LilvNode* inPlaceBroken = world.uri(core("inPlaceBroken").c_str());
    EXPECT_TRUE(lilv_plugin_has_feature(world.plugin, hardRt));
    // A plug-in that declares this feature may not be given one buffer for input and output, which
    // the in-place runs below do.
    EXPECT_FALSE(lilv_plugin_has_feature(world.plugin, inPlaceBroken));
    lilv_node_free(hardRt);
    lilv_node_free(inPlaceBroken);

    LilvUIs* uis = lilv_plugin_get_uis(world.plugin);
    // Fatal on failure, because the first entry is read next.
    ASSERT_EQ(lilv_uis_size(uis), 1u);
    const LilvUI* ui = lilv_uis_get(uis, lilv_uis_begin(uis));
    EXPECT_STREQ(lilv_node_as_uri(lilv_ui_get_uri(ui)), "https://qorv.example/plugins/highpass#ui");
    LilvNode* x11 = world.uri("http://lv2plug.in/ns/extensions/ui#X11UI");
    EXPECT_TRUE(lilv_ui_is_a(ui, x11));
    lilv_node_free(x11);
    // The UI read above belongs to this collection, so the collection is freed only after the last
    // use of it.
    lilv_uis_free(uis);
}

TEST(Lv2Description, PortsComeInOrderWithTheirSymbolsTypesAndRanges) {
    World& world = World::get();
    ASSERT_NE(world.plugin, nullptr);
    ASSERT_EQ(lilv_plugin_get_num_ports(world.plugin), 5u);
    struct Expected {
        const char* symbol;
        const char* name;
        const char* type;
        const char* direction;
    };
    // The position in this table is the port index, and the constants in Instance rely on the same
    // order: 0 for the input up to 4 for the cutoff.
    const Expected ports[] = {
        {"in", "Input", "AudioPort", "InputPort"},
        {"out_1", "Output 1", "AudioPort", "OutputPort"},
        {"out_2", "Output 2", "AudioPort", "OutputPort"},
        {"state", "Filter", "ControlPort", "InputPort"},
        {"cutoff", "Cutoff frequency", "ControlPort", "InputPort"},
    };
    for (uint32_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(ports[i].symbol);
        const LilvPort* port = lilv_plugin_get_port_by_index(world.plugin, i);
        // Looking the port up by index and by symbol must lead to the same object, which ties the
        // order to the symbols.
        ASSERT_EQ(port, world.port(ports[i].symbol));
        LilvNode* name = lilv_port_get_name(world.plugin, port);
        EXPECT_STREQ(lilv_node_as_string(name), ports[i].name);
        lilv_node_free(name);
        // Each port has to belong to both classes, its kind and its direction.
        for (const char* type : {ports[i].type, ports[i].direction}) {
            LilvNode* node = world.uri(core(type).c_str());
            EXPECT_TRUE(lilv_port_is_a(world.plugin, port, node)) << type;
            lilv_node_free(node);
        }
    }

    const LilvPort* state = world.port("state");
    const Range switchRange = rangeOf(state);
    EXPECT_EQ(switchRange.minimum, 0.0f);
    EXPECT_EQ(switchRange.maximum, 1.0f);
    // The default of 1 means that a host which leaves the port alone gets the filter switched on.
    EXPECT_EQ(switchRange.fallback, 1.0f);
    EXPECT_TRUE(portIs(state, core("toggled").c_str()));
    EXPECT_EQ(portValue(state, core("designation").c_str()), core("enabled"));

    const LilvPort* cutoff = world.port("cutoff");
    const Range cutoffRange = rangeOf(cutoff);
    EXPECT_EQ(cutoffRange.minimum, 20.0f);
    EXPECT_EQ(cutoffRange.maximum, 20000.0f);
    EXPECT_TRUE(portIs(cutoff, "http://lv2plug.in/ns/ext/port-props#logarithmic"));
    EXPECT_EQ(portValue(cutoff, "http://lv2plug.in/ns/extensions/units#unit"),
              "http://lv2plug.in/ns/extensions/units#hz");
}

TEST(Lv2Description, TheCutoffDefaultIsTheCutoffOfTheKnobsStart) {
    ASSERT_NE(World::get().plugin, nullptr);
    const float fallback = rangeOf(World::get().port("cutoff")).fallback;
    // The comparison is exact on purpose: the description holds the default as text, and a digit
    // too few would give a neighbouring float and move the knob.
    EXPECT_EQ(fallback, qorv::knobCutoff(1500.0f));
    // So that a host that sets the port to its default puts the knob back exactly at its start.
    EXPECT_EQ(qorv::knobPositionFor(fallback), 1500.0f);
}

TEST(Lv2Instantiation, TakesEveryRateTheEffectsTakeAndRefusesTheRest) {
    ASSERT_NE(World::get().plugin, nullptr);
    // The first and last rates are the ends of the accepted range, 1 and 2^24, and both are
    // included.
    for (double rate : {1.0, 8000.0, 44100.0, 48000.0, 96000.0, 192000.0, 768000.0, 16777216.0}) {
        Instance instance(rate);
        EXPECT_NE(instance.instance, nullptr) << rate;
    }
    // 0.5 and 16777217 lie just outside the two ends. As a float, 16777217 would round to
    // 16777216, so refusing it requires a check on the double. NaN compares false with everything,
    // so it has to be turned away even though it is neither too low nor too high.
    for (double rate : {0.0, 0.5, -44100.0, 16777217.0, 1e300, std::numeric_limits<double>::infinity(),
                        std::numeric_limits<double>::quiet_NaN()}) {
        Instance instance(rate);
        EXPECT_EQ(instance.instance, nullptr) << rate;
    }
}

// A signal that clips at both ends and holds a few samples no converter likes.
std::vector<float> testSignal(std::size_t frames) {
    std::vector<float> signal(frames);
    // A fixed seed gives the same samples on every call, which the comparisons between separate
    // runs depend on.
    uint32_t seed = 12345;
    for (std::size_t i = 0; i < frames; ++i) {
        seed = seed * 1664525u + 1013904223u;
        // The shift leaves 24 bits, which a float holds exactly. Dividing by 2^24 gives 0 up to
        // just under 1, and the scaling turns that into -1.2 to 1.2.
        const float noise = static_cast<float>(seed >> 8) / 16777216.0f * 2.4f - 1.2f;
        // The two parts reach 0.6 each, so their sum can go to about 1.2 either way, beyond full
        // scale.
        signal[i] =
            0.6f * std::sin(0.001f * static_cast<float>(i) * static_cast<float>(i % 977)) + 0.5f * noise;
    }
    // These fixed positions require a signal of at least 105 samples.
    signal[100] = std::numeric_limits<float>::quiet_NaN();
    signal[101] = std::numeric_limits<float>::infinity();
    signal[102] = -std::numeric_limits<float>::infinity();
    signal[103] = std::numeric_limits<float>::denorm_min();
    signal[104] = -1e-40f;
    return signal;
}

// What the host changes before the first block that starts at or after `at`.
struct Change {
    std::size_t at;
    float state;   // the switch, 0 or 1
    float cutoff;  // Hz
};
// Must stay sorted by position, because the test walks it with one index that only moves forward.
// Blocks of 4096 start at 0, 4096, 8192 and 12288, so the change at 2000 takes effect at 4096.
// Those at 5000 and 6500 both take effect at 8192, where the later one wins.
const Change kChanges[] = {
    {2000, 1.0f, 1000.0f},  {5000, 0.0f, 1000.0f}, {6500, 1.0f, 55.5f},
    {9000, 1.0f, 18000.0f}, {11000, 1.0f, 20.0f},
};

// Says which buffers of the LV2 run coincide: none, the input with the first or second output, or
// the two outputs with each other.
enum class Placement { kOutOfPlace, kInPlaceFirst, kInPlaceSecond, kOneOutputArray };

const char* placementName(Placement p) {
    switch (p) {
        case Placement::kOutOfPlace: return "OutOfPlace";
        case Placement::kInPlaceFirst: return "InPlaceOnOut1";
        case Placement::kInPlaceSecond: return "InPlaceOnOut2";
        default: return "BothOutputsOneArray";
    }
}

// Where two runs first differ in their bits, or -1.
long firstDifference(const std::vector<float>& a, const std::vector<float>& b) {
    // Different lengths count as a difference at index 0, so the result is never -1 for them.
    if (a.size() != b.size()) return 0;
    // Comparing bytes is stricter than ==, as it tells -0 from 0, and it also accepts two NaNs
    // with the same bits as equal.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0) return static_cast<long>(i);
    return -1;
}

class Lv2AgainstVst : public testing::TestWithParam<std::tuple<int, int, Placement>> {};

TEST_P(Lv2AgainstVst, EqualsTheVstEffectBitForBit) {
    const auto [rate, block, placement] = GetParam();
    // Not a multiple of any block length above 1, so those runs end in a shorter block: 77 goes in
    // 161 times and leaves 14.
    const std::size_t frames = 12411;
    const std::vector<float> signal = testSignal(frames);

    plugintest::Plugin vst;
    ASSERT_NE(vst.effect, nullptr) << plugintest::loadError();
    // The rate is set before the effect is switched on, so processing begins at the rate under
    // test.
    vst.dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(rate));
    vst.dispatch(effMainsChanged, 0, 1);
    Instance lv2(rate);
    ASSERT_NE(lv2.instance, nullptr);

    std::vector<float> vstLeft(frames), vstRight(frames), lv2Left(frames), lv2Right(frames);
    // The first half serves as the first output and the second half as the second; either one can
    // also hold the input.
    std::vector<float> work(2 * static_cast<std::size_t>(block));  // the host's buffers for one block
    std::size_t next = 0;
    for (std::size_t start = 0; start < frames; start += static_cast<std::size_t>(block)) {
        const auto n =
            static_cast<uint32_t>(std::min<std::size_t>(static_cast<std::size_t>(block), frames - start));
        // Applies every change that is due, not just one, since a long block can step over
        // several. Both plug-ins get them before the same sample.
        for (; next < std::size(kChanges) && kChanges[next].at <= start; ++next) {
            const Change& change = kChanges[next];
            vst.setParameter(0, change.state);
            // The effect takes a parameter and the LV2 port takes hertz, so the frequency is
            // turned into a knob position and then a parameter. Equal output requires this path to
            // reach the same cutoff.
            vst.setParameter(1, qorv::host::knobToParameter(qorv::knobPositionFor(change.cutoff)));
            lv2.setState(change.state);
            lv2.setCutoff(change.cutoff);
        }
        // The entry point takes pointers to non-const samples, hence the cast; the signal is used
        // again for the LV2 run and the final comparison.
        float* ins[] = {const_cast<float*>(signal.data() + start)};
        float* outs[] = {vstLeft.data() + start, vstRight.data() + start};
        vst.effect->processReplacing(vst.effect, ins, outs, static_cast<int32_t>(n));

        float* a = work.data();
        float* b = work.data() + block;
        switch (placement) {
            case Placement::kOutOfPlace: lv2.run(signal.data() + start, a, b, n); break;
            case Placement::kInPlaceFirst:
                // The input is copied into the work buffer first, because an in-place run
                // overwrites it and the signal itself has to stay intact.
                std::memcpy(a, signal.data() + start, n * sizeof(float));
                lv2.run(a, a, b, n);
                break;
            case Placement::kInPlaceSecond:
                std::memcpy(b, signal.data() + start, n * sizeof(float));
                lv2.run(b, a, b, n);
                break;
            case Placement::kOneOutputArray: lv2.run(signal.data() + start, a, a, n); break;
        }
        std::memcpy(lv2Left.data() + start, a, n * sizeof(float));
        // With one array for both outputs the same samples are compared with both sides of the
        // effect, so this passes only if its left and right are equal too.
        std::memcpy(lv2Right.data() + start, placement == Placement::kOneOutputArray ? a : b,
                    n * sizeof(float));
    }
    EXPECT_EQ(firstDifference(lv2Left, vstLeft), -1) << "out_1";
    EXPECT_EQ(firstDifference(lv2Right, vstRight), -1) << "out_2";
    // The switch's fade and the cutoffs were all heard: the output is not the input.
    EXPECT_NE(firstDifference(lv2Left, signal), -1);
}

// Combines 5 rates, 5 block lengths and 4 placements into 100 tests.
INSTANTIATE_TEST_SUITE_P(RatesBlocksAndPlacements, Lv2AgainstVst,
                         testing::Combine(testing::Values(22050, 44100, 48000, 96000, 192000),
                                          testing::Values(1, 64, 77, 512, 4096),
                                          testing::Values(Placement::kOutOfPlace, Placement::kInPlaceFirst,
                                                          Placement::kInPlaceSecond,
                                                          Placement::kOneOutputArray)),
                         [](const testing::TestParamInfo<std::tuple<int, int, Placement>>& info) {
                             // Gives names such as 22050Hz_block1_OutOfPlace.
                             return std::to_string(std::get<0>(info.param)) + "Hz_block" +
                                    std::to_string(std::get<1>(info.param)) + "_" +
                                    placementName(std::get<2>(info.param));
                         });

TEST(Lv2Sound, NotANumberIsSilenceAndNoOutputIsDenormal) {
    Instance lv2(48000);
    ASSERT_NE(lv2.instance, nullptr);
    std::vector<float> left, right;
    const std::vector<float> odd = {std::numeric_limits<float>::quiet_NaN(),
                                    -std::numeric_limits<float>::quiet_NaN(),
                                    std::numeric_limits<float>::denorm_min(),
                                    -1e-39f,
                                    1e-38f,
                                    0.0f,
                                    -0.0f};
    std::vector<float> input;
    // Repeats the 7 values 100 times, so that anything building up inside the filter would show in
    // the later samples.
    for (int i = 0; i < 100; ++i) input.insert(input.end(), odd.begin(), odd.end());
    lv2.process(input, left, right);
    for (std::size_t i = 0; i < input.size(); ++i) {
        // Compares by value, so -0 passes as silence as well.
        EXPECT_EQ(left[i], 0.0f) << i;
        EXPECT_EQ(right[i], 0.0f) << i;
    }
    // Whatever the input, an output sample is zero or at least one step of the fixed point (2^-30).
    const std::vector<float> signal = testSignal(8192);
    // Continues on the same instance, without activating it again.
    lv2.process(signal, left, right);
    // A NaN in the output would fail too, since both comparisons are false for it.
    for (float v : left) EXPECT_TRUE(v == 0.0f || std::fabs(v) >= 0x1p-30f) << v;
}

TEST(Lv2Sound, ActivatingAgainStartsFromSilence) {
    const std::vector<float> signal = testSignal(3000);
    std::vector<float> fresh, freshRight, again, againRight, scratch, scratchRight;
    Instance first(44100);
    ASSERT_NE(first.instance, nullptr);
    first.process(signal, fresh, freshRight);

    Instance second(44100);
    // A different cutoff and a full run leave the second instance in a state unlike that of a new
    // one.
    second.setCutoff(3000.0f);
    second.process(signal, scratch, scratchRight);
    // Puts the cutoff back to the port's default, which the first instance used, so only leftover
    // state could make the outputs differ.
    second.setCutoff(first.controls[1]);
    lilv_instance_deactivate(second.instance);
    lilv_instance_activate(second.instance);
    second.process(signal, again, againRight);
    EXPECT_EQ(firstDifference(again, fresh), -1);
}

}  // namespace
