// Preset files from outside, loaded into a live application: a damaged file is refused with a message
// and changes nothing; an accepted one leaves the switch on or off and the knob within its travel.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "qorv/app/Application.h"
#include "qorv/app/EditorLayout.h"
#include "qorv/app/Presets.h"

namespace {

ZQ_Application* app = nullptr;
std::string path;

[[noreturn]] void broken(const char* promise) {
    std::fprintf(stderr, "fuzz_preset: %s\n", promise);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("ZQ_NO_DIALOGS", "1", 1);
    char name[] = "/tmp/zq-preset-fuzz-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) std::abort();
    close(fd);
    path = name;
    std::atexit([] { std::remove(path.c_str()); });
    app = new ZQ_Application;
    if (app->init() != ZQ_OK) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file || (size && std::fwrite(data, 1, size, file) != size) || std::fclose(file) != 0) std::abort();

    const uint32_t state = app->stateParam.payload, frequency = app->frequencyParam.payload;
    if (const char* message = qorv::presets::readFile(*app, path.c_str())) {
        if (!*message) broken("a refusal says nothing");
        if (app->stateParam.payload != state || app->frequencyParam.payload != frequency)
            broken("a refused preset changed the parameters");
        return 0;
    }
    const float position = app->frequencyParam.asFloat();
    if (app->stateParam.payload > 1) broken("a loaded switch is neither off nor on");
    if (!(position >= qorv::layout::kKnobMin && position <= qorv::layout::kKnobMax))
        broken("a loaded cutoff lies outside the knob's travel");
    return 0;
}
