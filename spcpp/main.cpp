// spcpp: runs command-language scripts from files or standard input; with the stream options it runs a
// sound stream through the pipe they build, with the picture mode's it paints their widgets into a PNG.
#include <cstdio>

#include "ZQ/Core/LiveObjects.h"
#include "qorv/Version.h"
#include "spcpp/Console.h"
#include "spcpp/PictureMode.h"
#include "spcpp/StreamMode.h"
#include "spcpp/StreamOptions.h"

int main(int argc, char** argv) {
    if (argc > 1 && ZQ_wants_picture_mode(argv[1])) return ZQ_run_picture_mode(argc - 1, argv + 1);
    StreamOptions options;
    std::string error;
    if (!parseStreamOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "spcpp: %s\n", error.c_str());
        return 1;
    }
    if (options.help) {
        std::printf("%s", kSpcppUsage);
        return 0;
    }
    if (options.version) {
        std::printf("spcpp %s\n", qorv::kVersion);
        return 0;
    }
    const int status = options.streaming() ? runStreamMode(options) : ZQ_run_scripts(options.scripts);
    // What the scripts left alive goes with the process; deleting it shows that nothing else leaks.
    ZQ_live_delete_all();
    return status;
}
