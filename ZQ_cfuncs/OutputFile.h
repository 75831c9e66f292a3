// One way for every writer of the project to put a file where the user asked for it. An existing
// regular file is replaced atomically, by a new file beside it that is renamed over it once complete,
// and keeps its permission bits (and its owner and group where this process may set them). A
// symbolic link is followed and its target replaced, so the link stays a link. Anything else that
// exists at the path (a pipe, a terminal, /dev/null, /dev/stdout) is written in place, never replaced.
// A new file gets the permissions the umask gives any new file. Until `commit` succeeds, an earlier
// regular file stays as it was and no half-written file is left.
//
// Plain POSIX with no use of the rest of the framework, so the build-time tools compile it in too.
// Failures are errno values (0 for success), for the caller to word.
#pragma once

#include <cstddef>
#include <string>

class ZQ_OutputFile {
public:
    enum Flags : unsigned {
        kDirect = 0,
        // The descriptor is always a regular file that can be sought in. For a target that is not a
        // regular file, the bytes go to an unnamed temporary file first and reach the target in `commit`.
        kSeekable = 1u << 0,
        // A pipe with no reader is refused (ENXIO) instead of waited for, so that an editor's thread
        // never hangs on it.
        kNoWaitForReader = 1u << 1,
    };

    ZQ_OutputFile() = default;
    // Discards whatever was not committed.
    ~ZQ_OutputFile();
    ZQ_OutputFile(const ZQ_OutputFile&) = delete;
    ZQ_OutputFile& operator=(const ZQ_OutputFile&) = delete;

    // Prepares writing to `path`; answers 0 or the errno of the failure (EISDIR for a folder).
    int open(const char* path, unsigned flags = kDirect);
    // Where the bytes go while the file is open; -1 when it is not.
    int descriptor() const { return descriptor_; }
    // The named file beside the target that `commit` renames over it, or empty; for callers that
    // remove it should the process be interrupted.
    const std::string& temporaryPath() const { return temporary_; }

    // Writes all `size` bytes, through interrupted calls; a closed pipe answers EPIPE rather than
    // ending the process with SIGPIPE.
    int write(const void* bytes, std::size_t size);
    // Puts the written file in its place; answers 0 or the errno. Discards on failure.
    int commit();
    // Forgets the file: a temporary one is removed; the target stays as it was.
    void discard();

    // Opens, writes all `size` bytes and commits in one call; answers 0 or the errno of the failure.
    static int writeWhole(const char* path, const void* bytes, std::size_t size, unsigned flags = kDirect);

private:
    int prepareReplacement(const std::string& target, bool exists, unsigned mode, unsigned owner,
                           unsigned group);
    int openInPlace(const char* path, unsigned flags);

    int descriptor_ = -1;
    int target_ = -1;        // the target itself, while the bytes are staged for it
    std::string temporary_;  // named, beside the target
    std::string final_;      // the regular file that the temporary one replaces
};
