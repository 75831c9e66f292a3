// generate_art OUTPUT_FOLDER
// generate_art --sheet FILE
// generate_art --icon SIZE FILE
//
// Draws every picture of the product and writes it as OUTPUT_FOLDER/NAME.png: a picture as it is, a
// filmstrip with its frames stacked from the top. With --sheet it writes instead a contact sheet of
// the composed editor for judging the look; with --icon, the program's icon at SIZE x SIZE pixels.
// Exits with 1 when a file cannot be written.
#include <cstdio>
#include <cstdlib>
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
    if (argc == 4 && std::strcmp(argv[1], "--icon") == 0) {
        const int size = std::atoi(argv[2]);
        if (size < 16 || size > 1024) {
            std::fprintf(stderr, "generate_art: an icon is 16 to 1024 pixels, not %s\n", argv[2]);
            return 2;
        }
        if (writePng(argv[3], icon(size))) return 0;
        std::fprintf(stderr, "generate_art: cannot write %s\n", argv[3]);
        return 1;
    }
    if (argc != 2 && !(argc == 3 && std::strcmp(argv[1], "--sheet") == 0)) {
        std::fprintf(stderr,
                     "usage: generate_art OUTPUT_FOLDER | generate_art --sheet FILE | generate_art --icon "
                     "SIZE FILE\n");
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
