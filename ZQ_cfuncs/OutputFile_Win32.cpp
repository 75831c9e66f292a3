// The output file on Windows: the bytes go to a new file beside the target, which replaces it in one
// move once complete, so a failed write leaves an earlier file as it was and no half-written one.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "ZQ_cfuncs/OutputFile.h"

namespace {

// Only the move in `commit` needs this translation, since `_open`, `_write` and `_close` set errno
// themselves. A code without a case of its own becomes EIO.
int errnoOf(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME: return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION: return EACCES;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return ENOSPC;
        case ERROR_NOT_SAME_DEVICE: return EXDEV;
        default: return EIO;
    }
}

// A name beside the target that no other writer of this process or another picks at the same time.
std::string temporaryBeside(const std::string& target) {
    // The process id separates processes and the counter separates writers within one: the first
    // file for "a.txt" in process 1234 is "a.txt.1234-0.tmp".
    static std::atomic<unsigned> counter{0};
    return target + "." + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter.fetch_add(1)) +
           ".tmp";
}

}  // namespace

ZQ_OutputFile::~ZQ_OutputFile() { discard(); }

// The flags go unread, because the descriptor belongs to a new regular file beside the target,
// which can be sought in anyway.
int ZQ_OutputFile::open(const char* path, unsigned) {
    discard();
    if (path == nullptr || path[0] == '\0') return ENOENT;
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return EISDIR;
    // A read-only target is refused here, as the move in `commit` would fail on it only after all
    // bytes were written.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) return EACCES;

    final_ = path;
    temporary_ = temporaryBeside(final_);
    // `_O_EXCL` fails on an existing file of that name instead of overwriting it, and `_O_BINARY`
    // keeps newline bytes from being expanded.
    descriptor_ = _open(temporary_.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                        _S_IREAD | _S_IWRITE);
    if (descriptor_ < 0) {
        const int failure = errno;
        // The name is forgotten so that a later `discard` cannot delete a file this object did not
        // create.
        temporary_.clear();
        final_.clear();
        return failure;
    }
    return 0;
}

int ZQ_OutputFile::write(const void* bytes, std::size_t size) {
    if (descriptor_ < 0) return EBADF;
    const auto* next = static_cast<const char*>(bytes);
    while (size > 0) {
        // `_write` returns its count as an int, so a piece is at most 1 GiB; 3 GiB go out in three
        // calls or more.
        const unsigned piece = size > (1u << 30) ? (1u << 30) : static_cast<unsigned>(size);
        const int written = _write(descriptor_, next, piece);
        // Zero bytes written counts as a full disk; going on would repeat the same call without
        // progress.
        if (written <= 0) return written < 0 ? errno : ENOSPC;
        next += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

int ZQ_OutputFile::commit() {
    if (descriptor_ < 0) return EBADF;
    // The file is closed before the move, which an open descriptor would block, and the member is
    // reset so that `discard` does not close it twice.
    const int closed = _close(descriptor_);
    descriptor_ = -1;
    if (closed != 0) {
        const int failure = errno;
        discard();
        return failure;
    }
    if (!MoveFileExA(temporary_.c_str(), final_.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const int failure = errnoOf(GetLastError());
        discard();
        return failure;
    }
    // The temporary name no longer exists after the move, so the destructor must find nothing to
    // delete.
    temporary_.clear();
    final_.clear();
    return 0;
}

int ZQ_OutputFile::writeWhole(const char* path, const void* bytes, std::size_t size, unsigned flags) {
    ZQ_OutputFile file;
    // On an early return the destructor of `file` removes the temporary file.
    if (const int failure = file.open(path, flags)) return failure;
    if (const int failure = file.write(bytes, size)) return failure;
    return file.commit();
}

void ZQ_OutputFile::discard() {
    // Closing comes first, since Windows does not delete a file that this descriptor still holds
    // open.
    if (descriptor_ >= 0) _close(descriptor_);
    descriptor_ = -1;
    if (!temporary_.empty()) DeleteFileA(temporary_.c_str());
    temporary_.clear();
    final_.clear();
}
