// The instances of the effect and the input slots they are connected to: Add, Delete, select an
// instance, connect it to an input, and what a driver change does to them.
#include <cstdio>

#include "host/HostCallback.h"
#include "host/standalone/StandaloneHost.h"

namespace qorv::host {

namespace {

// A record the host can drive: one input and two outputs through processReplacing.
bool usable(const AEffect* effect) {
    // The order matters: the pointer is tested before the record is read.
    return effect && effect->magic == kEffectMagic && effect->dispatcher && effect->processReplacing &&
           effect->numInputs >= 1 && effect->numOutputs >= 2;
}

}  // namespace

// Builds the name from the position and the connected channel: instance 0 on channel "Mic" becomes
// "1. Mic". It must run again when either changes, and the caller passes the new text to the menu
// itself.
void StandaloneHost::nameInstance(int k) {
    Instance& instance = *instances[static_cast<size_t>(k)];
    const ZQ_Rts::Chan* chan =
        instance.input >= 0 ? slots[static_cast<size_t>(instance.input)].chan : nullptr;
    // A long channel name is cut to the 63 characters the name holds.
    if (std::snprintf(instance.name, sizeof instance.name, "%d. %s", k + 1,
                      chan ? chan->name : "Unconnected") < 0)
        instance.name[0] = '\0';
}

void StandaloneHost::editor(Instance& instance, int32_t opcode) {
    if (effectWindow == 0) return;  // no window to open an editor in
    instance.effect->dispatcher(instance.effect, opcode, 0, 0, reinterpret_cast<void*>(effectWindow), 0.0f);
}

// The record may be gone once effClose returns, so the pointer is cleared, and a second call does
// nothing.
void StandaloneHost::closeEffect(Instance& instance) {
    if (!instance.effect) return;
    instance.effect->dispatcher(instance.effect, effClose, 0, 0, nullptr, 0.0f);
    instance.effect = nullptr;
}

// Runs under hostLock, taken by command(), so no block walks the list of instances while it grows.
void StandaloneHost::addInstance() {
    if (instanceCount() >= kMaxInstances) return;  // "&Add" is disabled by then
    auto instance = std::make_unique<Instance>();
    AEffect* effect = setup.entry(&hostCallback);
    if (!usable(effect)) {
        // Nothing is kept: a record we cannot drive is let go, and no item or slot was taken.
        if (effect && effect->magic == kEffectMagic && effect->dispatcher)
            effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
        reportAt(__LINE__, "menu_add", kNoEffect);
        return;
    }
    instance->effect = effect;
    // selectMode() tells the rate to the instances that exist at that moment; one added later has
    // to learn it here.
    if (currentMode >= 0)
        effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr,
                           static_cast<float>(modeTable[static_cast<size_t>(currentMode)]->rate));
    // Takes the first input that no instance uses. With two inputs, a third instance finds none
    // free, keeps its negative input and is named "Unconnected" until the user connects it.
    if (currentDriver >= 0)
        for (int j = 0; j < inputSlotCount; ++j)
            if (slots[j].users == 0) {
                instance->input = j;
                ++slots[j].users;
                break;
            }
    // Counted before the insertion, so k is the new instance's own index.
    const int k = instanceCount();
    instances.push_back(std::move(instance));
    nameInstance(k);
    menus.insertItem(Menu::Channel, k, instances.back()->name, kSelectInstance + static_cast<uint32_t>(k));
    selectInstance(k);
    if (instanceCount() > 1) menus.setDeleteEnabled(true);
    if (instanceCount() >= kMaxInstances) menus.setAddEnabled(false);
}

void StandaloneHost::deleteInstance() {
    // The last instance stays: "&Delete" is disabled below two.
    const int k = currentInstance;
    if (k < 0 || instanceCount() < 2) return;
    // Another instance is selected first, so that the editor closes while its effect still exists.
    // Deleting 0 selects 1, deleting any other selects 0.
    selectInstance(k == 0 ? 1 : 0);
    menus.removeItem(Menu::Channel, k);
    Instance& instance = *instances[static_cast<size_t>(k)];
    if (instance.input >= 0) --slots[static_cast<size_t>(instance.input)].users;
    closeEffect(instance);
    instances.erase(instances.begin() + k);
    // The instances behind the gap moved down one place, so their numbers and commands follow: "3.
    // Mic" becomes "2. Mic".
    for (int moved = k; moved < instanceCount(); ++moved) {
        nameInstance(moved);
        menus.setItem(Menu::Channel, moved, instances[static_cast<size_t>(moved)]->name,
                      kSelectInstance + static_cast<uint32_t>(moved));
    }
    // If 0 was deleted, the selected instance 1 has slid to place 0; otherwise 0 was selected
    // already.
    currentInstance = 0;
    if (instanceCount() < 2) menus.setDeleteEnabled(false);
    if (instanceCount() < kMaxInstances) menus.setAddEnabled(true);
}

// The old editor closes before the new one opens because both use the same effectWindow. Selecting
// the current instance again closes and reopens its editor.
void StandaloneHost::selectInstance(int k) {
    if (currentInstance >= 0) {
        Instance& leaving = *instances[static_cast<size_t>(currentInstance)];
        menus.setChecked(Menu::Channel, currentInstance, false);
        editor(leaving, effEditClose);
        // An instance keeps its input number while a driver is let go, when inputSlotCount is 0
        // and the Input menu has no item to uncheck.
        if (leaving.input >= 0 && leaving.input < inputSlotCount)
            menus.setChecked(Menu::Input, leaving.input, false);
    }
    Instance& chosen = *instances[static_cast<size_t>(k)];
    menus.setChecked(Menu::Channel, k, true);
    if (chosen.input >= 0 && chosen.input < inputSlotCount) menus.setChecked(Menu::Input, chosen.input, true);
    editor(chosen, effEditOpen);
    currentInstance = k;
}

// The caller has checked j against inputSlotCount. Several instances may share an input, which is
// why slots count users; choosing the same input again takes one user off and puts it back.
void StandaloneHost::connectInput(int j) {
    if (currentInstance < 0) return;
    Instance& instance = *instances[static_cast<size_t>(currentInstance)];
    if (instance.input >= 0) {
        if (instance.input < inputSlotCount) menus.setChecked(Menu::Input, instance.input, false);
        --slots[static_cast<size_t>(instance.input)].users;
    }
    menus.setChecked(Menu::Input, j, true);
    ++slots[j].users;
    instance.input = j;
    nameInstance(currentInstance);
    menus.setItem(Menu::Channel, currentInstance, instance.name,
                  kSelectInstance + static_cast<uint32_t>(currentInstance));
}

// Instances keep their slot numbers across a driver change, so one on the second input stays on
// the second input of the new driver.
void StandaloneHost::takeInputs(ZQ_Rts* driver) {
    const int32_t shown = currentInstance >= 0 ? instances[static_cast<size_t>(currentInstance)]->input : -1;
    inputSlotCount = 0;
    driver->inputs.forEach<ZQ_Rts::Chan>([&](ZQ_Rts::Chan* chan) {
        if (inputSlotCount >= kMaxInputs) return;
        const int j = inputSlotCount++;
        slots[j].chan = chan;
        menus.insertItem(Menu::Input, j, chan->name, kConnectInput + static_cast<uint32_t>(j));
        if (j == shown) menus.setChecked(Menu::Input, j, true);
    });
    // With an instance on slot 3 and a new driver of two inputs, slot 3 loses that user and the
    // instance becomes unconnected. Slots within the new count keep their users.
    for (auto& instance : instances)
        if (instance->input >= inputSlotCount) {
            --slots[static_cast<size_t>(instance->input)].users;
            instance->input = -1;
        }
    // Even an instance that kept its slot needs a new name, since the channel behind the slot is
    // another one.
    for (int k = 0; k < instanceCount(); ++k) {
        nameInstance(k);
        menus.setItem(Menu::Channel, k, instances[static_cast<size_t>(k)]->name,
                      kSelectInstance + static_cast<uint32_t>(k));
    }
}

}  // namespace qorv::host
