/*
 * Owns the audio driver in use, its modes and the block buffers, and carries out the menu commands
 * on them and on the instances of the effect. A command number is split into a group and an index,
 * then run under hostLock; the audio callback only tries that lock and skips its block while a
 * command works. Choosing a driver leaves the old one, fills the menus and opens the first mode.
 * loadDrivers() must come before the other commands, and after shutDown() they are refused; Help
 * alone works at both times.
 */
#include "host/standalone/StandaloneHost.h"

#include <chrono>
#include <new>

#include "host/HostCallback.h"
#include "qorv/plugin/Entry.h"

namespace qorv::host {

namespace {

constexpr char kReportSource[] = "host";
constexpr auto kLockWait = std::chrono::milliseconds(1000);

}  // namespace

// The callback handed to the driver classes takes no argument, so this is how it finds the host.
// One host can be active at a time.
std::atomic<StandaloneHost*> StandaloneHost::active{nullptr};

StandaloneHost::StandaloneHost(MenuBar& menus, uintptr_t effectWindow, HostSetup setup)
    : menus(menus), effectWindow(effectWindow), setup(std::move(setup)) {
    // The parameter of the same name has been moved from by now, so the member must be named
    // through this.
    if (!this->setup.entry) this->setup.entry = &VSTPluginMain;
    if (!this->setup.report) this->setup.report = &ZQ_error_func;
}

StandaloneHost::~StandaloneHost() { shutDown(); }

void StandaloneHost::reportAt(int line, const char* proc, const char* message) const {
    setup.report(kReportSource, line, proc, __DATE__, __TIME__, message);
}

void StandaloneHost::loadDrivers() {
    if (started) return;
    started = true;
    // `conversion` describes the host's own float arrays to copyBuffer(); the format is fixed
    // here, while the count follows the mode and the block.
    conversion.format = kFloatFormat;
    conversion.count = 0;
    // Published before the classes receive the callback, so that a block finds the host as soon as
    // one can come.
    active.store(this, std::memory_order_release);
    // The classes' own results are not looked at: a class that found nothing simply adds no driver.
    for (const DriverClass& driverClass : setup.driverClasses)
        driverClass.classInit(&StandaloneHost::blockCallback);
    // A driver's place in this list is at once its menu position and the index in its command.
    for (ZQ_Chain_Item* item = ZQ_Rts_instances.head.next;
         item != &ZQ_Rts_instances.tail && drivers.size() < kMaxDrivers; item = item->next) {
        auto* driver = static_cast<ZQ_Rts*>(item->owner);
        const int i = static_cast<int>(drivers.size());
        menus.insertItem(Menu::Audio, i, driver->name, kSelectDriver + static_cast<uint32_t>(i));
        drivers.push_back(driver);
    }
    if (drivers.empty()) reportAt(__LINE__, kEntryProcedure, kNoDrivers);
}

std::string noUsableModeMessage(const char* driverName) {
    return std::string("No usable audio mode on driver '") + driverName +
           "': its device is missing or busy, or takes none of the driver's formats";
}

// The driver goes first so that the new instance finds a sample rate and an input. The instance is
// added even when there is no driver.
void StandaloneHost::startUp() {
    loadDrivers();
    if (!drivers.empty()) command(kSelectDriver);
    command(kAdd);
}

void StandaloneHost::command(uint32_t number) {
    // The group is in bits 12 to 15 and the index in the low 12: 0x5003 is group 5, index 3, which
    // selects the fourth instance.
    const uint32_t group = (number >> 12) & 0xF;
    const int index = static_cast<int>(number & 0xFFF);
    // Help touches no audio state, so it needs neither the lock nor a loaded driver.
    if (group == 7) {
        openDocumentation();
        return;
    }
    // Refused before the lock is tried, so a late command from the menus does nothing once the
    // host has shut down.
    if (group < 1 || group > 6 || !started || finished) return;
    std::unique_lock<std::timed_mutex> held(hostLock, kLockWait);
    if (!held.owns_lock()) return;  // a command that waited a second is dropped
    switch (group) {
        case 1:
            if (index < driverCount()) selectDriver(index);
            break;
        case 2:
            // With no driver the Mode menu is empty; nothing to select.
            if (currentDriver >= 0 && index < modeCount()) selectMode(index);
            break;
        case 3:
            // The Add and Delete groups hold one command apiece; other numbers in them are
            // ignored.
            if (number == kAdd) addInstance();
            break;
        case 4:
            if (number == kDelete) deleteInstance();
            break;
        case 5:
            if (index < instanceCount()) selectInstance(index);
            break;
        case 6:
            if (index < inputSlotCount) connectInput(index);
            break;
    }
}

// Meant to be polled, as the live mode does. It answers true once for a loss: currentMode is -1
// afterwards, so the next call returns false.
bool StandaloneHost::checkDriver() {
    if (!started || finished) return false;
    std::unique_lock<std::timed_mutex> held(hostLock, kLockWait);
    if (!held.owns_lock() || currentDriver < 0 || currentMode < 0) return false;
    if (!driverLost(drivers[static_cast<size_t>(currentDriver)])) return false;
    reportAt(__LINE__, "menu_driver", kDriverLost);
    leaveDriver();  // a failure here is reported by itself; the driver is let go either way
    // leaveDriver() can return early with the mode still set, which would make the same loss be
    // reported again.
    currentMode = -1;
    return true;
}

// The lock keeps the change from falling in the middle of a block, since runBlock() holds it while
// the effects process. False means the value was not passed on: the lock did not come in time, k
// is out of range or the effect takes no parameters.
bool StandaloneHost::setInstanceParameter(int k, int32_t index, float value) {
    std::unique_lock<std::timed_mutex> held(hostLock, kLockWait);
    if (!held.owns_lock() || k < 0 || k >= instanceCount()) return false;
    AEffect* effect = instances[static_cast<size_t>(k)]->effect;
    if (!effect->setParameter) return false;
    effect->setParameter(effect, index, value);
    return true;
}

// Needs a current driver. The order is stop, free, then exit; a failed stop or free returns before
// the menus change. currentDriver keeps its value, and the instances keep their input numbers for
// takeInputs() to match to the next driver.
ZQ_result StandaloneHost::leaveDriver() {
    ZQ_Rts* old = drivers[static_cast<size_t>(currentDriver)];
    ZQ_result result = ZQ_OK;
    if (old->running != 0 && (result = old->stop()) != ZQ_OK) {
        reportAt(__LINE__, "menu_driver", result);
        return result;
    }
    // A mode whose opening failed is still recorded by the driver and is freed as well.
    if (old->current) {
        if ((result = old->free()) != ZQ_OK) {
            reportAt(__LINE__, "menu_driver", result);
            return result;
        }
        currentMode = -1;
    }
    menus.setChecked(Menu::Audio, currentDriver, false);
    menus.removeAllItems(Menu::Mode);
    menus.removeAllItems(Menu::Input);
    // These are pointers to the driver's own modes, so they are dropped before its exit().
    modeTable.clear();
    currentMode = -1;
    // The slots' channels go with the driver's lists; none is left pointing at them.
    for (InputSlot& slot : slots) slot.chan = nullptr;
    inputSlotCount = 0;
    if ((result = old->exit()) != ZQ_OK) {
        reportAt(__LINE__, "menu_driver", result);
        return result;
    }
    return ZQ_OK;
}

ZQ_result StandaloneHost::selectDriver(int i) {
    bool wasRunning = false;
    if (currentDriver >= 0) {
        // Read before leaving, because leaveDriver() stops the driver. The new driver is started
        // below only if the old one was running.
        wasRunning = drivers[static_cast<size_t>(currentDriver)]->running != 0;
        if (ZQ_result result = leaveDriver(); result != ZQ_OK) return result;
    }
    ZQ_Rts* driver = drivers[static_cast<size_t>(i)];
    if (ZQ_result result = driver->init(); result != ZQ_OK) {
        reportAt(__LINE__, "menu_driver", result);
        return result;
    }
    menus.setChecked(Menu::Audio, i, true);
    currentDriver = i;
    // As with drivers, a mode's index in the table is its menu position and its command index, so
    // both are filled together; modes past kMaxModes are left out.
    driver->modes.forEach<ZQ_Rts::Mode>([&](ZQ_Rts::Mode* mode) {
        if (modeTable.size() >= kMaxModes) return;
        const int index = static_cast<int>(modeTable.size());
        menus.insertItem(Menu::Mode, index, mode->name, kSelectMode + static_cast<uint32_t>(index));
        modeTable.push_back(mode);
    });
    takeInputs(driver);
    if (modeTable.empty()) {
        // Not a failed operation, but the user must hear why no audio flows.
        reportAt(__LINE__, "menu_driver", noUsableModeMessage(driver->name).c_str());
        return ZQ_OK;
    }
    ZQ_result result = selectMode(0);
    if (result != ZQ_OK) return result;  // reported by the mode selection
    if (wasRunning && (result = driver->start()) != ZQ_OK) reportAt(__LINE__, "menu_driver", result);
    return result;
}

// Needs a current driver and an index within modeTable. If a step fails after the old mode is
// freed, currentMode stays at -1, and that is how the live mode learns that nothing opened.
ZQ_result StandaloneHost::selectMode(int i) {
    ZQ_Rts* driver = drivers[static_cast<size_t>(currentDriver)];
    if (currentMode >= 0) {
        if (ZQ_result result = driver->free(); result != ZQ_OK) {
            reportAt(__LINE__, "menu_mode", result);
            return result;
        }
        menus.setChecked(Menu::Mode, currentMode, false);
        currentMode = -1;
    }
    ZQ_Rts::Mode* mode = modeTable[static_cast<size_t>(i)];
    // The old arrays go before the new ones are allocated, so the two never take memory together.
    // runBlock() can't see the gap, as the caller holds hostLock.
    blockBuffer.reset();
    blockCapacity = 0;
    conversion.count = 0;
    // Five arrays of the block; a block no buffer can hold is treated as memory that ran out.
    const int32_t block = mode->block;
    // The arrays are the input, the effect's left and right, and the mix's left and right, in the
    // order runBlock() cuts them: a block of 256 takes 1280 floats. A length of zero or less, or
    // above 16777216, leaves the buffer empty and meets the same test as a failed allocation.
    if (block > 0 && block <= (1 << 24))
        blockBuffer.reset(new (std::nothrow) float[5 * static_cast<size_t>(block)]());
    if (!blockBuffer) {
        reportAt(__LINE__, "menu_mode", ZQ_ERROR_MEMORY_CANNOT_ALLOCATE);
        return ZQ_ERROR_MEMORY_CANNOT_ALLOCATE;
    }
    blockCapacity = block;
    conversion.count = block;
    if (ZQ_result result = driver->mode(mode); result != ZQ_OK) {
        reportAt(__LINE__, "menu_mode", result);
        return result;
    }
    // Told only once the driver has accepted the mode. Instances added later get the rate in
    // addInstance().
    for (auto& instance : instances)
        instance->effect->dispatcher(instance->effect, effSetSampleRate, 0, 0, nullptr,
                                     static_cast<float>(mode->rate));
    menus.setChecked(Menu::Mode, i, true);
    currentMode = i;
    return ZQ_OK;
}

// The effect answers by pointing rect at its own rectangle; rect stays null without an instance or
// an answer. Width and height are set in both cases, so a caller can go on with the fallback size
// after false.
bool StandaloneHost::editorRect(int& width, int& height) {
    ERect* rect = nullptr;
    if (!instances.empty()) {
        AEffect* effect = instances.front()->effect;
        effect->dispatcher(effect, effEditGetRect, 0, 0, &rect, 0.0f);
    }
    if (!rect) {
        reportAt(__LINE__, kEntryProcedure, kNoEditorRect);
        width = kFallbackWidth;
        height = kFallbackHeight;
        return false;
    }
    width = rect->right - rect->left;
    height = rect->bottom - rect->top;
    return true;
}

std::string StandaloneHost::productString() {
    char text[64] = {};
    if (!instances.empty()) {
        AEffect* effect = instances.front()->effect;
        effect->dispatcher(effect, effGetProductString, 0, 0, text, 0.0f);
    }
    // Ends the text even if the effect filled all 64 bytes. With no instance the result is empty.
    text[sizeof text - 1] = '\0';
    return text;
}

// Safe to call again, which the destructor relies on after an explicit call. `finished` is set
// first so that command() and checkDriver() refuse from here on.
void StandaloneHost::shutDown() {
    if (!started || finished) return;
    finished = true;
    if (currentDriver >= 0) {
        ZQ_Rts* driver = drivers[static_cast<size_t>(currentDriver)];
        // The results are not looked at, since the teardown goes on whatever they are.
        if (driver->current) driver->free();
        driver->exit();
    }
    // No driver streams now, so no block runs into the instances while they go.
    for (auto& instance : instances) {
        if (instance->input >= 0) --slots[static_cast<size_t>(instance->input)].users;
        closeEffect(*instance);
    }
    instances.clear();
    currentInstance = -1;
    // The classes exit after the driver in use has, and the pointers to their drivers are dropped
    // right after.
    for (const DriverClass& driverClass : setup.driverClasses) driverClass.classExit();
    drivers.clear();
    modeTable.clear();
    blockBuffer.reset();
    blockCapacity = 0;
    StandaloneHost* self = this;
    // Clears the pointer only if it still names this host; another host that has loaded its
    // drivers since stays active. The exchange overwrites its first argument on failure, hence the
    // local copy.
    active.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

}  // namespace qorv::host
