// spcpp: runs command-language scripts from files or standard input.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>

#include "ZQ/Core/LiveObjects.h"
#include "spcpp/Console.h"

int main(int argc, char** argv) {
    if (argc > 1 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
        std::printf(
            "usage: spcpp [FILE...]\n"
            "Runs one command per line from each FILE, or from standard input ('-' or none),\n"
            "and prints each command's answer. Exit status 0 when every command succeeded.\n");
        return 0;
    }
    int status = 0;
    if (argc < 2) status = ZQ_run_console(std::cin);
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-") == 0) {
            status |= ZQ_run_console(std::cin);
            continue;
        }
        std::ifstream file(argv[i], std::ios::binary);
        if (!file) {
            std::printf("spcpp: cannot open '%s'\n", argv[i]);
            status = 1;
            continue;
        }
        status |= ZQ_run_console(file);
    }
    // What the scripts left alive goes with the process; deleting it shows that nothing else leaks.
    ZQ_live_delete_all();
    return status;
}
