// spcpp without its sound-file and picture modes: runs command-language scripts from files or standard
// input, for the builds that have no sound-file or PNG library.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ZQ/Core/LiveObjects.h"
#include "spcpp/Console.h"

int main(int argc, char** argv) {
    std::vector<std::string> scripts;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::printf(
                "usage: spcpp [FILE...]\n"
                "Runs one command per line from each FILE in turn, or from standard input\n"
                "(\"-\" or no FILE). This build has no stream or picture mode.\n");
            return 0;
        }
        if (argv[i][0] == '-' && argv[i][1] == '-') {
            std::fprintf(stderr, "spcpp: %s: this build runs scripts only\n", argv[i]);
            return 1;
        }
        scripts.emplace_back(argv[i]);
    }
    const int status = ZQ_run_scripts(scripts);
    // What the scripts left alive goes with the process; deleting it shows that nothing else leaks.
    ZQ_live_delete_all();
    return status;
}
