// qorv_preview: the editor's pictures composed at their places into a PNG, to judge the art.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "qorv/preview/Compose.h"
#include "tools/zqpic/Png.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: qorv_preview OUT.png [--off] [--value KNOB]\n"
                 "Composes the editor's background, frame, logo, panel, on/off button (lit unless --off)\n"
                 "and cutoff knob (at KNOB knob units, 20 to 20000; 1500 unless given) into OUT.png.\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    EditorLook look;
    const char* output = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--off") == 0) {
            look.buttonLit = false;
        } else if (std::strcmp(argv[i], "--value") == 0 && i + 1 < argc) {
            char* end = nullptr;
            look.knobValue = std::strtof(argv[++i], &end);
            if (*end != 0 || !(look.knobValue >= 20.0f && look.knobValue <= 20000.0f)) {
                std::fprintf(stderr, "qorv_preview: the knob value must be a number from 20 to 20000\n");
                return 2;
            }
        } else if (!output && argv[i][0] != '-') {
            output = argv[i];
        } else {
            return usage();
        }
    }
    if (!output) return usage();

    ZQ_Pic<ZQ_Pix_A32> editor;
    if (!composeEditor(editor, look)) return 1;  // the missing resource has been reported
    zqpic::Image image;
    image.width = static_cast<uint32_t>(editor.width);
    image.height = static_cast<uint32_t>(editor.height);
    image.pixels.assign(editor.pixels, editor.pixels + editor.width * editor.height);
    std::vector<unsigned char> png;
    std::string error;
    if (!zqpic::writePng(image, png, error)) {
        std::fprintf(stderr, "qorv_preview: %s\n", error.c_str());
        return 1;
    }
    std::ofstream file(output, std::ios::binary);
    file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    if (!file.flush()) {
        std::fprintf(stderr, "qorv_preview: cannot write '%s'\n", output);
        return 1;
    }
    return 0;
}
