/*
 * Builds the product string on first use and keeps it, so its pointer and size hold for the whole
 * run.
 */
#include "qorv/app/Product.h"

#include <string>

#include "qorv/app/Application.h"

namespace qorv {

namespace {
const std::string& product() {
    static const std::string text = std::string(kMakerAddress) + " " + ZQ_Application::kEffectName;
    return text;
}
}  // namespace

const char* productString() { return product().c_str(); }

std::size_t productStringSize() { return product().size() + 1; }

}  // namespace qorv
