// The product's pictures, one function per family. Each resource is a list of frames: one frame for a
// picture (ZQIF), several for a filmstrip (ZQVF).
#pragma once

#include <string>
#include <vector>

#include "qorv/art/Canvas.h"

namespace qorv::art {

struct Resource {
    std::string name;  // upper case, as the editor looks it up
    std::vector<Image> frames;
};

std::vector<Resource> textures();     // BGND, GMM
std::vector<Resource> framePieces();  // ALT ... ARB, GLT ... GRB
Resource logo();                      // WEBMARK
std::vector<Resource> knobs();        // BIG, KNOB and the slider TUNE
std::vector<Resource> buttons();      // BUT, LOAD, PEEK, SAVE
std::vector<Resource> meterMaps();    // I41X89, I91X17

// The program's icon, size x size pixels: the large knob on the colour the editor sits on.
Image icon(int size);

// Every resource, in the order above.
std::vector<Resource> allArt();

// A picture for judging the art: the editor composed as the program draws it, on the host's
// background, enlarged, with the filmstrips' frames beside it.
Image contactSheet(const std::vector<Resource>& art);

}  // namespace qorv::art
