// Renders the fixed script through a Linux build of the plug-in and writes the two outputs, left then
// right, as little-endian 32-bit floats: the reference that the Windows build's plug-in must equal.
//
//     qorv_reference_render PLUGIN.so OUT
#include <dlfcn.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "ZQ_cfuncs/OutputFile.h"
#include "tests/windows/RenderScript.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: qorv_reference_render PLUGIN.so OUT\n");
        return 2;
    }
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    auto* entry = library
                      ? reinterpret_cast<AEffect* (*)(audioMasterCallback)>(dlsym(library, "VSTPluginMain"))
                      : nullptr;
    if (entry == nullptr) {
        std::fprintf(stderr, "qorv_reference_render: %s: %s\n", argv[1], dlerror());
        return 1;
    }
    const renderscript::Rendered rendered = renderscript::render(entry);
    if (rendered.left.empty()) {
        std::fprintf(stderr, "qorv_reference_render: %s made no effect\n", argv[1]);
        return 1;
    }
    // Little-endian is this machine's order, so the floats go out as they are.
    std::vector<float> both(rendered.left);
    both.insert(both.end(), rendered.right.begin(), rendered.right.end());
    if (const int failure = ZQ_OutputFile::writeWhole(argv[2], both.data(), both.size() * sizeof(float))) {
        std::fprintf(stderr, "qorv_reference_render: %s: %s\n", argv[2], std::strerror(failure));
        return 1;
    }
    return 0;
}
