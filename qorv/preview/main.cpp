// qorv_preview: the product's editor, built and painted as a host would show it, written to a PNG to
// judge the art.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "ZQ/Wid/Knob.h"
#include "qorv/app/HeadlessProduct.h"
#include "tools/zqpic/Png.h"

namespace {

// Returns the exit status as well as printing, so main can end with "return usage()". A bad
// command line or knob value exits with 2, a failure while building, painting or writing with 1.
int usage() {
    std::fprintf(stderr,
                 "usage: qorv_preview OUT.png [--off] [--value KNOB]\n"
                 "Paints the editor with the filter on (off with --off) and the cutoff knob at KNOB knob\n"
                 "units (20 to 20000; 1500 unless given) into OUT.png.\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    bool on = true;
    const char* knobText = nullptr;
    const char* output = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--off") == 0) {
            on = false;
        } else if (std::strcmp(argv[i], "--value") == 0 && i + 1 < argc) {
            // The ++i consumes the value here, so a value such as -5 reaches the range check and
            // is not read as an option. A final --value with nothing after it falls through to
            // usage().
            knobText = argv[++i];
        } else if (!output && argv[i][0] != '-') {
            output = argv[i];
        } else {
            return usage();
        }
    }
    if (!output) return usage();

    qorv::HeadlessProduct product;
    ZQ_Wid_Knob* knob = product.knob();
    if (!knob) {
        std::fprintf(stderr, "qorv_preview: the editor has no cutoff knob\n");
        return 1;
    }
    if (knobText) {
        char* end = nullptr;
        const float units = std::strtof(knobText, &end);
        // The test is negated so that NaN fails too, since every comparison with NaN is false. The
        // check of *end refuses trailing text such as "1500x".
        if (*end != 0 || !(units >= knob->min && units <= knob->max)) {
            std::fprintf(stderr, "qorv_preview: the knob value must be a number from %g to %g\n",
                         double(knob->min), double(knob->max));
            return 2;
        }
        product.setKnob(units);
    }
    product.setState(on);

    ZQ_Pic<ZQ_Pix_A32> editor;
    if (!product.paintEditor(editor)) {
        std::fprintf(stderr, "qorv_preview: the editor could not be painted\n");
        return 1;
    }
    zqpic::Image image;
    image.width = static_cast<uint32_t>(editor.width);
    image.height = static_cast<uint32_t>(editor.height);
    // Copies width * height pixels as one run, which relies on the rows lying next to each other
    // without padding.
    image.pixels.assign(editor.pixels, editor.pixels + editor.width * editor.height);
    std::vector<unsigned char> png;
    std::string error;
    if (!zqpic::writePng(image, png, error)) {
        std::fprintf(stderr, "qorv_preview: %s\n", error.c_str());
        return 1;
    }
    std::ofstream file(output, std::ios::binary);
    file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // Flushing forces buffered bytes out while the stream can still report an error. A file that
    // could not be opened ends here too, because its stream is already in the failed state.
    if (!file.flush()) {
        std::fprintf(stderr, "qorv_preview: cannot write '%s'\n", output);
        return 1;
    }
    return 0;
}
