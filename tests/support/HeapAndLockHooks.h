// Counts the allocations and lock calls of one thread, for the tests that prove a plug-in's audio
// thread makes none: the C library's allocator and the pthread lock functions are replaced by hooks
// that count and pass on. A plug-in loaded with dlopen binds to them only when the test program exports
// them (ENABLE_EXPORTS), and exactly one file of a test program includes this.
#pragma once

#include <dlfcn.h>
#include <pthread.h>
#include <semaphore.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>

namespace zq_test::hooks {

// Counted only on the thread that plays the host's audio thread, while it sets `counting`.
inline thread_local bool counting = false;
inline std::atomic<long> allocations{0}, locks{0};

inline void countAllocation() {
    if (counting) allocations.fetch_add(1, std::memory_order_relaxed);
}
inline void countLock() {
    if (counting) locks.fetch_add(1, std::memory_order_relaxed);
}

template <class Function>
Function next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace zq_test::hooks

// The C library's allocator under its own names, so that these wrappers need no lookup. Under
// AddressSanitizer its own allocator owns the heap (what it hands out cannot go to the C library's free),
// so the wrappers count and pass on to that one.
#if defined(__SANITIZE_ADDRESS__)
#define ZQ_HEAP(name) __interceptor_##name
#else
#define ZQ_HEAP(name) __libc_##name
#endif
extern "C" {
void* ZQ_HEAP(malloc)(std::size_t);
void* ZQ_HEAP(calloc)(std::size_t, std::size_t);
void* ZQ_HEAP(realloc)(void*, std::size_t);
void* ZQ_HEAP(memalign)(std::size_t, std::size_t);
void ZQ_HEAP(free)(void*);

__attribute__((visibility("default"))) void* malloc(std::size_t size) {
    zq_test::hooks::countAllocation();
    return ZQ_HEAP(malloc)(size);
}
__attribute__((visibility("default"))) void* calloc(std::size_t n, std::size_t size) {
    zq_test::hooks::countAllocation();
    return ZQ_HEAP(calloc)(n, size);
}
__attribute__((visibility("default"))) void* realloc(void* p, std::size_t size) {
    zq_test::hooks::countAllocation();
    return ZQ_HEAP(realloc)(p, size);
}
__attribute__((visibility("default"))) void* aligned_alloc(std::size_t alignment, std::size_t size) {
    zq_test::hooks::countAllocation();
    return ZQ_HEAP(memalign)(alignment, size);
}
__attribute__((visibility("default"))) int posix_memalign(void** p, std::size_t alignment, std::size_t size) {
    zq_test::hooks::countAllocation();
    *p = ZQ_HEAP(memalign)(alignment, size);
    return *p ? 0 : ENOMEM;
}
__attribute__((visibility("default"))) void free(void* p) { ZQ_HEAP(free)(p); }

__attribute__((visibility("default"))) int pthread_mutex_lock(pthread_mutex_t* m) {
    static auto real = zq_test::hooks::next<int (*)(pthread_mutex_t*)>("pthread_mutex_lock");
    zq_test::hooks::countLock();
    return real(m);
}
__attribute__((visibility("default"))) int pthread_mutex_trylock(pthread_mutex_t* m) {
    static auto real = zq_test::hooks::next<int (*)(pthread_mutex_t*)>("pthread_mutex_trylock");
    zq_test::hooks::countLock();
    return real(m);
}
__attribute__((visibility("default"))) int pthread_mutex_timedlock(pthread_mutex_t* m, const timespec* t) {
    static auto real =
        zq_test::hooks::next<int (*)(pthread_mutex_t*, const timespec*)>("pthread_mutex_timedlock");
    zq_test::hooks::countLock();
    return real(m, t);
}
__attribute__((visibility("default"))) int pthread_mutex_clocklock(pthread_mutex_t* m, clockid_t c,
                                                                   const timespec* t) {
    static auto real = zq_test::hooks::next<int (*)(pthread_mutex_t*, clockid_t, const timespec*)>(
        "pthread_mutex_clocklock");
    zq_test::hooks::countLock();
    return real(m, c, t);
}
__attribute__((visibility("default"))) int pthread_rwlock_rdlock(pthread_rwlock_t* l) {
    static auto real = zq_test::hooks::next<int (*)(pthread_rwlock_t*)>("pthread_rwlock_rdlock");
    zq_test::hooks::countLock();
    return real(l);
}
__attribute__((visibility("default"))) int pthread_rwlock_wrlock(pthread_rwlock_t* l) {
    static auto real = zq_test::hooks::next<int (*)(pthread_rwlock_t*)>("pthread_rwlock_wrlock");
    zq_test::hooks::countLock();
    return real(l);
}
__attribute__((visibility("default"))) int pthread_spin_lock(pthread_spinlock_t* l) {
    static auto real = zq_test::hooks::next<int (*)(pthread_spinlock_t*)>("pthread_spin_lock");
    zq_test::hooks::countLock();
    return real(l);
}
__attribute__((visibility("default"))) int sem_wait(sem_t* s) {
    static auto real = zq_test::hooks::next<int (*)(sem_t*)>("sem_wait");
    zq_test::hooks::countLock();
    return real(s);
}
}  // extern "C"

void* operator new(std::size_t size) {
    if (void* p = malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return malloc(size ? size : 1); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return malloc(size ? size : 1); }
void operator delete(void* p) noexcept { free(p); }
void operator delete[](void* p) noexcept { free(p); }
void operator delete(void* p, std::size_t) noexcept { free(p); }
void operator delete[](void* p, std::size_t) noexcept { free(p); }
