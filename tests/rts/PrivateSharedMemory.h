// A /dev/shm of the test program's own, where JACK servers keep their sockets: servers that other test
// programs start at the same time stay out of its sight, and its own out of theirs.
#pragma once

#include <sched.h>
#include <sys/mount.h>

#include <cerrno>

namespace zq_test {

// jackd keeps its sockets, semaphores and shared memory in /dev/shm, where servers that test programs
// start side by side trip over each other's registry. Each test program gets a /dev/shm of its own: a
// private mount namespace (the tests run as root), entered before main while the process has one
// thread, so that every thread and child shares it. Zero, or the errno of the step that failed.
inline int isolateSharedMemory() {
    if (unshare(CLONE_NEWNS) != 0) return errno;
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return errno;
    if (mount("tmpfs", "/dev/shm", "tmpfs", MS_NOSUID | MS_NODEV, "mode=1777") != 0) return errno;
    return 0;
}
inline const int sharedMemoryIsolation = isolateSharedMemory();

}  // namespace zq_test
