/*
 * Finds the README files that exist on this machine and passes them to whichever viewer has been
 * set, or names the first on standard error when there is none. The host's Help command ends here
 * through openDocumentation().
 */
#include "host/standalone/Documentation.h"

#include <cstdio>
#include <system_error>
#include <utility>

#include "host/standalone/StandaloneHost.h"

namespace qorv::host {

namespace {

// Held in a function's static, so it is constructed on first use, whichever file asks first.
DocumentationViewer& viewer() {
    static DocumentationViewer shown;
    return shown;
}

}  // namespace

std::vector<std::filesystem::path> documentationPaths() {
    std::vector<std::filesystem::path> found;
    std::error_code error;
    // The link names the running executable whatever the working directory. If it can't be read,
    // the installed README is skipped.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        // For /usr/bin/qorv this gives /usr/share/doc/qorv/README.md once normalised.
        const auto installed = program.parent_path() / ".." / "share" / "doc" / "qorv" / "README.md";
        if (std::filesystem::is_regular_file(installed, error)) found.push_back(installed.lexically_normal());
    }
#ifdef QORV_SOURCE_README
    if (std::filesystem::is_regular_file(QORV_SOURCE_README, error)) found.emplace_back(QORV_SOURCE_README);
#endif
    return found;
}

std::filesystem::path documentationPath() {
    const std::vector<std::filesystem::path> found = documentationPaths();
    return found.empty() ? std::filesystem::path() : found.front();
}

void setDocumentationViewer(DocumentationViewer shown) { viewer() = std::move(shown); }

void openDocumentationPage() {
    const std::vector<std::filesystem::path> readmes = documentationPaths();
    // A viewer is called even with an empty list, so it must cope with one.
    if (viewer()) {
        viewer()(readmes);
    } else if (readmes.empty()) {
        std::fputs("qorv: the documentation (README.md) is not installed beside the program\n", stderr);
    } else {
        std::fprintf(stderr, "qorv: the documentation is %s\n", readmes.front().c_str());
    }
}

void StandaloneHost::openDocumentation() const { openDocumentationPage(); }

}  // namespace qorv::host
