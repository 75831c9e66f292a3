// What names this product to hosts and in its preset files.
#pragma once

#include <cstddef>

namespace qorv {

// The maker's web address: the vendor string, the start of the product string and the help page.
constexpr const char* kMakerAddress = "https://qorv.example";

// The maker's address, a space and the effect's name; made once.
const char* productString();
// The bytes that string takes with its zero, which is also how long a preset file's header is.
std::size_t productStringSize();

}  // namespace qorv
