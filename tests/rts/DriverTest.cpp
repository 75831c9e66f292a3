// The driver base: its states through init, mode, free and exit, what it owns, and the registry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZQ/Rts/Rts.h"

namespace {

// Runs a small back end through the driver base and checks what each step leaves behind.
// TestDriver logs each overridden call, lets the base act first, then adds modes, inputs or
// outputs to the base's lists. Inputs last from init to exit, outputs from mode to free, and a
// driver deleted early must still release both. This counter rises whenever a channel dies, so the
// tests can prove that release; the last tests cover name length and the global registry.
int deletedChannels = 0;

// A channel of a derived kind, deleted through the base as a back end's own channels are.
struct CountedChan : ZQ_Rts::Chan {
    ~CountedChan() override { ++deletedChannels; }
};

// A back end in miniature: two modes and two inputs, outputs by mode, each operation over the base.
class TestDriver : public ZQ_Rts {
public:
    std::vector<std::string> calls;
    bool failOpening = false;

    explicit TestDriver(const char* name = "Test") : ZQ_Rts(name) {}

    ZQ_result init() override {
        calls.push_back("init");
        if (const ZQ_result base = ZQ_Rts::init(); base != ZQ_OK) return base;
        // The last argument is the mode's channel count, and so the number of outputs that mode()
        // makes: 2 here, 4 for the next one.
        modes.insert(new Mode(48000, 16, 480, 2));
        modes.insert(new Mode(44100, 32, 441, 4));
        addChannel(inputs, "In 1");
        addChannel(inputs, "In 2");
        return ZQ_OK;
    }
    ZQ_result exit() override {
        calls.push_back("exit");
        return ZQ_Rts::exit();
    }
    ZQ_result mode(Mode* newMode) override {
        calls.push_back("mode");
        // The base must accept the mode first: it sets current, which the loop below reads. A
        // refused mode returns here, before an output exists.
        if (const ZQ_result base = ZQ_Rts::mode(newMode); base != ZQ_OK) return base;
        // Fails after the base has accepted, so current stays set with no outputs, and the caller
        // still has to call free().
        if (failOpening) return ZQ_ERROR_AUDIO_CANNOT_OPEN;
        for (int32_t i = 0; i < current->channels; ++i) addChannel(outputs, "Out");
        return ZQ_OK;
    }
    ZQ_result free() override {
        calls.push_back("free");
        return ZQ_Rts::free();
    }

    // Walks index links from the first item without a bounds check, so index must be below
    // modes.count.
    Mode* modeAt(int index) {
        ZQ_Chain_Item* item = modes.head.next;
        while (index-- > 0) item = item->next;
        return static_cast<Mode*>(item->owner);
    }

private:
    static void addChannel(ZQ_Chain& list, const char* name) {
        auto* chan = new CountedChan;
        std::snprintf(chan->name, sizeof chan->name, "%s", name);
        // The list's driver owns the channel from here on; free, exit or the driver's deletion
        // deletes it.
        list.insert(chan);
    }
};

std::vector<std::string> namesOf(ZQ_Chain& list) {
    std::vector<std::string> names;
    list.forEach<ZQ_Rts::Chan>([&names](ZQ_Rts::Chan* chan) { names.emplace_back(chan->name); });
    return names;
}

class Driver : public testing::Test {
protected:
    // The counter is global and also counts channels that die with the previous test's driver, so
    // each test starts it afresh.
    void SetUp() override { deletedChannels = 0; }
    TestDriver driver;
};

TEST_F(Driver, StartsCreatedWithNothing) {
    EXPECT_EQ(driver.current, nullptr);
    EXPECT_EQ(driver.running, 0);
    EXPECT_EQ(driver.modes.count, 0);
    EXPECT_EQ(driver.inputs.count, 0);
    EXPECT_EQ(driver.outputs.count, 0);
    EXPECT_STREQ(driver.name, "Test");
}

TEST_F(Driver, GoesThroughItsStatesAndMayStartAgain) {
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(driver.init(), ZQ_OK);
        EXPECT_EQ(driver.modes.count, 2);
        EXPECT_EQ(driver.modeAt(1)->rate, 44100);
        EXPECT_EQ(namesOf(driver.inputs), (std::vector<std::string>{"In 1", "In 2"}));
        for (int pair = 0; pair < 2; ++pair) {
            ZQ_Rts::Mode* chosen = driver.modeAt(pair);
            ASSERT_EQ(driver.mode(chosen), ZQ_OK);
            EXPECT_EQ(driver.current, chosen);
            EXPECT_EQ(driver.outputs.count, chosen->channels);
            // The counter keeps growing over both rounds, so only the difference shows what this
            // free() deleted.
            const int deletedBefore = deletedChannels;
            ASSERT_EQ(driver.free(), ZQ_OK);
            EXPECT_EQ(driver.current, nullptr);
            EXPECT_EQ(driver.outputs.count, 0);
            EXPECT_EQ(deletedChannels - deletedBefore, chosen->channels);
            EXPECT_EQ(driver.inputs.count, 2);
        }
        ASSERT_EQ(driver.exit(), ZQ_OK);
        EXPECT_EQ(driver.modes.count, 0);
        EXPECT_EQ(driver.inputs.count, 0);
    }
    // Each round deletes 2 outputs of the first mode, 4 of the second and 2 inputs: 8, so 16 in
    // all.
    EXPECT_EQ(deletedChannels, 2 * (2 + 4 + 2));
    // The log would also show an overridden method called from inside the base; it holds just the
    // calls made above.
    EXPECT_EQ(driver.calls, (std::vector<std::string>{"init", "mode", "free", "mode", "free", "exit", "init",
                                                      "mode", "free", "mode", "free", "exit"}));
}

TEST_F(Driver, KeepsTheModeWhoseOpeningFailed) {
    ASSERT_EQ(driver.init(), ZQ_OK);
    driver.failOpening = true;
    EXPECT_EQ(driver.mode(driver.modeAt(0)), ZQ_ERROR_AUDIO_CANNOT_OPEN);
    EXPECT_EQ(driver.current, driver.modeAt(0));
    EXPECT_EQ(driver.free(), ZQ_OK);
    EXPECT_EQ(driver.current, nullptr);
}

TEST_F(Driver, RefusesAModeItDoesNotOwn) {
    ASSERT_EQ(driver.init(), ZQ_OK);
    TestDriver other("Other");
    ASSERT_EQ(other.init(), ZQ_OK);
    ZQ_Rts::Mode loose(48000, 16, 480, 2);
    // The first two have the same values as the driver's own first mode, so acceptance must depend
    // on identity, not on equal settings.
    for (ZQ_Rts::Mode* foreign : {other.modeAt(0), &loose, static_cast<ZQ_Rts::Mode*>(nullptr)}) {
        EXPECT_EQ(driver.mode(foreign), ZQ_ERROR_AUDIO);
        EXPECT_EQ(driver.current, nullptr);
        EXPECT_EQ(driver.outputs.count, 0);
    }
}

TEST_F(Driver, StartAndStopKeepOnlyTheRunningFlag) {
    ASSERT_EQ(driver.start(), ZQ_OK);
    EXPECT_EQ(driver.running, 1);
    ASSERT_EQ(driver.stop(), ZQ_OK);
    EXPECT_EQ(driver.running, 0);
    EXPECT_EQ(driver.current, nullptr);
}

// Neither free() nor exit() is called before the delete, so the 2 inputs and the second mode's 4
// outputs are left to the destructor.
TEST_F(Driver, DeletingItFreesWhatItOwns) {
    auto* owned = new TestDriver;
    ASSERT_EQ(owned->init(), ZQ_OK);
    ASSERT_EQ(owned->mode(owned->modeAt(1)), ZQ_OK);
    delete owned;
    EXPECT_EQ(deletedChannels, 2 + 4);
}

TEST(DriverName, KeepsAtMostSixtyThreeCharacters) {
    // 63 characters is the longest name kept whole; 100 are cut to 63, and a null name becomes
    // empty.
    const std::string longName(100, 'x'), longest(63, 'y');
    const struct {
        const char* given;
        std::string kept;
    } cases[] = {{"ALSA", "ALSA"},
                 {"", ""},
                 {longName.c_str(), longName.substr(0, 63)},
                 {longest.c_str(), longest},
                 {nullptr, ""}};
    for (const auto& c : cases) EXPECT_EQ(TestDriver(c.given).name, c.kept);
}

// What a class initialisation and cleanup do with the registry.
TEST(Registry, ListsDriversInTheOrderTheyJoinedAndForgetsDeletedOnes) {
    ZQ_Chain classList;
    auto* first = new TestDriver("JACK");
    auto* second = new TestDriver("ALSA");
    // One call joins both classList and the global registry. JACK goes in before ALSA, so a sorted
    // list would fail the check below.
    for (TestDriver* driver : {first, second}) driver->enlist(classList);
    std::vector<ZQ_Rts*> listed;
    ZQ_Rts_instances.forEach<ZQ_Rts>([&listed](ZQ_Rts* driver) { listed.push_back(driver); });
    EXPECT_EQ(listed, (std::vector<ZQ_Rts*>{first, second}));
    EXPECT_STREQ(static_cast<ZQ_Rts*>(ZQ_Rts_instances.head.next->owner)->name, "JACK");

    // Deletes the drivers themselves, so first, second and the pointers in listed must not be used
    // afterwards.
    ZQ_Rts::deleteAll(classList);
    EXPECT_EQ(classList.count, 0);
    EXPECT_EQ(ZQ_Rts_instances.count, 0);

    // A driver deleted while still listed leaves no dangling link behind.
    auto* stray = new TestDriver("Stray");
    // Joins the registry alone, without a class list, so only the driver's destructor can take the
    // link out.
    ZQ_Rts_instances.insert(&stray->instancesItem);
    delete stray;
    EXPECT_EQ(ZQ_Rts_instances.count, 0);
    // The count alone could be right with a stale link left; head meeting tail shows that the item
    // was unlinked.
    EXPECT_EQ(ZQ_Rts_instances.head.next, &ZQ_Rts_instances.tail);
}

}  // namespace
