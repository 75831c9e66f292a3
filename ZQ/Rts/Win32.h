// The driver that records and plays through the Windows wave devices: stereo from wave input 0 and 2 or
// 4 channels to wave output 0, in blocks of 10 ms with eight buffers each way. Each recorded block that
// comes back drives one call of the block callback and the queueing of its output.
#pragma once

#include "ZQ/Rts/Rts.h"

class ZQ_Rts_Win32 : public ZQ_Rts {
public:
    static constexpr int kBuffers = 8;

    // Creates the one wave driver, named "Windows", and registers it in its class list and in
    // ZQ_Rts_instances.
    static ZQ_result classInit(BlockCallback block);
    // Unlinks every wave driver from both lists and deletes it.
    static void classExit();

    static ZQ_Chain drivers;

    ZQ_Rts_Win32();
    ~ZQ_Rts_Win32() override;

    ZQ_result init() override;
    ZQ_result mode(ZQ_Rts::Mode* m) override;
    ZQ_result free() override;

    // Blocks whose output was dropped since the driver was made, because the output device still held
    // seven or eight of its buffers (the queue-depth rule).
    long droppedBlocks() const;

    // The wave devices' state: buffers, headers, handles and the stop signal (kept out of this header
    // so that only the driver's own file sees the system's declarations).
    struct Wave;

private:
    Wave* wave;
};
