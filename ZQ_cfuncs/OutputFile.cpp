#include "ZQ_cfuncs/OutputFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// What openInPlace answers when the path turned into a regular file between the look and the open.
constexpr int kDecideAgain = -1;
// As many links as the kernel itself follows before it gives up with ELOOP.
constexpr int kMostLinks = 40;
// The temporary name keeps at most this much of the target's name, so that it stays within NAME_MAX.
constexpr std::size_t kNameKept = 200;

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Six characters that another writer in the same folder is unlikely to pick at the same moment.
std::string randomSuffix() {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::atomic<unsigned> counter{0};
    unsigned char bytes[6];
    if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        unsigned long mix = static_cast<unsigned long>(now.tv_nsec) ^
                            (static_cast<unsigned long>(getpid()) << 20) ^
                            (counter.fetch_add(1) * 2654435761u);
        for (unsigned char& b : bytes) {
            b = static_cast<unsigned char>(mix);
            mix = mix * 6364136223846793005ul + 1442695040888963407ul;
        }
    }
    std::string suffix;
    for (unsigned char b : bytes) suffix += kAlphabet[b % (sizeof kAlphabet - 1)];
    return suffix;
}

// Where a link chain at `path` ends, when the end does not exist yet (a dangling link, or no file).
int missingTarget(const char* path, std::string& target) {
    target = path;
    for (int hops = 0; hops <= kMostLinks; ++hops) {
        struct stat status {};
        if (lstat(target.c_str(), &status) != 0) return errno == ENOENT ? 0 : errno;
        if (!S_ISLNK(status.st_mode)) return 0;
        char link[PATH_MAX];
        const ssize_t length = readlink(target.c_str(), link, sizeof link - 1);
        if (length < 0) return errno;
        link[length] = 0;
        target = link[0] == '/' ? std::string(link) : folderOf(target) + "/" + link;
    }
    return ELOOP;
}

// The unnamed scratch file that stages bytes for a target that cannot be sought in.
int openScratch() {
    const char* folder = std::getenv("TMPDIR");
    if (!folder || !*folder) folder = "/tmp";
    const int descriptor = ::open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (descriptor >= 0 || (errno != EOPNOTSUPP && errno != EISDIR)) return descriptor;
    // File systems without unnamed files: a named one, removed at once.
    std::string pattern = std::string(folder) + "/.zq-output-XXXXXX";
    const int named = mkostemp(pattern.data(), O_CLOEXEC);
    if (named >= 0) unlink(pattern.c_str());
    return named;
}

// Writes everything, with SIGPIPE held back on this thread: a reader that went away must not end a
// host process that has a plug-in saving into a pipe.
int writeAll(int descriptor, const unsigned char* bytes, std::size_t size) {
    sigset_t pipeSignal, previous, pending;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    sigpending(&pending);
    const bool alreadyPending = sigismember(&pending, SIGPIPE) == 1;

    int result = 0;
    while (size > 0) {
        const ssize_t written = ::write(descriptor, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            result = written < 0 ? errno : EIO;
            break;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    if (result == EPIPE && !alreadyPending) {
        const timespec noWait{};
        sigtimedwait(&pipeSignal, nullptr, &noWait);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return result;
}

int copyAll(int from, int to) {
    if (lseek(from, 0, SEEK_SET) != 0) return errno;
    unsigned char chunk[1 << 14];
    for (;;) {
        const ssize_t got = ::read(from, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return errno;
        if (got == 0) return 0;
        if (const int failure = writeAll(to, chunk, static_cast<std::size_t>(got))) return failure;
    }
}

}  // namespace

ZQ_OutputFile::~ZQ_OutputFile() { discard(); }

int ZQ_OutputFile::open(const char* path, unsigned flags) {
    discard();
    if (!path || !*path) return ENOENT;
    for (int attempt = 0; attempt < 3; ++attempt) {
        struct stat status {};
        if (stat(path, &status) == 0) {
            if (S_ISDIR(status.st_mode)) return EISDIR;
            if (S_ISREG(status.st_mode)) {
                char* real = realpath(path, nullptr);
                if (!real) return errno;
                const std::string target = real;
                std::free(real);
                return prepareReplacement(target, true, status.st_mode & 07777, status.st_uid, status.st_gid);
            }
            const int result = openInPlace(path, flags);
            if (result != kDecideAgain) return result;
            continue;
        }
        if (errno != ENOENT) return errno;
        std::string target;
        if (const int failure = missingTarget(path, target)) return failure;
        return prepareReplacement(target, false, 0666, 0, 0);
    }
    return EAGAIN;
}

int ZQ_OutputFile::prepareReplacement(const std::string& target, bool exists, unsigned mode, unsigned owner,
                                      unsigned group) {
    // Hidden, and in the target's own folder so that the rename stays on one file system.
    const std::string stem = folderOf(target) + "/." + nameOf(target).substr(0, kNameKept) + ".";
    std::string temporary;
    int descriptor = -1;
    for (int attempt = 0; attempt < 100 && descriptor < 0; ++attempt) {
        temporary = stem + randomSuffix();
        // A new file is created with 0666 so that the umask (and a default ACL) apply as to any new file.
        descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : 0666);
        if (descriptor < 0 && errno != EEXIST) return errno;
    }
    if (descriptor < 0) return EEXIST;
    if (exists) {
        // Owner first: changing it clears the set-user-ID and set-group-ID bits that the mode restores.
        if (fchown(descriptor, owner, group) != 0) (void)!fchown(descriptor, static_cast<uid_t>(-1), group);
        if (fchmod(descriptor, mode) != 0) {
            const int failure = errno;
            close(descriptor);
            unlink(temporary.c_str());
            return failure;
        }
    }
    descriptor_ = descriptor;
    temporary_ = temporary;
    final_ = target;
    return 0;
}

int ZQ_OutputFile::openInPlace(const char* path, unsigned flags) {
    const int wait = (flags & kNoWaitForReader) ? O_NONBLOCK : 0;
    const int target = ::open(path, O_WRONLY | O_CLOEXEC | O_NOCTTY | wait);
    if (target < 0) return errno;
    struct stat status {};
    if (fstat(target, &status) != 0 || S_ISREG(status.st_mode)) {
        close(target);
        return kDecideAgain;
    }
    // Once open, writes wait for the reader like any others.
    if (wait) fcntl(target, F_SETFL, fcntl(target, F_GETFL) & ~O_NONBLOCK);
    if (!(flags & kSeekable)) {
        descriptor_ = target;
        return 0;
    }
    const int scratch = openScratch();
    if (scratch < 0) {
        const int failure = errno;
        close(target);
        return failure;
    }
    descriptor_ = scratch;
    target_ = target;
    return 0;
}

int ZQ_OutputFile::write(const void* bytes, std::size_t size) {
    if (descriptor_ < 0) return EBADF;
    return writeAll(descriptor_, static_cast<const unsigned char*>(bytes), size);
}

int ZQ_OutputFile::commit() {
    if (descriptor_ < 0) return EBADF;
    int failure = 0;
    if (!temporary_.empty()) {
        // On disk before the rename, so that a crash leaves the old file or the new one, never an empty one.
        if (fsync(descriptor_) != 0) failure = errno;
        if (close(descriptor_) != 0 && !failure) failure = errno;
        descriptor_ = -1;
        if (!failure && std::rename(temporary_.c_str(), final_.c_str()) != 0) failure = errno;
        if (!failure) temporary_.clear();
    } else if (target_ >= 0) {
        failure = copyAll(descriptor_, target_);
        if (close(target_) != 0 && !failure) failure = errno;
        target_ = -1;
    } else {
        if (close(descriptor_) != 0) failure = errno;
        descriptor_ = -1;
    }
    discard();
    return failure;
}

int ZQ_OutputFile::writeWhole(const char* path, const void* bytes, std::size_t size, unsigned flags) {
    ZQ_OutputFile file;
    int failure = file.open(path, flags);
    if (failure == 0) failure = file.write(bytes, size);
    if (failure == 0) failure = file.commit();
    return failure;
}

void ZQ_OutputFile::discard() {
    if (descriptor_ >= 0) close(descriptor_);
    if (target_ >= 0) close(target_);
    if (!temporary_.empty()) unlink(temporary_.c_str());
    descriptor_ = target_ = -1;
    temporary_.clear();
    final_.clear();
}
