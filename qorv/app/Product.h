// What names this product to hosts and in its preset files.
#pragma once

namespace qorv {

// The maker's web address: the product string is this, a space and the effect's name.
constexpr const char* kMakerAddress = "https://qorv.example";

}  // namespace qorv
