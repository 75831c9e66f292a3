// generate_art OUTPUT_FOLDER
// generate_art --sheet FILE
//
// Draws every picture of the product and writes it as OUTPUT_FOLDER/NAME.png: a picture as it is, a
// filmstrip with its frames stacked from the top. With --sheet it writes instead a contact sheet of
// the composed editor for judging the look. Exits with 1 when a file cannot be written.
#include <cstdio>
#include <cstring>
#include <string>

#include "qorv/art/Art.h"

namespace qorv::art {

std::vector<Resource> allArt() {
    std::vector<Resource> out;
    for (auto family : {textures, framePieces, knobs, buttons, meterMaps})
        for (Resource& r : family()) out.push_back(std::move(r));
    out.push_back(logo());
    return out;
}

}  // namespace qorv::art

int main(int argc, char** argv) {
    using namespace qorv::art;
    if (argc != 2 && !(argc == 3 && std::strcmp(argv[1], "--sheet") == 0)) {
        std::fprintf(stderr, "usage: generate_art OUTPUT_FOLDER | generate_art --sheet FILE\n");
        return 2;
    }
    const std::vector<Resource> art = allArt();
    if (argc == 3) {
        if (writePng(argv[2], contactSheet(art))) return 0;
        std::fprintf(stderr, "generate_art: cannot write %s\n", argv[2]);
        return 1;
    }
    for (const Resource& r : art) {
        const std::string path = std::string(argv[1]) + "/" + r.name + ".png";
        if (!writePng(path, r.frames.size() == 1 ? r.frames.front() : stack(r.frames))) {
            std::fprintf(stderr, "generate_art: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
