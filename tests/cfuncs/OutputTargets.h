// For tests of writers: the places a user may point an output at (a pipe with a reader, a link, a
// private file) and what a path is before and after a write.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>

namespace zq_test {

// What a path is: its kind, permission bits and identity. lstat, so a link shows as a link.
struct PathKind {
    bool exists = false;
    mode_t type = 0;  // S_IFREG, S_IFLNK, S_IFIFO, S_IFCHR ...
    mode_t permissions = 0;
    dev_t device = 0;
    ino_t inode = 0;
    dev_t special = 0;  // the device number of a device node
};

inline PathKind kindOf(const std::filesystem::path& path) {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0) return {};
    return {true,
            static_cast<mode_t>(status.st_mode & S_IFMT),
            static_cast<mode_t>(status.st_mode & 07777),
            status.st_dev,
            status.st_ino,
            status.st_rdev};
}

// A character device to write to. Root may replace /dev/null itself, which would break the whole
// machine should a writer regress, so root gets a null device of its own in `folder`; anyone else
// writes to /dev/null, which they cannot replace.
inline std::filesystem::path nullDevice(const std::filesystem::path& folder) {
    if (geteuid() != 0) return "/dev/null";
    const std::filesystem::path own = folder / "null";
    struct stat real {};
    if (stat("/dev/null", &real) != 0 || mknod(own.c_str(), S_IFCHR | 0666, real.st_rdev) != 0) return {};
    return own;
}

// A pipe at `path` with a reader on a thread of its own, which keeps every byte until the last writer
// closes it. The reader opens without waiting and gives up after 20 s, so a writer that never comes
// cannot hang the test.
class PipeReader {
public:
    explicit PipeReader(const std::filesystem::path& path) {
        if (mkfifo(path.c_str(), 0600) != 0) return;
        descriptor_ = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (descriptor_ < 0) return;
        bytes_ = std::async(std::launch::async, [fd = descriptor_] {
            std::string got;
            char chunk[4096];
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (std::chrono::steady_clock::now() < deadline) {
                // Linux reports a hang-up only once a writer has come and gone, so waiting here
                // before any writer opens the pipe is no end of it.
                pollfd ready{fd, POLLIN, 0};
                if (poll(&ready, 1, 100) <= 0) continue;
                const ssize_t n = read(fd, chunk, sizeof chunk);
                if (n > 0)
                    got.append(chunk, static_cast<size_t>(n));
                else if (n == 0 || errno != EAGAIN)
                    break;
            }
            return got;
        });
    }
    ~PipeReader() {
        if (bytes_.valid()) bytes_.wait();
        if (descriptor_ >= 0) close(descriptor_);
    }
    PipeReader(const PipeReader&) = delete;
    PipeReader& operator=(const PipeReader&) = delete;

    bool ready() const { return descriptor_ >= 0; }
    // Everything written once the writer has closed, or what came within 20 s.
    std::string bytes() { return bytes_.valid() ? bytes_.get() : "(no pipe)"; }

private:
    int descriptor_ = -1;
    std::future<std::string> bytes_;
};

}  // namespace zq_test
