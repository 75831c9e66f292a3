// The sound pipe and the effect base: building by command, processing order, and switching effects
// on and off block by block.
#include <climits>
#include <cmath>
#include <string>

#include "PipeFixture.h"
#include "ZQ/Effect/Zero.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Records what the pipe asks of it: "A1" for a block processed fading in, "A0" steady, "A-1" fading
// out, "A:reset", "A:prepare", "A:clock".
class ProbeEffect : public ZQ_Effect {
public:
    // With getsReady false, prepare() is logged but the base class's prepare() is not called, so
    // the pipe keeps treating the probe as not ready.
    ProbeEffect(std::string name, std::vector<std::string>& log, bool getsReady = true)
        : name_(std::move(name)), log_(log), getsReady_(getsReady) {}

    void process() override { log_.push_back(name_ + std::to_string(direction)); }
    void prepare() override {
        log_.push_back(name_ + ":prepare");
        if (getsReady_) ZQ_Effect::prepare();
    }
    // The log entry carries the clock, so it also shows that the new rate is stored before the
    // effect is told of it.
    void clockChanged() override { log_.push_back(name_ + ":clock" + std::to_string(clock)); }
    void reset() override { log_.push_back(name_ + ":reset"); }

private:
    std::string name_;
    // A reference to the fixture's log: the probes of a test write into one list, so the order
    // across effects shows, not just within one.
    std::vector<std::string>& log_;
    bool getsReady_;
};

class SoundpipeTest : public PipeFixture {
protected:
    // Joins the pipe being built as every effect does; addressed as "ZQ_Effect %o".
    ProbeEffect* probe(const char* name, bool getsReady = true) {
        // When no pipe is being built, the probe ends up with a null pipe, which the test of the
        // loose effect relies on.
        auto* effect = new ProbeEffect(name, log, getsReady);
        own(effect);
        return effect;
    }

    // The log of one block.
    std::vector<std::string> block(ZQ_Soundpipe* pipe) {
        // Entries from building, from clock commands or from an earlier block are dropped, so the
        // returned list holds this block alone.
        log.clear();
        EXPECT_EQ(0, pipe->process());
        return log;
    }

    // This only sets the switch; a fade starts with the next block. A failed ASSERT leaves this
    // helper, not the test that called it.
    void switchOn(ZQ_Effect* effect, int32_t on) { ASSERT_EQ(ZQ_OK, run("ZQ_Effect %o -on %i", effect, on)); }

    std::vector<std::string> log;
};

TEST_F(SoundpipeTest, EffectsRunInCreationOrderAndInsertMarkPlacesNewOnes) {
    ZQ_Soundpipe* pipe = makePipe(64);
    ProbeEffect* a = probe("A");
    ProbeEffect* b = probe("B");
    EXPECT_EQ(pipe, a->pipe);
    // The mark stays on B after C is inserted, so D also goes directly before B and lands behind
    // C. The order becomes A, C, D, B. Each effect is prepared right before its own first
    // process(), not all of them up front.
    ASSERT_EQ(ZQ_OK, run("%o -be %o", pipe, b));
    EXPECT_EQ(b, askObject("%o -be", pipe));
    probe("C");
    probe("D");
    ASSERT_EQ(1, askInt("%o -e", pipe));

    EXPECT_THAT(block(pipe),
                ElementsAre("A:prepare", "A0", "C:prepare", "C0", "D:prepare", "D0", "B:prepare", "B0"));
    EXPECT_THAT(block(pipe), ElementsAre("A0", "C0", "D0", "B0"));  // prepared once
}

TEST_F(SoundpipeTest, InsertMarkOfAnotherPipeIsIgnored) {
    ZQ_Soundpipe* other = makePipe(64);
    ProbeEffect* foreign = probe("F");
    ASSERT_EQ(1, askInt("%o -e", other));
    ZQ_Soundpipe* pipe = makePipe(64);
    probe("A");
    // The command still answers ZQ_OK, but the mark stays null because F belongs to the other
    // pipe. B is therefore appended, and F remains where it was.
    ASSERT_EQ(ZQ_OK, run("%o -be %o", pipe, foreign));
    EXPECT_EQ(nullptr, askObject("%o -be", pipe));
    probe("B");
    EXPECT_THAT(block(pipe), ElementsAre("A:prepare", "A0", "B:prepare", "B0"));
    EXPECT_THAT(block(other), ElementsAre("F:prepare", "F0"));
}

TEST_F(SoundpipeTest, BeforeMovesAnEffectAndReportsItsSuccessor) {
    ZQ_Soundpipe* pipe = makePipe(64);
    ProbeEffect* a = probe("A");
    ProbeEffect* b = probe("B");
    ProbeEffect* c = probe("C");
    // Without a value, -before asks for the effect that follows; the last one answers null. With a
    // value it moves the effect first, and a second -before then reports the new successor.
    EXPECT_EQ(b, askObject("ZQ_Effect %o -before", a));
    EXPECT_EQ(nullptr, askObject("ZQ_Effect %o -before", c));

    EXPECT_EQ(a, askObject("ZQ_Effect %o -before %o -before", c, a));
    EXPECT_EQ(nullptr, askObject("ZQ_Effect %o -before", b));
    // Still three: the move takes C out of its old place instead of entering it twice.
    EXPECT_EQ(3, pipe->effects.count);
    // The first block uses up the prepare entries, so the next one shows the bare processing
    // order.
    block(pipe);
    EXPECT_THAT(block(pipe), ElementsAre("C0", "A0", "B0"));
}

TEST_F(SoundpipeTest, BeforeTakesAnEffectWithoutPipeIntoThePipeBeingBuilt) {
    ProbeEffect* loose = probe("L");
    EXPECT_EQ(nullptr, loose->pipe);
    EXPECT_EQ(nullptr, askObject("ZQ_Effect %o -before", loose));

    ZQ_Soundpipe* pipe = makePipe(64);
    ProbeEffect* a = probe("A");
    // L was made before the pipe existed, yet it runs first: its place comes from the move, not
    // from the order of creation.
    EXPECT_EQ(a, askObject("ZQ_Effect %o -before %o -before", loose, a));
    EXPECT_EQ(pipe, loose->pipe);
    block(pipe);
    EXPECT_THAT(block(pipe), ElementsAre("L0", "A0"));
}

TEST_F(SoundpipeTest, BeginAndEndReportWhetherTheyActed) {
    ZQ_Soundpipe* pipe = makePipe(64);
    // makePipe leaves its pipe open for building, so -b has nothing to do and answers 0. A 1 from
    // -b or -e means that the command changed which pipe is being built.
    EXPECT_EQ(0, askInt("%o -b", pipe));  // already being built
    EXPECT_EQ(pipe, ZQ_Soundpipe::current);
    EXPECT_EQ(1, askInt("%o -e", pipe));
    EXPECT_EQ(nullptr, ZQ_Soundpipe::current);
    EXPECT_EQ(0, askInt("%o -e", pipe));
    EXPECT_EQ(1, askInt("%o -b", pipe));
    EXPECT_EQ(pipe, ZQ_Soundpipe::current);

    ZQ_Soundpipe* other = makePipe(32);  // replaces it as the pipe being built
    EXPECT_EQ(other, ZQ_Soundpipe::current);
    // Only one pipe is built at a time. The replaced pipe can neither end the building of the
    // other nor take it over with -b; both answer 0 and the current pipe stays.
    EXPECT_EQ(0, askInt("%o -e", pipe));
    EXPECT_EQ(0, askInt("%o -b", pipe));
    EXPECT_EQ(other, ZQ_Soundpipe::current);
    // A value given with them is ignored; they still act.
    EXPECT_EQ(ZQ_OK, run("%o -e 7", other));
    EXPECT_EQ(nullptr, ZQ_Soundpipe::current);
}

TEST_F(SoundpipeTest, CurrentAsLastWordAddressesThePipeBeingBuilt) {
    ZQ_Soundpipe* pipe = makePipe(512);
    ZQ_Soundpipe* addressed = nullptr;
    int32_t blockLength = 0;
    // The existing pipe's address is written to the variable, as a newly made one's would be, and
    // no second pipe appears.
    ASSERT_EQ(ZQ_OK, run("ZQ_Soundpipe current", &addressed));
    EXPECT_EQ(pipe, addressed);
    EXPECT_EQ(pipe, ZQ_Soundpipe::current);

    // With options after it the creation argument is "current -bl 256", which makes a new pipe.
    ZQ_Soundpipe* made = make<ZQ_Soundpipe>("ZQ_Soundpipe current -bl 256 -bl", &blockLength);
    EXPECT_NE(pipe, made);
    EXPECT_EQ(made, ZQ_Soundpipe::current);
    EXPECT_EQ(256, made->blockLength);
    EXPECT_EQ(256, blockLength);
    EXPECT_EQ(512, pipe->blockLength);
}

TEST_F(SoundpipeTest, CurrentWithoutPipeBeingBuiltMakesNothing) {
    // An address that is only compared, never followed. It tells an untouched variable from one
    // set to null; the test accepts either, and the result code is left unchecked.
    auto* const untouched = reinterpret_cast<ZQ_Soundpipe*>(std::uintptr_t{1});
    ZQ_Soundpipe* addressed = untouched;
    run("ZQ_Soundpipe current", &addressed);
    EXPECT_TRUE(addressed == untouched || addressed == nullptr);
    EXPECT_EQ(nullptr, ZQ_Soundpipe::current);
}

TEST_F(SoundpipeTest, BlockLengthIsOnlyStored) {
    ZQ_Soundpipe* pipe = makePipe(0);
    EXPECT_EQ(0, askInt("%o -bl", pipe));
    EXPECT_EQ(480, askInt("%o -bl %i -bl", pipe, 480));
}

// Buffers that follow a pipe are sized with its block length, so it is bounded as their length is.
TEST_F(SoundpipeTest, BlockLengthHasTheBoundsOfABuffersLength) {
    struct Case {
        int32_t given;
        int32_t kept;
    } cases[] = {
        {0, 0},
        {ZQ_Buffer::kMaxLength, ZQ_Buffer::kMaxLength},
        {ZQ_Buffer::kMaxLength + 1, 480},
        {INT32_MAX, 480},
        {-1, 480},
        {INT32_MIN, 480},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh pipe at 480, so a refused length shows up as 480, whatever
        // the case before it did.
        ZQ_Soundpipe* pipe = makePipe(480);
        EXPECT_EQ(c.kept, askInt("%o -bl %i -bl", pipe, c.given)) << c.given;
        // The largest length is checked on the pipe alone, since a buffer following it would have
        // to allocate that many samples. For 0 and the refused values the buffer must take the
        // length that was kept.
        if (c.kept != ZQ_Buffer::kMaxLength) {
            ZQ_Buffer* buffer = makeBuffer();
            EXPECT_EQ(c.kept, buffer->capacity) << c.given;
            destroy(buffer);
        }
        destroy(pipe);
    }
    ZQ_Soundpipe* pipe = makePipe(480);
    // The same bound for numbers written in the command text, including 1e30, which no 32-bit
    // integer can hold.
    EXPECT_EQ(480, askInt("%o -bl 2147483647 -bl", pipe));
    EXPECT_EQ(480, askInt("%o -bl 1e30 -bl", pipe));
}

struct ModeWord {
    const char* word;
    const char* reported;  // starting from "sub"
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ModeWord. Failures then name the word instead of dumping the struct's bytes.
void PrintTo(const ModeWord& row, std::ostream* os) { *os << '"' << row.word << '"'; }

class EffectMode : public PipeFixture, public ::testing::WithParamInterface<ModeWord> {};

TEST_P(EffectMode, SetsOnlyOnExactLowerCaseWord) {
    ZQ_Effect* effect = make<ZQ_Effect>("ZQ_Effect_Zero");
    EXPECT_STREQ("set", askText("%o -mode", effect));
    // Starting from sub, not from the default set, lets a refused word be told from one that falls
    // back to the default.
    ASSERT_EQ(ZQ_OK, run("%o -mode sub", effect));
    ASSERT_EQ(ZQ_OK, run("%o -mode %s", effect, GetParam().word));
    EXPECT_STREQ(GetParam().reported, askText("%o -mode", effect));
}

// The last four rows are refused for upper case, an extra letter, a missing letter and no letters
// at all. The command still answers ZQ_OK for them and the mode stays sub.
INSTANTIATE_TEST_SUITE_P(Words, EffectMode,
                         ::testing::Values(ModeWord{"set", "set"}, ModeWord{"add", "add"},
                                           ModeWord{"sub", "sub"}, ModeWord{"stn", "stn"},
                                           ModeWord{"adn", "adn"}, ModeWord{"sbn", "sbn"},
                                           ModeWord{"ADN", "sub"}, ModeWord{"adnx", "sub"},
                                           ModeWord{"ad", "sub"}, ModeWord{"", "sub"}));

TEST_F(SoundpipeTest, ModeWordInTheCommandText) {
    ZQ_Effect* effect = make<ZQ_Effect>("ZQ_Effect_Copy");
    EXPECT_STREQ("adn", askText("%o -mode adn -mode", effect));
    EXPECT_EQ(ZQ_MODE_ADN, effect->mode);
    EXPECT_STREQ("adn", askText("ZQ_Effect %o -mode ADN -mode", effect));
}

TEST_F(SoundpipeTest, ClockIsTruncatedAndAlwaysAnnounced) {
    ProbeEffect* effect = probe("A");
    EXPECT_EQ(0, askInt("ZQ_Effect %o -clock", effect));
    EXPECT_EQ(44100, askInt("ZQ_Effect %o -clock 44100.7 -clock", effect));
    EXPECT_EQ(44100, askInt("ZQ_Effect %o -clock %f -clock", effect, 44100.7));
    EXPECT_EQ(48000, askInt("ZQ_Effect %o -clock %i -clock", effect, 48000));
    // Two entries for 44100: setting the rate it already has is announced again, while a query
    // alone adds nothing to the log.
    EXPECT_THAT(log, ElementsAre("A:clock44100", "A:clock44100", "A:clock48000"));
}

// A rate that is no number, or that no filter can serve, keeps the previous one and is not announced.
TEST_F(SoundpipeTest, ClockKeepsThePreviousRateForAnUnusableOne) {
    ProbeEffect* effect = probe("A");
    ASSERT_EQ(44100, askInt("ZQ_Effect %o -clock 44100 -clock", effect));
    // The values below 1 matter as much as the huge ones: 0.9 and -0.5 would both truncate to a
    // rate of 0. 2147483648.0 is the first whole number above the int32_t range.
    const double floats[] = {NAN,          -NAN,     INFINITY, -INFINITY, 1e10, 2147483648.0,
                             4294967296.0, -44100.0, 0.0,      0.9,       -0.5, 2.0 * ZQ_Effect::kMaxClock};
    for (const double rate : floats)
        EXPECT_EQ(44100, askInt("ZQ_Effect %o -clock %f -clock", effect, rate)) << rate;
    const int32_t ints[] = {0, -1, -44100, INT32_MIN, ZQ_Effect::kMaxClock + 1, INT32_MAX};
    for (const int32_t rate : ints)
        EXPECT_EQ(44100, askInt("ZQ_Effect %o -clock %i -clock", effect, rate)) << rate;
    // Words as a console gives them: 2^31 reads as the int pattern of -2^31.
    for (const char* command : {"ZQ_Effect %o -clock 2147483648 -clock", "ZQ_Effect %o -clock 1e10 -clock",
                                "ZQ_Effect %o -clock nan -clock", "ZQ_Effect %o -clock -1 -clock"})
        EXPECT_EQ(44100, askInt(command, effect)) << command;
    // After 22 refused rates the log still holds just the first, accepted one.
    EXPECT_THAT(log, ElementsAre("A:clock44100"));
    // The limits themselves: kMaxClock is accepted while kMaxClock + 1 was refused above, and 1.9
    // truncates to 1, the lowest usable rate.
    EXPECT_EQ(ZQ_Effect::kMaxClock, askInt("ZQ_Effect %o -clock %i -clock", effect, ZQ_Effect::kMaxClock));
    EXPECT_EQ(1, askInt("ZQ_Effect %o -clock 1.9 -clock", effect));
}

TEST_F(SoundpipeTest, NewEffectIsOnWithDefaults) {
    makePipe(64);
    ZQ_Effect* effect = make<ZQ_Effect>("ZQ_Effect_Zero");
    EXPECT_EQ(1, askInt("%o -on", effect));
    // wasOn starts out true, so the first block of a new effect runs steady instead of fading in.
    // ready stays false until a block has prepared it.
    EXPECT_TRUE(effect->wasOn);
    EXPECT_FALSE(effect->ready);
    EXPECT_EQ(0, effect->clock);
    EXPECT_EQ(ZQ_Soundpipe::current, effect->pipe);
    EXPECT_EQ(0, askInt("%o -on 0 -on", effect));
    EXPECT_EQ(1, askInt("%o -on 5 -on", effect));
    EXPECT_EQ(0, askInt("%o -on %i -on", effect, 0));
}

TEST_F(SoundpipeTest, SwitchedOffFadesOutOnceThenResetsAndIsSkippedThenFadesInFromReset) {
    ZQ_Soundpipe* pipe = makePipe(64);
    ProbeEffect* a = probe("A");
    probe("B");
    ASSERT_EQ(1, askInt("%o -e", pipe));
    EXPECT_THAT(block(pipe), ElementsAre("A:prepare", "A0", "B:prepare", "B0"));

    switchOn(a, 0);
    // The pipe compares on with wasOn: on 0 against wasOn 1 gives direction -1, then the reset,
    // and wasOn becomes 0. With both at 0 the effect is skipped. Switching on gives direction 1,
    // with no further reset or prepare.
    EXPECT_THAT(block(pipe), ElementsAre("A-1", "A:reset", "B0"));
    EXPECT_FALSE(a->wasOn);
    EXPECT_THAT(block(pipe), ElementsAre("B0"));
    EXPECT_THAT(block(pipe), ElementsAre("B0"));

    switchOn(a, 1);
    EXPECT_THAT(block(pipe), ElementsAre("A1", "B0"));
    EXPECT_TRUE(a->wasOn);
    EXPECT_THAT(block(pipe), ElementsAre("A0", "B0"));
}

TEST_F(SoundpipeTest, SwitchUndoneBeforeTheNextBlockHasNoEffect) {
    ZQ_Soundpipe* pipe = makePipe(64);
    ProbeEffect* a = probe("A");
    block(pipe);

    switchOn(a, 0);
    switchOn(a, 1);
    // Only the state at the start of a block counts. Off and on again leaves on equal to wasOn, so
    // the block is steady; the reverse, below, leaves a switched-off effect silent.
    EXPECT_THAT(block(pipe), ElementsAre("A0"));

    switchOn(a, 0);
    block(pipe);
    switchOn(a, 1);
    switchOn(a, 0);
    EXPECT_THAT(block(pipe), IsEmpty());
}

TEST_F(SoundpipeTest, EffectThatDoesNotGetReadyIsSkippedButItsSwitchAdvances) {
    ZQ_Soundpipe* pipe = makePipe(64);
    ProbeEffect* a = probe("A", false);
    EXPECT_THAT(block(pipe), ElementsAre("A:prepare"));
    EXPECT_THAT(block(pipe), ElementsAre("A:prepare"));
    switchOn(a, 0);
    // Preparing is tried again in each block while the effect is on or has just been switched off.
    // Here there is no A-1, because an effect that is not ready never processes, but the reset
    // still comes and wasOn advances, so the next block leaves it alone.
    EXPECT_THAT(block(pipe), ElementsAre("A:prepare", "A:reset"));
    EXPECT_FALSE(a->wasOn);
    EXPECT_THAT(block(pipe), IsEmpty());
}

TEST_F(SoundpipeTest, ResetClearsEveryBufferAndResetsEveryEffectWhateverItsSwitch) {
    ZQ_Soundpipe* pipe = makePipe(3);
    ZQ_Buffer* first = makeBuffer();
    // This buffer has its own length of 2, while the first follows the pipe's 3; the reset must
    // clear each over its own length.
    ZQ_Buffer* second = makeBuffer(2);
    ProbeEffect* a = probe("A");
    probe("B");
    fill(first->primary, {1, 2, 3});
    fill(first->secondary, {4, 5, 6});
    fill(second->primary, {7, 8});
    switchOn(a, 0);
    block(pipe);

    log.clear();
    pipe->reset();
    EXPECT_THAT(log, ElementsAre("A:reset", "B:reset"));
    EXPECT_THAT(primaryOf(first), ElementsAre(0, 0, 0));
    // Only the primary plane is cleared; the secondary one keeps its samples.
    EXPECT_THAT(secondaryOf(first), ElementsAre(4, 5, 6));
    EXPECT_THAT(primaryOf(second), ElementsAre(0, 0));
}

TEST_F(SoundpipeTest, PipeWithoutEffectsOnlyResetsSides) {
    ZQ_Soundpipe* pipe = makePipe(4);
    ZQ_Buffer* fadingIn = makeBuffer();
    ZQ_Buffer* fadingOut = makeBuffer();
    fill(fadingIn->primary, {1000, 1000, 1000, 1000});
    // Asking for plane(+1) or plane(-1) hands out the secondary plane and leaves a crossfade
    // pending in side.
    fill(fadingIn->plane(+1), {2000, 2000, 2000, 2000});
    fill(fadingOut->primary, {-1, -2, -3, -4});
    fill(fadingOut->plane(-1), {5, 6, 7, 8});
    ASSERT_EQ(1, askInt("%o -e", pipe));

    EXPECT_EQ(0, pipe->process());
    EXPECT_EQ(0, fadingIn->side);
    EXPECT_EQ(0, fadingOut->side);
    // The pending crossfades are dropped, not blended.
    EXPECT_THAT(primaryOf(fadingIn), ElementsAre(1000, 1000, 1000, 1000));
    EXPECT_THAT(secondaryOf(fadingIn), ElementsAre(2000, 2000, 2000, 2000));
    EXPECT_THAT(primaryOf(fadingOut), ElementsAre(-1, -2, -3, -4));
    EXPECT_THAT(secondaryOf(fadingOut), ElementsAre(5, 6, 7, 8));
    // With side back at 0, plane(0) returns the primary plane as it is; a pending side would have
    // made it blend first.
    EXPECT_EQ(fadingIn->primary, fadingIn->plane(0));
    EXPECT_THAT(primaryOf(fadingIn), ElementsAre(1000, 1000, 1000, 1000));
}

TEST_F(SoundpipeTest, DeletedEffectLeavesItsPipeAndItsInsertMark) {
    ZQ_Soundpipe* pipe = makePipe(64);
    ProbeEffect* a = probe("A");
    ZQ_Effect* zero = make<ZQ_Effect>("ZQ_Effect_Zero");
    probe("B");
    ASSERT_EQ(ZQ_OK, run("%o -be %o", pipe, zero));
    destroy(zero);
    EXPECT_EQ(2, pipe->effects.count);
    // A mark left on the deleted effect would make the next insertion work with freed memory.
    EXPECT_EQ(nullptr, pipe->insertMark);
    probe("C");  // appended, no mark left
    block(pipe);
    EXPECT_THAT(block(pipe), ElementsAre("A0", "B0", "C0"));
    EXPECT_EQ(pipe, a->pipe);
}

TEST_F(SoundpipeTest, DeletingPipeWithMembersLeavesThemWithoutPipe) {
    ZQ_Soundpipe* pipe = makePipe(16);
    ZQ_Buffer* buffer = makeBuffer();
    auto* zero = make<ZQ_Effect_Zero>("ZQ_Effect_Zero -o %o", buffer);
    ProbeEffect* a = probe("A");
    ASSERT_EQ(ZQ_OK, run("%o -be %o", pipe, a));

    destroy(pipe);  // while it is still being built
    // Otherwise the next effect or buffer made would try to join a deleted pipe.
    EXPECT_EQ(nullptr, ZQ_Soundpipe::current);
    EXPECT_EQ(nullptr, buffer->pipe);
    EXPECT_EQ(nullptr, buffer->membership.chain);
    // The buffer took its length from the pipe, so without one its length is 0.
    EXPECT_EQ(0, askInt("%o -l", buffer));
    EXPECT_EQ(nullptr, zero->pipe);
    EXPECT_EQ(nullptr, zero->membership.chain);
    EXPECT_EQ(nullptr, a->pipe);

    // Their options and their deletion no longer reach the pipe.
    EXPECT_EQ(nullptr, askObject("%o -before", zero));
    EXPECT_EQ(ZQ_OK, run("%o -on 0", zero));
    destroy(a, "ZQ_Effect %o -delete");
    destroy(zero);
    destroy(buffer);
}

TEST_F(SoundpipeTest, EffectsReachBuffersThroughTheirTransitionDirection) {
    ZQ_Soundpipe* pipe = makePipe(4);
    ZQ_Buffer* buffer = makeBuffer();
    fill(buffer->primary, {1000, 1000, 1000, 1000});
    auto* zero = make<ZQ_Effect_Zero>("ZQ_Effect_Zero -o %o", buffer);
    block(pipe);
    EXPECT_THAT(primaryOf(buffer), ElementsAre(0, 0, 0, 0));

    // Fading out, the zero goes into the secondary plane and the primary keeps the signal.
    fill(buffer->primary, {1000, 1000, 1000, 1000});
    switchOn(zero, 0);
    block(pipe);
    // The side survives the end of the block, since the pipe clears sides before its effects run.
    // The blend waits until someone asks for plane(0).
    EXPECT_EQ(-1, buffer->side);
    EXPECT_THAT(primaryOf(buffer), ElementsAre(1000, 1000, 1000, 1000));
    EXPECT_THAT(secondaryOf(buffer), ElementsAre(0, 0, 0, 0));
    buffer->plane(0);
    // The zeros fade out while the kept signal fades in, sample i taking i/4 of it: 0, 250, 500,
    // 750. The full 1000 is not reached within this block.
    EXPECT_THAT(primaryOf(buffer), ElementsAre(0, 250, 500, 750));
}

}  // namespace
