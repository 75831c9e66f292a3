// Stand-ins around the stand-alone host: drivers of the test's own (chosen modes, inputs, outputs and
// failing operations) enlisted in ZQ_Rts_instances, a menu bar that records what the host shows, a
// reporter that keeps the reports, and an effect that logs its dispatcher calls.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "ZQ/Rts/Rts.h"
#include "host/standalone/StandaloneHost.h"

namespace standalone_test {

using qorv::host::Menu;

// Lets a test play the machine around the host. A test fills the plans, and starting the driver
// class turns each into a driver; the setup built at the end hands the host that class, the
// effect's entry and the report function. Blocks pass through buffers the drivers own, and the
// test reads the results from the logs, counters and menus. Much of this state is global and
// carries over between tests in one process until something resets it.
struct ModePlan {
    int32_t rate, bits, block, channels;
};

// What one fake driver offers and which of its operations fail.
struct DriverPlan {
    std::string name;
    std::vector<ModePlan> modes{{48000, 32, 64, 2}};
    std::vector<std::string> inputs{"Left", "Right"};
    int outputs = 2;
    // ZQ_OK lets the operation succeed; another value is returned from it as it stands.
    ZQ_result failInit = ZQ_OK, failMode = ZQ_OK, failFree = ZQ_OK, failExit = ZQ_OK, failStop = ZQ_OK;
    std::chrono::milliseconds initDelay{0};
};

// Read when the driver class starts. Each driver keeps a copy, so later changes here do not reach
// existing drivers.
inline std::vector<DriverPlan> plans;

// Channel buffers of the driver's own, float samples one after another, pointed at by `data`.
class FakeDriver : public ZQ_Rts {
public:
    static inline ZQ_Chain classDrivers;
    // The class only stores the host's callback and never calls it, so a test has to run the
    // blocks itself.
    static inline ZQ_Rts::BlockCallback callback = nullptr;

    static ZQ_result classInit(ZQ_Rts::BlockCallback block) {
        callback = block;
        for (const DriverPlan& plan : plans) (new FakeDriver(plan))->enlist(classDrivers);
        return ZQ_OK;
    }
    // The list owns the drivers; pointers got from fakeDriver end here.
    static void classExit() { deleteAll(classDrivers); }

    explicit FakeDriver(const DriverPlan& plan) : ZQ_Rts(plan.name.c_str()), plan(plan) {}

    // The attempt is counted after the delay and before a planned failure, so failed attempts
    // count too. A failure leaves no modes or inputs added.
    ZQ_result init() override {
        if (plan.initDelay.count() > 0) std::this_thread::sleep_for(plan.initDelay);
        ++inits;
        if (plan.failInit != ZQ_OK) return plan.failInit;
        for (const ModePlan& m : plan.modes) modes.insert(new Mode(m.rate, m.bits, m.block, m.channels));
        for (const std::string& input : plan.inputs) {
            auto* chan = new Chan;
            std::strncpy(chan->name, input.c_str(), sizeof chan->name - 1);
            chan->format = 0x1002004;
            inputs.insert(chan);
        }
        return ZQ_OK;
    }
    // The base class cleans up even when a failure is planned; only the returned result differs.
    ZQ_result exit() override {
        ++exits;
        ZQ_Rts::exit();
        return plan.failExit;
    }
    // A planned failure comes after the base class has taken the mode, but before buffers are made
    // or outputs added.
    ZQ_result mode(Mode* m) override {
        ZQ_Rts::mode(m);
        if (plan.failMode != ZQ_OK) return plan.failMode;
        // One zeroed buffer for each input: two inputs at a block of 64 give two vectors of 64
        // samples. Assigning may move the memory, so the channels must be pointed again
        // afterwards.
        inputBlocks.assign(static_cast<size_t>(inputs.count),
                           std::vector<float>(static_cast<size_t>(m->block)));
        outputBlocks.assign(static_cast<size_t>(plan.outputs),
                            std::vector<float>(static_cast<size_t>(m->block)));
        for (int o = 0; o < plan.outputs; ++o) {
            auto* chan = new Chan;
            std::snprintf(chan->name, sizeof chan->name, "out %d", o + 1);
            chan->format = 0x1002004;
            outputs.insert(chan);
        }
        point(m->block);
        return ZQ_OK;
    }
    // The buffers go last, after the base class has finished with the mode. Data pointers set by
    // point are invalid from then on.
    ZQ_result free() override {
        ZQ_Rts::free();
        inputBlocks.clear();
        outputBlocks.clear();
        return plan.failFree;
    }
    ZQ_result stop() override {
        ZQ_Rts::stop();
        return plan.failStop;
    }

    // Points every channel at the start of its buffer with `frames` samples, as a driver does before a
    // block (a JACK cycle may be shorter than the mode's block).
    void point(int32_t frames) {
        // Channels take buffers in list order, so there must be a buffer for each. The frame count
        // is not checked and must not exceed the mode's block: 48 is fine for a block of 64, 65 is
        // not.
        int i = 0;
        inputs.forEach<Chan>([&](Chan* chan) {
            chan->data = reinterpret_cast<uint8_t*>(inputBlocks[static_cast<size_t>(i++)].data());
            chan->count = frames;
        });
        i = 0;
        outputs.forEach<Chan>([&](Chan* chan) {
            chan->data = reinterpret_cast<uint8_t*>(outputBlocks[static_cast<size_t>(i++)].data());
            chan->count = frames;
        });
    }

    // Read anew at each operation, so a test can change a planned failure between two calls.
    DriverPlan plan;
    int inits = 0, exits = 0;
    std::vector<std::vector<float>> inputBlocks, outputBlocks;
};

// Counts from 0 in list order; i must be below the number of enlisted drivers, as the walk has no
// end check. The cast holds because only FakeDriver objects are put in this list.
inline FakeDriver* fakeDriver(int i) {
    ZQ_Chain_Item* item = FakeDriver::classDrivers.head.next;
    while (i-- > 0) item = item->next;
    return static_cast<FakeDriver*>(item->owner);
}

// An effect whose left output is the input times its gain and whose right output is its negative.
struct FakeEffect {
    struct Call {
        int id;
        int32_t opcode;
        // Kept as a number for comparison; what it pointed to may be gone when the log is read.
        intptr_t pointer;
        float option;
    };
    static inline std::vector<Call> log;
    // The count so far becomes the next effect's id; refused entries do not raise it.
    static inline int made = 0, closed = 0;
    static inline bool refuse = false;

    AEffect record{};
    int id;
    float gain;

    // The host is asked with a null effect, since none exists yet. When refuse is set, it is not
    // asked at all.
    static AEffect* entry(audioMasterCallback host) {
        if (refuse || host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) != 2400) return nullptr;
        // The effect owns itself from here and is deleted by effClose.
        auto* effect = new FakeEffect(made++);
        return &effect->record;
    }
    // Gains run 1, 2, 3 with the ids, so a test can tell from the level which effect ran.
    explicit FakeEffect(int id) : id(id), gain(static_cast<float>(id + 1)) {
        record.magic = kEffectMagic;
        record.dispatcher = dispatch;
        record.processReplacing = process;
        record.numInputs = 1;
        record.numOutputs = 2;
        record.object = this;
    }
    static FakeEffect& of(AEffect* e) { return *static_cast<FakeEffect*>(e->object); }
    static intptr_t dispatch(AEffect* e, int32_t opcode, int32_t, intptr_t, void* ptr, float opt) {
        FakeEffect& self = of(e);
        // Logged before the opcode is handled, because effClose destroys self.
        log.push_back({self.id, opcode, reinterpret_cast<intptr_t>(ptr), opt});
        if (opcode == effEditGetRect && ptr) {
            // Static, so the pointer given to the host stays valid after the call.
            static ERect rect{0, 0, 236, 200};
            *static_cast<ERect**>(ptr) = &rect;
            return 1;
        }
        // The caller's buffer needs at least 12 bytes, 11 characters and the terminator.
        if (opcode == effGetProductString && ptr) std::strcpy(static_cast<char*>(ptr), "Fake effect");
        if (opcode == effClose) {
            ++closed;
            // This frees the record too, so the host must not use its AEffect pointer again.
            delete &self;
        }
        return 0;
    }
    static void process(AEffect* e, float** inputs, float** outputs, int32_t frames) {
        // With gain 2 an input of 0.25 gives 0.5 and -0.5. The left output must not share the
        // input's memory, because the input is read again after the left sample is written.
        const float gain = of(e).gain;
        for (int32_t i = 0; i < frames; ++i) {
            outputs[0][i] = inputs[0][i] * gain;
            outputs[1][i] = -inputs[0][i] * gain;
        }
    }
};

// The menus as the host filled them.
class RecordingMenuBar : public qorv::host::MenuBar {
public:
    struct Item {
        std::string text;
        uint32_t command;
        bool checked = false;
    };
    std::vector<Item> menus[4];
    bool deleteEnabled = false, addEnabled = true;

    // The enum value is the index, so it must lie within 0 to 3.
    std::vector<Item>& of(Menu menu) { return menus[static_cast<int>(menu)]; }
    std::vector<std::string> texts(Menu menu) {
        std::vector<std::string> result;
        for (const Item& item : of(menu)) result.push_back(item.text);
        return result;
    }
    // Positions of the checked items.
    std::vector<int> checked(Menu menu) {
        std::vector<int> result;
        for (size_t i = 0; i < of(menu).size(); ++i)
            if (of(menu)[i].checked) result.push_back(static_cast<int>(i));
        return result;
    }

    void insertItem(Menu menu, int position, const char* text, uint32_t command) override {
        auto& items = of(menu);
        // A position equal to the size appends. A wrong one, negative included since it becomes
        // huge as size_t, fails the test and returns with the menu unchanged.
        ASSERT_LE(static_cast<size_t>(position), items.size());
        items.insert(items.begin() + position, Item{text, command});
    }
    void removeItem(Menu menu, int position) override {
        auto& items = of(menu);
        // Here the item must already exist, so the size itself is out of range.
        ASSERT_LT(static_cast<size_t>(position), items.size());
        items.erase(items.begin() + position);
    }
    void removeAllItems(Menu menu) override { of(menu).clear(); }
    void setItem(Menu menu, int position, const char* text, uint32_t command) override {
        auto& items = of(menu);
        ASSERT_LT(static_cast<size_t>(position), items.size());
        // Text and command change, while the check mark stays as it was.
        items[static_cast<size_t>(position)].text = text;
        items[static_cast<size_t>(position)].command = command;
    }
    void setChecked(Menu menu, int position, bool checked) override {
        auto& items = of(menu);
        ASSERT_LT(static_cast<size_t>(position), items.size());
        items[static_cast<size_t>(position)].checked = checked;
    }
    void setDeleteEnabled(bool enabled) override { deleteEnabled = enabled; }
    void setAddEnabled(bool enabled) override { addEnabled = enabled; }
};

struct Report {
    std::string proc, message;
    bool operator==(const Report&) const = default;
};
inline std::vector<Report> reports;
// Keeps only the procedure and the message. A report from another file name fails the test but is
// still recorded.
inline void recordReport(const char* file, int, const char* proc, const char*, const char*,
                         const char* message) {
    EXPECT_STREQ(file, "host");
    reports.push_back({proc, message});
}

inline qorv::host::HostSetup fakeSetup() {
    qorv::host::HostSetup setup;
    setup.driverClasses = {{&FakeDriver::classInit, &FakeDriver::classExit}};
    setup.entry = &FakeEffect::entry;
    setup.report = &recordReport;
    return setup;
}

}  // namespace standalone_test
