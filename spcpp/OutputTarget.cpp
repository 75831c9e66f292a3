/*
 * Identifies a file by device and inode, not by name, and words errno values for messages.
 */
#include "spcpp/OutputTarget.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

bool isStandardOutput(const char* path) {
    struct stat out {
    }, target{};
    // A path that does not exist yet fails stat and answers false.
    return fstat(STDOUT_FILENO, &out) == 0 && stat(path, &target) == 0 && out.st_dev == target.st_dev &&
           out.st_ino == target.st_ino;
}

std::string describeWriteError(int error) {
    return error == EISDIR ? "it is a folder" : std::strerror(error);
}
