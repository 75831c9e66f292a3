#include "host/standalone/Documentation.h"

#include <cstdio>
#include <system_error>

#include "ZQ_cfuncs/ChildProcess.h"
#include "host/standalone/StandaloneHost.h"

namespace qorv::host {

std::filesystem::path documentationPath() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const auto installed = program.parent_path() / ".." / "share" / "doc" / "qorv" / "README.md";
        if (std::filesystem::is_regular_file(installed, error)) return installed.lexically_normal();
    }
#ifdef QORV_SOURCE_README
    if (std::filesystem::is_regular_file(QORV_SOURCE_README, error)) return QORV_SOURCE_README;
#endif
    return {};
}

void openDocumentationPage() {
    const std::filesystem::path readme = documentationPath();
    if (readme.empty()) {
        std::fputs("qorv: the documentation (README.md) is not installed beside the program\n", stderr);
        return;
    }
    const zq::ChildRun run = zq::runChild({"xdg-open", readme.string()}, false);
    if (!run.started)
        std::fprintf(stderr, "qorv: cannot open the documentation without xdg-open; it is %s\n",
                     readme.c_str());
}

void StandaloneHost::openDocumentation() const { openDocumentationPage(); }

}  // namespace qorv::host
