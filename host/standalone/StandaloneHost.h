// The stand-alone host, one per process. It keeps the tables of drivers and modes, the effect's
// instances and the input slots they take, and mixes each block from the driver through the
// instances onto the driver's first two outputs.
// The window (or the live mode) builds on it through MenuBar and command().
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ZQ/Rts/Rts.h"
#include "host/standalone/MenuBar.h"
#include "vst2/Abi.h"

namespace qorv::host {

// One driver class: its initialisation fills ZQ_Rts_instances, its cleanup empties it of its drivers.
struct DriverClass {
    ZQ_result (*classInit)(ZQ_Rts::BlockCallback block);
    void (*classExit)();
};

// The platform's driver classes, the low-latency ones first (JACK before ALSA; ASIO before the wave
// devices), so that their drivers come first in the registry and the Audio menu.
const std::vector<DriverClass>& standardDriverClasses();
// Overruns and underruns as the platform's drivers count them; 0 for drivers that count none.
long driverXruns(ZQ_Rts* driver);
// Whether the driver's server went away under it (a JACK server that ended); false for drivers that
// cannot tell.
bool driverLost(ZQ_Rts* driver);
// The program entry's name, the procedure of the reports that start-up makes.
extern const char kEntryProcedure[];

// How a report reaches the user; ZQ_error_func unless a test listens.
using ErrorReporter = void (*)(const char* file, int line, const char* proc, const char* date,
                               const char* time, const char* message);

struct HostSetup {
    std::vector<DriverClass> driverClasses = standardDriverClasses();
    // The plug-in entry each Add calls.
    AEffect* (*entry)(audioMasterCallback) = nullptr;  // null: VSTPluginMain
    ErrorReporter report = nullptr;                    // null: ZQ_error_func
};

// Messages of the host's own that no result code carries.
inline constexpr char kNoDrivers[] = "No audio drivers found";
inline constexpr char kNoEditorRect[] = "Cannot get metrics of effect editor";
inline constexpr char kNoEffect[] = "Cannot create an instance of the effect";
// What a driver selection reports when the driver offers no mode.
std::string noUsableModeMessage(const char* driverName);
inline constexpr char kDriverLost[] = "The audio driver's server went away";

class StandaloneHost {
public:
    static constexpr int kMaxDrivers = 32, kMaxModes = 32, kMaxInstances = 32, kMaxInputs = 32;
    static constexpr uint32_t kSelectDriver = 0x1000, kSelectMode = 0x2000, kAdd = 0x3000, kDelete = 0x4000,
                              kSelectInstance = 0x5000, kConnectInput = 0x6000, kHelp = 0x7000;
    static constexpr uint32_t kFloatFormat = 0x1002004;
    // When the effect gives no editor rectangle.
    static constexpr int kFallbackWidth = 600, kFallbackHeight = 800;

    // `effectWindow` is the X11 Window id the editors open in; 0 sends no editor requests.
    StandaloneHost(MenuBar& menus, uintptr_t effectWindow, HostSetup setup = {});
    ~StandaloneHost();
    StandaloneHost(const StandaloneHost&) = delete;
    StandaloneHost& operator=(const StandaloneHost&) = delete;

    // The start-up that is not window work: loadDrivers, then driver 0 with its first mode and the
    // first instance, each under the host lock.
    void startUp();
    // The conversion channel, the driver classes and the Audio menu; reports an empty registry.
    void loadDrivers();
    // The first instance's editor size; false (and 600 by 800) when the effect gives none, reported.
    bool editorRect(int& width, int& height);
    // The first instance's product string.
    std::string productString();
    // A menu command: groups 1 to 6 under the host lock (waiting at most 1000 ms, dropped on time-out),
    // 0x7000 opens the documentation; other groups are ignored.
    void command(uint32_t number);
    // Stops the driver, closes every instance, releases the driver classes and the block buffer. The
    // window hides itself first. Runs once; the destructor calls it when nobody did.
    void shutDown();

    // Whether the current driver's server went away (driverLost) while a mode streamed. The call that
    // finds it so reports it (procedure "menu_driver", kDriverLost) and leaves the driver as a failed
    // selection leaves it: exited, its Audio item unchecked, the Mode and Input menus empty, so that
    // choosing it again starts it anew. Later calls are false until a mode streams again. Takes the
    // host lock as the commands do; false when it stayed held for a second.
    bool checkDriver();

    // Sets parameter `index` of instance `k`'s effect under the host lock, between two blocks; false
    // when the lock stayed held for a second or there is no such instance.
    bool setInstanceParameter(int k, int32_t index, float value);

    // Handed to the driver classes; runs on the audio thread of the driver that streams.
    static void blockCallback();

    // What the host holds, for the live mode's report and for tests (user-interface thread only).
    int driverCount() const { return static_cast<int>(drivers.size()); }
    ZQ_Rts* driver(int i) const { return drivers[static_cast<size_t>(i)]; }
    int currentDriverIndex() const { return currentDriver; }
    int modeCount() const { return static_cast<int>(modeTable.size()); }
    int currentModeIndex() const { return currentMode; }
    int instanceCount() const { return static_cast<int>(instances.size()); }
    int currentInstanceIndex() const { return currentInstance; }
    const char* instanceName(int k) const { return instances[static_cast<size_t>(k)]->name; }
    int instanceInput(int k) const { return instances[static_cast<size_t>(k)]->input; }
    AEffect* instanceEffect(int k) const { return instances[static_cast<size_t>(k)]->effect; }
    int inputCount() const { return inputSlotCount; }
    int slotUsers(int j) const { return slots[static_cast<size_t>(j)].users; }

    // The highest magnitude of the instances' inputs and of the mix since the last call, kept by the
    // block callback with relaxed atomics while metering is on (it costs three passes over each block).
    void setMetering(bool on) { metering.store(on, std::memory_order_relaxed); }
    struct Peaks {
        float input, output;
    };
    Peaks takePeaks();
    // Blocks the callback skipped because a command held the lock.
    long skippedBlocks() const { return skipped.load(std::memory_order_relaxed); }

private:
    struct Instance {
        AEffect* effect = nullptr;
        int32_t input = -1;
        char name[ZQ_Rts::kNameSize] = {};
    };
    struct InputSlot {
        ZQ_Rts::Chan* chan = nullptr;
        int32_t users = 0;
    };

    void reportAt(int line, const char* proc, const char* message) const;

    // The handlers of groups 1 to 6; the lock is held.
    ZQ_result selectDriver(int i);
    // The first part of a driver selection: the current driver stopped, freed, exited and its menus
    // emptied; it stays recorded as current.
    ZQ_result leaveDriver();
    ZQ_result selectMode(int i);
    void addInstance();
    void deleteInstance();
    void selectInstance(int k);
    void connectInput(int j);
    void openDocumentation() const;

    // Driver selection's part for the inputs: slots and Input items from `driver`'s channels.
    void takeInputs(ZQ_Rts* driver);
    void nameInstance(int k);
    void editor(Instance& instance, int32_t opcode);
    void closeEffect(Instance& instance);

    void runBlock();

    // The host whose block callback runs: set by loadDrivers, cleared by shutDown.
    static std::atomic<StandaloneHost*> active;

    MenuBar& menus;
    uintptr_t effectWindow;
    HostSetup setup;
    bool started = false, finished = false;

    std::timed_mutex hostLock;
    std::vector<ZQ_Rts*> drivers;
    int currentDriver = -1;
    std::vector<ZQ_Rts::Mode*> modeTable;
    int currentMode = -1;
    std::vector<std::unique_ptr<Instance>> instances;
    int currentInstance = -1;
    InputSlot slots[kMaxInputs];
    int inputSlotCount = 0;

    // Arrays 0 (effect input), 1 and 2 (effect outputs), 3 and 4 (the mix), `blockCapacity` floats each.
    std::unique_ptr<float[]> blockBuffer;
    int32_t blockCapacity = 0;
    ZQ_Rts::Chan conversion;

    std::atomic<bool> metering{false};
    std::atomic<float> inputPeak{0.0f}, outputPeak{0.0f};
    std::atomic<long> skipped{0};
};

}  // namespace qorv::host
