// Picture resources from outside: the checker must refuse every damaged ZQIF or ZQVF with a message,
// and whatever it accepts must decode, frame by frame and whole, through the framework's readers
// without reading beyond the bytes given.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/zqpic/Format.h"

namespace {

[[noreturn]] void broken(const char* promise) {
    std::fprintf(stderr, "fuzz_picture: %s\n", promise);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // A copy of exactly `size` bytes, so that the address checker sees any read past the end.
    const std::vector<uint8_t> bytes(data, data + size);
    zqpic::Description description;
    std::string error;
    if (!zqpic::describe(bytes.data(), bytes.size(), description, error)) {
        if (error.empty()) broken("a refusal says nothing");
        return 0;
    }
    zqpic::Image image;
    if (!zqpic::decode(bytes.data(), bytes.size(), zqpic::kAllFrames, image, error))
        broken("an accepted resource does not decode");
    const std::size_t pixels = std::size_t(description.width) * description.height;
    if (image.pixels.size() != pixels * description.frames) broken("the frames decode to the wrong size");
    if (description.frames == 0) return 0;
    const uint32_t last = description.frames - 1;
    if (!zqpic::decode(bytes.data(), bytes.size(), last, image, error) || image.pixels.size() != pixels)
        broken("the last frame alone does not decode to one frame");
    return 0;
}
