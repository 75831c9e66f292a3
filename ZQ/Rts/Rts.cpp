/*
 * Keeps the state common to audio drivers: the lists of modes and channels each one owns, and its
 * links in its class's list and in the global registry. No device is touched here. The JACK driver
 * calls these methods from its overrides, filling modes and inputs in init() and outputs in
 * mode(); free() then undoes mode(), and exit() empties all three lists.
 */
#include "ZQ/Rts/Rts.h"

#include <cstdio>
#include <cstring>

ZQ_Chain ZQ_Rts_instances;

namespace {

// Appends to a text of kNameSize bytes, cutting it at 63 characters.
template <class... Args>
void appendToName(char* name, const char* format, Args... args) {
    const size_t used = std::strlen(name);
    if (used + 1 >= ZQ_Rts::kNameSize) return;
    std::snprintf(name + used, ZQ_Rts::kNameSize - used, format, args...);
}

const char* channelWord(int32_t channels) {
    static const char* const words[] = {"mono", "stereo", "trio", "quadro"};
    return channels >= 1 && channels <= 4 ? words[channels - 1] : nullptr;
}

template <class Item>
void deleteItems(ZQ_Chain& list) {
    // Each item is unlinked before it is deleted, so forEach has to tolerate losing the item it is
    // visiting.
    list.forEach<Item>([&list](Item* item) {
        list.remove(item);
        delete item;
    });
}

}  // namespace

// The name shows only the parts that are nonzero, joined by ", ".
ZQ_Rts::Mode::Mode(int32_t rate, int32_t bits, int32_t block, int32_t channels)
    : ZQ_Chain_Item(this), rate(rate), block(block), bits(bits), channels(channels) {
    // appendToName measures the text with strlen, so it must start empty. For example, 48000, 32
    // and 2 channels give " 48.0 kHz, 32 bit, stereo", while 6 channels end in "6 ch".
    name[0] = '\0';
    if (rate != 0) appendToName(name, "%5.1f kHz", rate * 0.001);
    if (bits != 0) appendToName(name, name[0] ? ", %d bit" : "%d bit", bits);
    if (channels != 0) {
        const char* separator = name[0] ? ", " : "";
        if (const char* word = channelWord(channels))
            appendToName(name, "%s%s", separator, word);
        else
            appendToName(name, "%s%d ch", separator, channels);
    }
}

ZQ_Rts::ZQ_Rts(const char* displayName) {
    std::snprintf(name, sizeof name, "%s", displayName ? displayName : "");
}

void ZQ_Rts::enlist(ZQ_Chain& classDrivers) {
    classDrivers.insert(&classItem);
    ZQ_Rts_instances.insert(&instancesItem);
}

void ZQ_Rts::deleteAll(ZQ_Chain& classDrivers) {
    // The destructor takes the driver out of this same chain during the walk.
    classDrivers.forEach<ZQ_Rts>([](ZQ_Rts* driver) { delete driver; });
}

ZQ_Rts::~ZQ_Rts() {
    // A driver that was never enlisted has no chain to leave.
    if (classItem.chain) classItem.chain->remove(&classItem);
    if (instancesItem.chain) instancesItem.chain->remove(&instancesItem);
    current = nullptr;
    deleteItems<Mode>(modes);
    deleteItems<Chan>(inputs);
    deleteItems<Chan>(outputs);
}

ZQ_result ZQ_Rts::init() { return ZQ_OK; }

ZQ_result ZQ_Rts::exit() {
    current = nullptr;
    deleteItems<Mode>(modes);
    deleteItems<Chan>(inputs);
    deleteItems<Chan>(outputs);
    return ZQ_OK;
}

ZQ_result ZQ_Rts::mode(Mode* newMode) {
    // A mode of another driver (or none) would leave `current` pointing at nothing this driver owns.
    if (!newMode || !modes.contains(newMode)) return ZQ_ERROR_AUDIO;
    current = newMode;
    return ZQ_OK;
}

// Modes and inputs stay, so a driver that made them in init() can enter a mode again without
// another init().
ZQ_result ZQ_Rts::free() {
    current = nullptr;
    deleteItems<Chan>(outputs);
    return ZQ_OK;
}

ZQ_result ZQ_Rts::start() {
    // The JACK driver does not override start() or stop(); its streaming follows mode() and
    // free(), not this flag.
    running = 1;
    return ZQ_OK;
}

ZQ_result ZQ_Rts::stop() {
    running = 0;
    return ZQ_OK;
}
