// Finding the resources of a module (an executable or shared object) in its file, without loading it,
// through the directory that zq_embed_resources lays out (ResourceDirectory.h).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace zqpic {

struct ModuleResource {
    std::string name;    // upper case
    std::size_t offset;  // of the block in the file
    std::size_t size;
};

// The resources of the first consistent directory in the `size` bytes at `bytes`, in name order. The
// magic may also occur by accident (in the code that looks for it, say), so a candidate only counts
// when every field agrees with the layout and the whole directory lies within the bytes. False when
// there is none.
bool findModuleResources(const unsigned char* bytes, std::size_t size, std::vector<ModuleResource>& out);

}  // namespace zqpic
