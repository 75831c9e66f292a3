// The LV2 bundle as Debian's own tools see it: sord_validate checks the description against the LV2
// schemas, lv2info lists the ports, ldd and nm show what the sound binary needs and offers, and
// lv2apply renders a file exactly as the stand-alone program renders it through the VST 2.x entry.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/lv2/Lv2Host.h"
#include "tests/support/Program.h"

namespace {

namespace fs = std::filesystem;
using zq_test::runProgram;

// The tests below read manifest.ttl, qorv.ttl and qorv_dsp.so straight from this folder, so
// renaming one of them in the bundle means changing it here too.
const fs::path kBundle = QORV_LV2_BUNDLE;

// A scratch folder of the test's own, removed with it.
class Scratch {
public:
    Scratch() {
        // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array.
        // If it fails, path stays empty and the destructor removes nothing.
        char pattern[] = "/tmp/qorv-lv2-XXXXXX";
        if (mkdtemp(pattern)) path = pattern;
    }
    ~Scratch() {
        // With an error code, remove_all reports a failed removal instead of throwing it out of
        // the destructor, which would end the whole test program.
        std::error_code ignored;
        if (!path.empty()) fs::remove_all(path, ignored);
    }
    fs::path path;
};

// Searches subfolders too, and the order of the result is whatever the file system gives, so
// callers must not rely on it.
std::vector<std::string> turtleFiles(const fs::path& folder) {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.path().extension() == ".ttl") files.push_back(entry.path());
    return files;
}

// sord_validate on the LV2 schemas the system installs and on `files`.
zq_test::ProgramRun validate(const std::vector<std::string>& files) {
    // The schemas go in beside our files because they define the classes and properties that ours
    // are judged against.
    std::vector<std::string> arguments = turtleFiles(LV2_SCHEMAS);
    arguments.insert(arguments.end(), files.begin(), files.end());
    return runProgram(SORD_VALIDATE, arguments);
}

TEST(Lv2Bundle, TheDescriptionValidatesAgainstTheSchemas) {
    const std::vector<std::string> ours = turtleFiles(kBundle);
    // The manifest and the plug-in's description are the least there can be. With an empty list
    // the validator would see the schemas alone and could pass without reading anything of ours.
    ASSERT_GE(ours.size(), 2u);
    const zq_test::ProgramRun run = validate(ours);
    EXPECT_EQ(run.exitCode, 0) << run.out << run.errors;
    // The summary is looked for in both streams joined, so it does not matter which one the tool
    // writes it to.
    EXPECT_NE((run.out + run.errors).find("Found 0 errors"), std::string::npos) << run.out << run.errors;
}

TEST(Lv2Bundle, TheValidatorCatchesAFaultyDescription) {
    // Without this, a validator that checked nothing would pass the test above.
    Scratch scratch;
    std::string text = zq_test::slurp(kBundle / "qorv.ttl");
    const std::string toggled = "lv2:portProperty lv2:toggled";
    // Stops here if the description no longer holds this wording: replace would throw when given
    // the npos of a failed find.
    ASSERT_NE(text.find(toggled), std::string::npos);
    // The extra letter keeps the Turtle syntax correct and only names a property that no schema
    // defines, so a complaint must come from the schema check and not from the parser.
    text.replace(text.find(toggled), toggled.size(), "lv2:portProperty lv2:toggledd");
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the validator starts.
    std::ofstream(scratch.path / "qorv.ttl") << text;
    const zq_test::ProgramRun run = validate({kBundle / "manifest.ttl", scratch.path / "qorv.ttl"});
    EXPECT_NE(run.exitCode, 0) << run.out << run.errors;
}

// lv2info's lines for each port, by index: "Key: value" with the key's padding taken off.
std::map<int, std::multimap<std::string, std::string>> portsListed(const std::string& text) {
    // A multimap for each port, since one key can have several values: an audio input has both
    // AudioPort and InputPort under Type.
    std::map<int, std::multimap<std::string, std::string>> ports;
    std::istringstream lines(text);
    std::string line, key;
    // Stays -1 until the first "Port N:" line, so the lines about the plug-in as a whole are
    // passed over.
    int port = -1;
    const std::regex portLine(R"(^\tPort (\d+):$)"), keyLine(R"(^\t\t(\w[\w ]*):\s+(.*)$)"),
        continued(R"(^\t\t\s+(\S.*)$)");
    std::smatch match;
    while (std::getline(lines, line)) {
        if (std::regex_match(line, match, portLine)) {
            port = std::stoi(match[1]);
        } else if (port >= 0 && std::regex_match(line, match, keyLine)) {
            key = match[1];
            ports[port].emplace(key, match[2]);
        } else if (port >= 0 && !key.empty() && std::regex_match(line, match, continued)) {
            ports[port].emplace(key, match[1]);
        }
    }
    return ports;
}

bool lists(const std::multimap<std::string, std::string>& port, const std::string& key,
           const std::string& value) {
    // A port without the key gives an empty range and so false, the same answer as for a wrong
    // value.
    const auto [first, last] = port.equal_range(key);
    for (auto it = first; it != last; ++it)
        if (it->second == value) return true;
    return false;
}

TEST(Lv2Bundle, Lv2infoListsThePortsWithTheirRangesAndProperties) {
    lv2test::useBuildBundle();
    const zq_test::ProgramRun run = runProgram(LV2INFO, {lv2test::kPluginUri});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_NE(run.out.find("Name:              1-st order high-pass"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Class:             Highpass Filter Plugin"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("http://lv2plug.in/ns/lv2core#hardRTCapable"), std::string::npos) << run.out;
    // A plug-in that lists inPlaceBroken forbids hosts to pass one buffer as both input and
    // output; ours must leave hosts free to do that.
    EXPECT_EQ(run.out.find("inPlaceBroken"), std::string::npos) << run.out;

    auto ports = portsListed(run.out);
    // Checked before the lookups below, because operator[] adds an empty port for an index that is
    // missing.
    ASSERT_EQ(ports.size(), 5u) << run.out;
    const std::string core = "http://lv2plug.in/ns/lv2core#";
    const char* symbols[] = {"in", "out_1", "out_2", "state", "cutoff"};
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(lists(ports[i], "Symbol", symbols[i])) << i;
    EXPECT_TRUE(lists(ports[0], "Type", core + "AudioPort"));
    EXPECT_TRUE(lists(ports[0], "Type", core + "InputPort"));
    for (int i : {1, 2}) {
        EXPECT_TRUE(lists(ports[i], "Type", core + "AudioPort"));
        EXPECT_TRUE(lists(ports[i], "Type", core + "OutputPort"));
    }
    EXPECT_TRUE(lists(ports[3], "Type", core + "ControlPort"));
    EXPECT_TRUE(lists(ports[3], "Name", "Filter"));
    EXPECT_TRUE(lists(ports[3], "Designation", core + "enabled"));
    // Values are compared as text, so numbers here need the six decimals that lv2info prints: "0"
    // would not match "0.000000".
    EXPECT_TRUE(lists(ports[3], "Minimum", "0.000000"));
    EXPECT_TRUE(lists(ports[3], "Maximum", "1.000000"));
    EXPECT_TRUE(lists(ports[3], "Default", "1.000000"));
    EXPECT_TRUE(lists(ports[3], "Properties", core + "toggled"));
    EXPECT_TRUE(lists(ports[4], "Type", core + "ControlPort"));
    EXPECT_TRUE(lists(ports[4], "Name", "Cutoff frequency"));
    EXPECT_TRUE(lists(ports[4], "Minimum", "20.000000"));
    EXPECT_TRUE(lists(ports[4], "Maximum", "20000.000000"));
    EXPECT_TRUE(lists(ports[4], "Default", "129.629639"));
    EXPECT_TRUE(lists(ports[4], "Properties", "http://lv2plug.in/ns/ext/port-props#logarithmic"));
}

TEST(Lv2Bundle, TheSoundBinaryLoadsNoDisplayLibraryAndExportsOnlyItsDescriptor) {
    const std::string binary = kBundle / "qorv_dsp.so";
    const zq_test::ProgramRun libraries = runProgram(LDD, {binary});
    ASSERT_EQ(libraries.exitCode, 0) << libraries.errors;
    // Shows that ldd really listed libraries; on empty output all the absence checks below would
    // pass.
    EXPECT_NE(libraries.out.find("libc.so"), std::string::npos) << libraries.out;
    // ldd also follows the libraries' own dependencies, so one that is pulled in indirectly is
    // found as well. The names match as substrings: "libgtk" covers each version of it.
    for (const char* display : {"libX11", "libxcb", "libXext", "libcairo", "libfreetype", "libfontconfig",
                                "libpng", "libgtk", "libjack", "libasound"})
        EXPECT_EQ(libraries.out.find(display), std::string::npos) << display << " in\n" << libraries.out;

    const zq_test::ProgramRun symbols = runProgram(ZQ_NM, {"-D", "--defined-only", binary});
    ASSERT_EQ(symbols.exitCode, 0) << symbols.errors;
    std::istringstream lines(symbols.out);
    std::vector<std::string> exported;
    // The symbol's name is the last word of a line from nm. On a line without a space, rfind gives
    // npos, and npos + 1 wraps to 0, which keeps the whole line.
    for (std::string line; std::getline(lines, line);) exported.push_back(line.substr(line.rfind(' ') + 1));
    EXPECT_EQ(exported, std::vector<std::string>{"lv2_descriptor"}) << symbols.out;
}

struct Sound {
    // Zeroed because libsndfile expects the format field to be 0 when a file is opened for
    // reading.
    SF_INFO info{};
    std::vector<float> samples;
};

Sound readSound(const fs::path& path) {
    Sound sound;
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &sound.info);
    if (!file) return sound;
    // Samples are interleaved, so the buffer holds frames times channels, while sf_readf_float
    // below counts in frames.
    sound.samples.resize(static_cast<std::size_t>(sound.info.frames * sound.info.channels));
    if (sf_readf_float(file, sound.samples.data(), sound.info.frames) != sound.info.frames)
        sound.samples.clear();
    sf_close(file);
    return sound;
}

// Two seconds of a rising sweep under noise, in 32-bit float so that nothing is rounded on the way.
bool writeInput(const fs::path& path, int rate) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) return false;
    std::vector<float> samples(static_cast<std::size_t>(2 * rate));
    // A fixed seed and unsigned arithmetic that wraps at 32 bits give the same noise on each run.
    uint32_t seed = 99;
    double phase = 0.0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        // Adding up the phase keeps the wave free of jumps while its frequency climbs from 30 Hz
        // to just under 4030 Hz.
        phase += 2.0 * 3.141592653589793 * (30.0 + 4000.0 * static_cast<double>(i) / samples.size()) / rate;
        // The top 24 bits of the seed, divided by 2^24, lie in [0, 1), so the noise stays within
        // ±0.05 and the sum within ±0.55, below full scale.
        samples[i] = static_cast<float>(0.5 * std::sin(phase) +
                                        0.1 * (static_cast<double>(seed >> 8) / 16777216.0 - 0.5));
    }
    const bool written = sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size())) ==
                         static_cast<sf_count_t>(samples.size());
    // The close comes first in the condition so that it also happens after a failed write, and its
    // own error counts too.
    return sf_close(file) == 0 && written;
}

// One setting spelled for both programs. The two lists must mean the same, or the renderings
// differ for a reason that is not the plug-in's.
struct Job {
    const char* name;
    std::vector<std::string> lv2applyControls;
    std::vector<std::string> qorvOptions;
};

class Lv2apply : public testing::TestWithParam<std::tuple<Job, int>> {};

TEST_P(Lv2apply, RendersAFileExactlyAsTheProgramDoes) {
    const auto& [job, rate] = GetParam();
    lv2test::useBuildBundle();
    Scratch scratch;
    const std::string input = scratch.path / "in.wav", viaLv2 = scratch.path / "lv2.wav",
                      viaVst = scratch.path / "vst.wav";
    ASSERT_TRUE(writeInput(input, rate));

    std::vector<std::string> lv2Arguments{"-i", input, "-o", viaLv2};
    lv2Arguments.insert(lv2Arguments.end(), job.lv2applyControls.begin(), job.lv2applyControls.end());
    lv2Arguments.push_back(lv2test::kPluginUri);
    const zq_test::ProgramRun lv2 = lv2test::asDebianHost([&] { return runProgram(LV2APPLY, lv2Arguments); });
    ASSERT_EQ(lv2.exitCode, 0) << lv2.out << lv2.errors;

    std::vector<std::string> qorvArguments{"--render", input, viaVst};
    qorvArguments.insert(qorvArguments.end(), job.qorvOptions.begin(), job.qorvOptions.end());
    const zq_test::ProgramRun qorv = runProgram(QORV_PROGRAM, qorvArguments);
    ASSERT_EQ(qorv.exitCode, 0) << qorv.out << qorv.errors;

    const Sound fromLv2 = readSound(viaLv2), fromVst = readSound(viaVst);
    ASSERT_EQ(fromLv2.info.channels, 2);
    ASSERT_EQ(fromVst.info.channels, 2);
    ASSERT_EQ(fromLv2.info.samplerate, rate);
    // Exactly as many frames as went in, 88200 at 44100 Hz: neither a tail nor a delay may
    // lengthen the file.
    ASSERT_EQ(fromLv2.info.frames, 2 * rate);
    ASSERT_EQ(fromLv2.samples.size(), fromVst.samples.size());
    std::size_t differing = 0, first = 0;
    // Compares bits, so 0.0 and -0.0 count as different. The && lets the counter rise only on a
    // difference, and first is set at the first of them; halving that index gives the frame, as 7
    // gives frame 3, right channel.
    for (std::size_t i = 0; i < fromLv2.samples.size(); ++i)
        if (std::memcmp(&fromLv2.samples[i], &fromVst.samples[i], sizeof(float)) != 0 && differing++ == 0)
            first = i;
    EXPECT_EQ(differing, 0u) << "first at frame " << first / 2;
}

// Three jobs at three rates make nine tests. "Defaults" passes no setting to either program, so it
// also checks that their defaults agree.
INSTANTIATE_TEST_SUITE_P(
    DefaultsCutoffAndOff, Lv2apply,
    testing::Combine(testing::Values(Job{"Defaults", {}, {}},
                                     Job{"Cutoff1000", {"-c", "cutoff", "1000"}, {"--cutoff", "1000"}},
                                     Job{"Off", {"-c", "state", "0"}, {"--off"}}),
                     testing::Values(44100, 48000, 96000)),
    [](const testing::TestParamInfo<std::tuple<Job, int>>& info) {
        // Builds names such as Cutoff1000_48000Hz; GoogleTest wants them unique and made of
        // letters, digits and underscores.
        return std::string(std::get<0>(info.param).name) + "_" + std::to_string(std::get<1>(info.param)) +
               "Hz";
    });

}  // namespace
