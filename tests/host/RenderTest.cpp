// qorv --render as users run it: generated sound files through the real program.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/cfuncs/OutputTargets.h"
#include "tests/cfuncs/TestSupport.h"
#include "tests/host/SoundFixtures.h"
#include "tests/support/Program.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using namespace qorv_test;
using zq_test::ProgramRun;

// The cutoff in Hz for a knob position: the square of its travel over the range 20..20000.
double cutoffOf(double units) {
    // Travel runs from 0 to 1. For the knob at 1500, t is 1480 / 19980 = 0.0741, its square
    // 0.00549, and the cutoff 20 + 109.6 = 129.6 Hz.
    const double t = (units - 20.0) / 19980.0;
    return 20.0 + 19980.0 * t * t;
}

// A first-order high-pass filter's gain at `frequency`, in dB.
double highPassGain(double frequency, double cutoff) {
    // The ratio is f / sqrt(f² + fc²): 0.707 or -3 dB at the cutoff itself, and for 30 Hz against
    // a cutoff of 129.6 Hz about 0.226 or -12.9 dB.
    return decibels(frequency / std::hypot(frequency, cutoff));
}

// Googletest builds a new fixture for each test, so each one starts with a scratch folder of its
// own. The tests that compare the folder's listing rely on this: what they find there was put
// there by themselves or by the program.
class QorvRender : public ::testing::Test {
protected:
    // Only joins the path; the file need not exist, which the tests for missing inputs and outputs
    // use.
    fs::path file(const std::string& name) const { return scratch.path() / name; }
    ScratchFolder scratch;
};

TEST_F(QorvRender, AttenuatesTheRumbleAndPassesTheVoiceBand) {
    constexpr int kRate = 44100;
    // Whole numbers of hertz, as amplitudeAt requires: over whole seconds both tones complete full
    // cycles, so neither leaks into the other's measurement.
    constexpr double kRumble = 30.0, kVoice = 2000.0;
    // Three seconds, of which amplitudeAt skips the first and measures the other two. The tones
    // add up to at most 0.8, below full scale.
    ASSERT_TRUE(writeSound(file("in.wav"), kRate, 1, SF_FORMAT_WAV | SF_FORMAT_FLOAT,
                           tones({kRumble, kVoice}, 0.4, kRate, 3)));
    struct Case {
        std::vector<std::string> options;
        double cutoff;
        std::string printed;
    };
    // The row without options pins the default knob position, and the others use both spellings,
    // with a space and with an equals sign. Rows in hertz check the inverse of cutoffOf: for 250
    // Hz, sqrt(230 / 19980) = 0.1073, and 20 + 19980 * 0.1073 gives 2163.7 units.
    const Case cases[] = {
        {{}, cutoffOf(1500.0), "Cutoff: 129.6 Hz, the knob at 1500.0 units."},
        {{"--frequency", "3000"}, cutoffOf(3000.0), "Cutoff: 464.5 Hz, the knob at 3000.0 units."},
        {{"--frequency=20"}, cutoffOf(20.0), "Cutoff: 20.0 Hz, the knob at 20.0 units."},
        // In hertz, the knob goes to the position closest to the cutoff asked for.
        {{"--cutoff", "250"}, 250.0, "Cutoff: 250.0 Hz, the knob at 2163.7 units."},
        {{"--cutoff=464.5"}, 464.5, "Cutoff: 464.5 Hz, the knob at 3000.1 units."},
        {{"--cutoff", "20000"}, 20000.0, "Cutoff: 20000.0 Hz, the knob at 20000.0 units."},
    };
    for (const Case& c : cases) {
        // The same output name serves every row, so each render after the first replaces an
        // earlier result.
        std::vector<std::string> arguments{"--render", file("in.wav"), file("out.wav")};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const ProgramRun run = qorv(arguments);
        ASSERT_EQ(run.exitCode, 0) << run.errors;
        EXPECT_THAT(run.out, HasSubstr(c.printed));
        EXPECT_EQ(run.errors, "");

        const Sound out = readSound(file("out.wav"));
        ASSERT_TRUE(out.readable);
        EXPECT_EQ(out.info.channels, 2);
        EXPECT_EQ(out.info.samplerate, kRate);
        // As many frames as the input: the render neither adds a tail nor drops the end.
        EXPECT_EQ(out.info.frames, 3 * kRate);
        // Exact equality of floats, since a mono input must reach both sides as the same signal.
        EXPECT_EQ(out.channel(0), out.channel(1));

        const std::vector<float> left = out.channel(0);
        // Dividing by the 0.4 each tone was written with turns the measured amplitude into the
        // filter's gain, which is then compared in dB with the first-order formula.
        EXPECT_NEAR(decibels(amplitudeAt(left, kRumble, kRate) / 0.4), highPassGain(kRumble, c.cutoff), 0.3)
            << c.printed;
        EXPECT_NEAR(decibels(amplitudeAt(left, kVoice, kRate) / 0.4), highPassGain(kVoice, c.cutoff), 0.3)
            << c.printed;
    }
}

TEST_F(QorvRender, SwitchedOffPassesSixteenBitSamplesUnchanged) {
    // Every 16-bit value from full scale down to full scale up, then a loud tone.
    std::vector<float> samples;
    // Steps of seven from -32768 end at 32766, so the line after the loop adds 32767 to reach
    // positive full scale.
    for (int v = -32768; v <= 32767; v += 7) samples.push_back(v / 32768.0f);
    samples.push_back(32767 / 32768.0f);
    for (float x : tones({50.0}, 0.9, 48000, 1)) samples.push_back(x);
    ASSERT_TRUE(writeSound(file("in.wav"), 48000, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16, samples));

    const ProgramRun run = qorv({"--render", file("in.wav"), file("out.wav"), "--off"});
    ASSERT_EQ(run.exitCode, 0) << run.errors;

    // The reference is the input file read back as stored, not the float vector, so rounding while
    // the fixture writes the file cannot show up as a difference.
    const std::vector<short> in = readShorts(file("in.wav")), out = readShorts(file("out.wav"));
    // Mono in, stereo out: input frame i appears at 2i for the left and at 2i + 1 for the right.
    ASSERT_EQ(out.size(), 2 * in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        ASSERT_EQ(out[2 * i], in[i]) << "left, frame " << i;
        ASSERT_EQ(out[2 * i + 1], in[i]) << "right, frame " << i;
    }
}

TEST_F(QorvRender, MixesSeveralChannelsDownToTheirAverage) {
    constexpr int kChannels = 4, kFrames = 5000;
    std::vector<float> samples;
    // The four channels sit at -0.3, -0.1, 0.1 and 0.3, which cancel, plus a shared ramp from 0 to
    // 0.0099. The average is therefore the ramp alone; a plain sum would reach 0.0396 and a single
    // channel would show its offset.
    for (int i = 0; i < kFrames; ++i)
        for (int c = 0; c < kChannels; ++c) samples.push_back(0.2f * c - 0.3f + 0.0001f * (i % 100));
    // Float samples keep the input free of integer rounding, which would exceed the 1e-6 allowed
    // below.
    ASSERT_TRUE(writeSound(file("in.wav"), 32000, kChannels, SF_FORMAT_WAV | SF_FORMAT_FLOAT, samples));

    const ProgramRun run = qorv({"--render", file("in.wav"), file("out.wav"), "--off"});
    ASSERT_EQ(run.exitCode, 0) << run.errors;

    const Sound out = readSound(file("out.wav"));
    ASSERT_EQ(out.info.frames, kFrames);
    ASSERT_EQ(out.info.channels, 2);
    for (int i = 0; i < kFrames; ++i) {
        float sum = 0.0f;
        for (int c = 0; c < kChannels; ++c) sum += samples[i * kChannels + c];
        ASSERT_NEAR(out.at(i, 0), sum / kChannels, 1e-6f) << i;
    }
}

TEST_F(QorvRender, WritesWavInTheInputsSampleWidth) {
    struct Case {
        int input, output;
    };
    // 16, 24 and 32-bit integers and 32-bit floats keep their width. Doubles and unsigned 8-bit
    // samples come out as 24-bit, and AIFF and FLAC inputs change container to WAV while keeping
    // their width.
    const Case cases[] = {
        {SF_FORMAT_WAV | SF_FORMAT_PCM_16, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
        {SF_FORMAT_WAV | SF_FORMAT_PCM_24, SF_FORMAT_WAV | SF_FORMAT_PCM_24},
        {SF_FORMAT_WAV | SF_FORMAT_PCM_32, SF_FORMAT_WAV | SF_FORMAT_PCM_32},
        {SF_FORMAT_WAV | SF_FORMAT_FLOAT, SF_FORMAT_WAV | SF_FORMAT_FLOAT},
        {SF_FORMAT_WAV | SF_FORMAT_DOUBLE, SF_FORMAT_WAV | SF_FORMAT_PCM_24},
        {SF_FORMAT_WAV | SF_FORMAT_PCM_U8, SF_FORMAT_WAV | SF_FORMAT_PCM_24},
        {SF_FORMAT_AIFF | SF_FORMAT_PCM_24, SF_FORMAT_WAV | SF_FORMAT_PCM_24},
        {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
    };
    for (const Case& c : cases) {
        // The name has no extension, so it gives no hint of the container, which differs from row
        // to row.
        ASSERT_TRUE(writeSound(file("in"), 22050, 1, c.input, tones({440.0}, 0.5, 22050, 1)))
            << std::hex << c.input;
        const ProgramRun run = qorv({"--render", file("in"), file("out.wav")});
        ASSERT_EQ(run.exitCode, 0) << run.errors;
        const Sound out = readSound(file("out.wav"));
        // Compares the whole format word, so container and sample width must both match.
        EXPECT_EQ(out.info.format, c.output) << std::hex << c.input;
        EXPECT_EQ(out.info.frames, 22050) << std::hex << c.input;
    }
}

// Each failure exits with the given status and a message on standard error, and leaves the output as
// it was: absent stays absent, an earlier result stays intact, and no temporary file remains.
TEST_F(QorvRender, FailsClearlyAndLeavesTheOutputAsItWas) {
    ASSERT_TRUE(writeSound(file("good.wav"), 48000, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                           tones({100.0}, 0.5, 48000, 1)));
    // A sound file's name on plain text, so the refusal has to come from the content.
    std::ofstream(file("notes.wav")) << "These are words, not sound.\n";
    fs::create_directory(file("folder.wav"));
    // A copy of the good file, so its permissions are the only ground for refusing it.
    std::ofstream(file("locked.wav")) << zq_test::slurp(file("good.wav"));
    fs::permissions(file("locked.wav"), fs::perms::none);
    const bool root = geteuid() == 0;  // reads anything, so nothing is unreadable to it

    // Status 1 stands for files that cannot be read or written, 2 for a command line that makes no
    // sense.
    struct Case {
        std::string name;
        std::vector<std::string> arguments;  // OUT is out.wav
        int exitCode;
        std::string message;
    };
    const std::string good = file("good.wav"), out = file("out.wav");
    // The row whose output is the input spells one path in two ways, with and without "./", so
    // comparing the text would not find them equal. It also runs while out.wav is absent, and must
    // give the same message then. The numeric rows lie just outside the range of 20 to 20000.
    const std::vector<Case> cases = {
        {"missing input", {"--render", file("nothing.wav"), out}, 1, "nothing.wav': No such file"},
        {"text input", {"--render", file("notes.wav"), out}, 1, "notes.wav': Format not recognised"},
        {"folder input", {"--render", file("folder.wav"), out}, 1, "folder.wav': it is a folder"},
        {"unreadable input", {"--render", file("locked.wav"), out}, 1, "locked.wav': Permission denied"},
        {"output is the input", {"--render", out, file("./out.wav")}, 1, "would overwrite the input"},
        {"knob not a number", {"--render", good, out, "--frequency", "loud"}, 2, "'loud'"},
        {"knob below range", {"--render", good, out, "--frequency", "19.5"}, 2, "outside the knob's range"},
        {"knob above range", {"--render", good, out, "--frequency=20001"}, 2, "outside the knob's range"},
        {"knob without value", {"--render", good, out, "--frequency"}, 2, "wants a number"},
        {"cutoff not a number", {"--render", good, out, "--cutoff", "low"}, 2, "in Hz, not 'low'"},
        {"cutoff below range", {"--render", good, out, "--cutoff", "19.9"}, 2, "outside the cutoff's range"},
        {"cutoff above range", {"--render", good, out, "--cutoff=20001"}, 2, "outside the cutoff's range"},
        {"cutoff without value", {"--render", good, out, "--cutoff"}, 2, "wants a frequency in Hz"},
        {"cutoff and knob", {"--render", good, out, "--cutoff", "100", "--frequency", "900"}, 2, "give one"},
        {"unknown option", {"--render", good, out, "--loud"}, 2, "unknown option '--loud'"},
        {"one file only", {"--render", good}, 2, "an input and an output"},
        {"files without a job", {good, out}, 2, "--render"},
    };
    for (const Case& c : cases) {
        if (c.name == "unreadable input" && root) continue;
        // Each row runs twice, first with no output file and then with an earlier one in place.
        for (bool earlier : {false, true}) {
            const std::string previous = "an earlier result";
            if (earlier)
                std::ofstream(out) << previous;
            else
                fs::remove(out);
            // Taken after out.wav has been set up or removed, so any difference afterwards is the
            // program's doing. It catches both a newly created output and a leftover temporary
            // file.
            const std::set<std::string> before = listing(scratch.path());

            const ProgramRun run = qorv(c.arguments);
            EXPECT_EQ(run.exitCode, c.exitCode) << c.name;
            EXPECT_THAT(run.errors, HasSubstr(c.message)) << c.name;
            EXPECT_THAT(run.errors, HasSubstr("qorv: ")) << c.name;
            EXPECT_EQ(listing(scratch.path()), before) << c.name;
            // The listing compares names only; an overwritten result shows up in its content.
            if (earlier) {
                EXPECT_EQ(zq_test::slurp(out), previous) << c.name;
            }
        }
    }
    fs::permissions(file("locked.wav"), fs::perms::owner_all);
}

// Wherever OUT points, the result arrives there and OUT stays what it was: a private file stays
// private, a link stays a link to the file that now holds the result, a pipe gets the whole file and
// stays a pipe, and a device stays the device.
TEST_F(QorvRender, WritesWhereverTheOutputPointsAndKeepsWhatItIs) {
    ASSERT_TRUE(writeSound(file("in.wav"), 48000, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                           tones({100.0}, 0.5, 48000, 1)));
    std::ofstream(file("private.wav")) << "an earlier result";
    // Owner read and write is 0600, the value expected again after the render.
    fs::permissions(file("private.wav"), fs::perms::owner_read | fs::perms::owner_write);
    std::ofstream(file("target.wav")) << "an earlier result";
    // A relative target is resolved from the link's own folder, so it names target.wav beside it.
    fs::create_symlink("target.wav", file("link.wav"));
    const fs::path device = zq_test::nullDevice(scratch.path());
    ASSERT_FALSE(device.empty());
    // Recorded before the render, because a replacement under the same name would still exist but
    // have another inode.
    const zq_test::PathKind null = zq_test::kindOf(device);

    const auto render = [&](const fs::path& out) { return qorv({"--render", file("in.wav"), out, "--off"}); };
    // Sound files are read by path, so the pipe's bytes go through a temporary file first. It lies
    // outside the scratch folder and thus stays out of the final listing, and the process id in
    // its name keeps concurrent test processes apart. Bytes that are no readable sound give -1.
    const auto framesIn = [](const std::string& bytes) {
        const fs::path copy = fs::temp_directory_path() / ("qorv-pipe-" + std::to_string(getpid()) + ".wav");
        std::ofstream(copy, std::ios::binary) << bytes;
        const Sound sound = readSound(copy);
        fs::remove(copy);
        return sound.readable ? sound.info.frames : -1;
    };

    ProgramRun run = render(file("private.wav"));
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(zq_test::kindOf(file("private.wav")).permissions, 0600u);
    EXPECT_EQ(readSound(file("private.wav")).info.frames, 48000);

    run = render(file("link.wav"));
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(zq_test::kindOf(file("link.wav")).type, static_cast<mode_t>(S_IFLNK));
    // Read under the target's own name, which shows that the result went through the link and not
    // into a new file in its place.
    EXPECT_EQ(readSound(file("target.wav")).info.frames, 48000);

    {
        // Opening a FIFO for writing waits until someone has it open for reading, so the reader
        // has to be ready before the program starts.
        zq_test::PipeReader reader(file("pipe.wav"));
        ASSERT_TRUE(reader.ready());
        run = render(file("pipe.wav"));
        ASSERT_EQ(run.exitCode, 0) << run.errors;
        EXPECT_EQ(framesIn(reader.bytes()), 48000);
        EXPECT_EQ(zq_test::kindOf(file("pipe.wav")).type, static_cast<mode_t>(S_IFIFO));
    }

    run = render(device);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    const zq_test::PathKind nullAfter = zq_test::kindOf(device);
    EXPECT_EQ(nullAfter.type, static_cast<mode_t>(S_IFCHR));
    // The type alone would not tell the device from a new one made in its place; the inode does.
    EXPECT_EQ(nullAfter.inode, null.inode);

    std::set<std::string> names{"in.wav", "private.wav", "target.wav", "link.wav", "pipe.wav"};
    // The device may lie in the scratch folder or elsewhere, and belongs in the expected listing
    // only in the first case.
    if (device.parent_path() == scratch.path()) names.insert(device.filename());
    // An exact match of the names, so a temporary file left by any of the four renders fails here.
    EXPECT_EQ(listing(scratch.path()), names);
}

// `qorv --render IN /dev/stdout | reader`: the pipe carries the WAV alone, and the report goes to
// standard error. The test's own link to standard output stands in for /dev/stdout, which a root
// run of a writer that replaces links would replace for the whole machine.
TEST_F(QorvRender, SendsTheWavDownStandardOutput) {
    ASSERT_TRUE(writeSound(file("in.wav"), 48000, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                           tones({100.0}, 0.5, 48000, 1)));
    // The "self" in the path resolves to whichever process opens it, so for qorv the link leads to
    // its own standard output, the pipe to cat.
    fs::create_symlink("/proc/self/fd/1", file("stdout"));
    // Appended piece by piece: GCC 12 warns of a false overlap in a chain of + on strings.
    std::string line = "'";
    // Single quotes keep the shell from splitting a path at spaces.
    line += QORV_PROGRAM;
    line += "' --render '";
    line += file("in.wav").string();
    line += "' '";
    line += file("stdout").string();
    line += "' | cat > '";
    line += file("piped.wav").string();
    line += "'";
    const ProgramRun run = zq_test::runProgram("/bin/sh", {"-c", line});
    // A shell reports the status of a pipeline's last command, here cat. Whether qorv did its work
    // is shown by the report and the piped file checked below.
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    // Standard output is taken by the sound, so the report is looked for among the errors.
    EXPECT_THAT(run.errors, HasSubstr("stdout: 48000 frames at 48000 Hz"));
    EXPECT_EQ(zq_test::kindOf(file("stdout")).type, static_cast<mode_t>(S_IFLNK));
    const Sound piped = readSound(file("piped.wav"));
    ASSERT_TRUE(piped.readable);
    EXPECT_EQ(piped.info.frames, 48000);
    // Nothing but the WAV: its RIFF length accounts for every byte.
    const std::string bytes = zq_test::slurp(file("piped.wav"));
    // The length field takes bytes 4 to 7, which must exist before they are indexed.
    ASSERT_GE(bytes.size(), 8u);
    // Puts the little-endian length together. The casts to unsigned char keep bytes of 128 and
    // above from sign-extending over the others, and the top byte is widened to 32 unsigned bits
    // because a shift by 24 could otherwise reach an int's sign bit.
    const uint32_t riff = static_cast<unsigned char>(bytes[4]) | static_cast<unsigned char>(bytes[5]) << 8 |
                          static_cast<unsigned char>(bytes[6]) << 16 |
                          static_cast<uint32_t>(static_cast<unsigned char>(bytes[7])) << 24;
    // The RIFF length leaves out its own first 8 bytes, the tag and the length. Report text mixed
    // into the pipe would make the file longer than this sum.
    EXPECT_EQ(bytes.size(), riff + 8u);
}

// The filter serves 1000 to 768000 Hz. A header's rate outside it (2^31 - 1 rendered silence) is
// refused before anything is written; the ends of the range render.
TEST_F(QorvRender, RefusesARateTheFilterCannotServe) {
    // The rate is unsigned, as in the WAV header, so that 4294967295 can be written; read as a
    // signed 32-bit number it is -1.
    struct Case {
        uint32_t rate;
        int exitCode;
        std::string message;
    };
    // Both limits are tested from each side: 999 and 768001 are refused, 1000 and 768000 render.
    const Case cases[] = {
        {2147483647, 1, "its sample rate of 2147483647 Hz lies outside the 1000 to 768000 Hz"},
        {4294967295u, 1, ""},  // a negative int to libsndfile
        {768001, 1, "its sample rate of 768001 Hz lies outside"},
        {999, 1, "its sample rate of 999 Hz lies outside"},
        {0, 1, "its header gives no usable sample rate"},
        {1000, 0, ""},
        {768000, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        // Clears the result of an earlier row, so that the listing below speaks for this run
        // alone.
        fs::remove(file("out.wav"));
        // The frames held and announced agree, which leaves the rate as the only thing that
        // differs between rows.
        ASSERT_TRUE(writeRawWav(file("in.wav"), c.rate, 4000, 4000));
        const ProgramRun run = qorv({"--render", file("in.wav"), file("out.wav")});
        EXPECT_EQ(run.exitCode, c.exitCode) << run.errors;
        EXPECT_THAT(run.errors, HasSubstr(c.message));
        if (c.exitCode == 0) {
            // The output keeps the input's rate, without resampling.
            EXPECT_EQ(readSound(file("out.wav")).info.samplerate, static_cast<int>(c.rate));
        } else {
            EXPECT_THAT(run.errors, HasSubstr("qorv: cannot "));
            // The input alone remains: neither an output nor a temporary file was left by the
            // refused run.
            EXPECT_EQ(listing(scratch.path()), std::set<std::string>{"in.wav"});
        }
    }
}

// A file cut short still renders what it holds, with a warning that gives both counts.
TEST_F(QorvRender, WarnsWhenTheDataIsShorterThanTheHeaderSays) {
    struct Case {
        uint32_t frames, announced;
        std::string warning;
    };
    // In the first row the data chunk claims 96000 bytes where 6000 follow. The second row, with
    // matching counts, shows that a whole file draws no warning.
    const Case cases[] = {
        {3000, 48000,
         "qorv: warning: '" + file("in.wav").string() +
             "' holds 3000 frames, fewer than the 48000 its header announces\n"},
        {3000, 3000, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.announced);
        ASSERT_TRUE(writeRawWav(file("in.wav"), 48000, c.frames, c.announced));
        const ProgramRun run = qorv({"--render", file("in.wav"), file("out.wav")});
        EXPECT_EQ(run.exitCode, 0) << run.errors;
        // Compares all of standard error, so nothing may accompany the warning.
        EXPECT_EQ(run.errors, c.warning);
        // The output has the frames really held, 3000, and is not padded with silence to the
        // announced length.
        EXPECT_EQ(readSound(file("out.wav")).info.frames, c.frames);
    }
}

// The folder of the output is not created on the user's behalf: the run ends with status 1, names
// the whole path and leaves the folder absent.
TEST_F(QorvRender, CannotWriteIntoAMissingFolder) {
    ASSERT_TRUE(writeSound(file("in.wav"), 48000, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                           tones({100.0}, 0.5, 48000, 1)));
    const ProgramRun run = qorv({"--render", file("in.wav"), file("missing/out.wav")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.errors, HasSubstr("cannot write '" + file("missing/out.wav").string() + "'"));
    EXPECT_FALSE(fs::exists(file("missing")));
}

// Help that was asked for is a success, so it goes to standard output with status 0, unlike the
// usage errors above.
TEST(QorvHelp, ExplainsTheJobsAndTheMixDown) {
    const ProgramRun run = qorv({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    for (const char* word : {"--render IN OUT", "--demo", "--cutoff HZ", "--frequency", "--off", "average"})
        EXPECT_THAT(run.out, HasSubstr(word));
}

}  // namespace
