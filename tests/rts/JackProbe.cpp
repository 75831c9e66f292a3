// A program that offers the JACK drivers as the stand-alone program does, linked without libjack:
// it lists every driver, the modes and channels that init finds, and ends. Tests run it where libjack
// is missing. With "--open NAME" it initialises a driver for the server NAME alone.
#include <cstdio>
#include <cstring>

#include "ZQ/Rts/Jack.h"

namespace {
void noBlock() {}
}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--open") == 0) {
        ZQ_Rts_Jack driver("JACK", argv[2]);
        const ZQ_result result = driver.init();
        std::printf("init: %s\n", result);
        driver.exit();
        return result == ZQ_OK ? 0 : 1;
    }
    if (ZQ_Rts_Jack::classInit(noBlock) != ZQ_OK) return 1;
    std::printf("drivers: %d\n", ZQ_Rts_instances.count);
    ZQ_Rts_instances.forEach<ZQ_Rts>([](ZQ_Rts* driver) {
        std::printf("driver: %s\n", driver->name);
        if (driver->init() == ZQ_OK) {
            driver->modes.forEach<ZQ_Rts::Mode>(
                [](ZQ_Rts::Mode* mode) { std::printf("mode: %s\n", mode->name); });
            driver->inputs.forEach<ZQ_Rts::Chan>(
                [](ZQ_Rts::Chan* chan) { std::printf("input: %s\n", chan->name); });
        }
        driver->exit();
    });
    ZQ_Rts_Jack::classExit();
    return 0;
}
