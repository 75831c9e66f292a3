// The audio run-time's driver base: a driver offers modes and input channels, and once a mode is set,
// output channels and one call of the block callback per block. Back ends derive from ZQ_Rts.
#pragma once

#include <cstdint>

#include "ZQ/Core/Chain.h"
#include "ZQ_cfuncs/ZQ_cfuncs.h"

// Channel format word, one unsigned 32-bit value:
//   bits 0-7    stride: bytes from one sample of the channel to its next (a whole frame when interleaved)
//   bits 8-15   significant bits of an integer sample, the low-order bits of its container
//   bits 16-23  spare high-order bits of the container
//   bits 24-31  float flag: nonzero means an IEEE float sample
// Integer containers hold (significant + spare) / 8 bytes: 1, 2, 3 (packed 24-bit) or 4, signed and
// little-endian. A float sample is 32 bits wide, except that significant + spare bits of 64 (an 8-byte
// container, e.g. 0x1004008) mark a 64-bit double. Examples: 0x1002004 float, 0x1004 16-bit
// interleaved stereo, 0x1803 packed 24-bit, 0x81804 a 24-bit sample padded to a 32-bit word.
class ZQ_API ZQ_Rts {
public:
    using BlockCallback = void (*)();

    static constexpr int kNameSize = 64;

    // One operating mode, fixed at construction.
    class ZQ_API Mode : public ZQ_Chain_Item {
    public:
        int32_t rate;      // Hz
        int32_t block;     // frames per block
        int32_t bits;      // sample width
        int32_t channels;  // the channel count its name shows
        char name[kNameSize];

        Mode(int32_t rate, int32_t bits, int32_t block, int32_t channels);
        virtual ~Mode() = default;
    };

    // One audio channel; `data` points into the device's buffer for the current block.
    class ZQ_API Chan : public ZQ_Chain_Item {
    public:
        char name[kNameSize] = {};
        uint8_t* data = nullptr;  // null until the driver points it at a block
        int32_t count = 0;        // samples per block
        uint32_t format = 0;      // format word, see above

        Chan() : ZQ_Chain_Item(this) {}
        virtual ~Chan() = default;
    };

    Mode* current = nullptr;
    ZQ_Chain modes;
    uint8_t running = 0;
    char name[kNameSize];
    ZQ_Chain inputs;
    ZQ_Chain outputs;
    // Links of a concrete driver into its class's list and into ZQ_Rts_instances; both own this driver.
    ZQ_Chain_Item classItem{this};
    ZQ_Chain_Item instancesItem{this};

    // Keeps at most 63 characters of `displayName`.
    explicit ZQ_Rts(const char* displayName);
    ZQ_Rts(const ZQ_Rts&) = delete;
    ZQ_Rts& operator=(const ZQ_Rts&) = delete;

    // The operations, in the order of their slots. Calls come as init, then pairs of mode and free,
    // then exit; init may follow exit again.
    virtual ZQ_result init();
    // Empties modes, inputs and outputs, deleting their items.
    virtual ZQ_result exit();
    // Records `newMode`, which must be one of `modes`, before a back end opens anything.
    virtual ZQ_result mode(Mode* newMode);
    // Forgets the mode and deletes the output channels.
    virtual ZQ_result free();
    virtual ZQ_result start();
    virtual ZQ_result stop();

    // Leaves whatever lists hold it and deletes the modes and channels it still owns.
    virtual ~ZQ_Rts();

    // A class initialisation's registration: appends this driver to its class's list and to
    // ZQ_Rts_instances.
    void enlist(ZQ_Chain& classDrivers);
    // A class cleanup: deletes every driver of `classDrivers`, front first; each leaves both lists.
    static void deleteAll(ZQ_Chain& classDrivers);

    // Converts `source`'s block into `destination`'s format. Refuses (a null result) for good once two
    // channels of different counts have been given; refuses that one call when a format word cannot
    // be decoded or a block has no data. Runs on the audio thread: no allocation, lock or system call.
    static ZQ_result copyBuffer(Chan* destination, const Chan* source);
};

// Every driver of the process, in the order the class initialisations registered them.
extern ZQ_API ZQ_Chain ZQ_Rts_instances;
