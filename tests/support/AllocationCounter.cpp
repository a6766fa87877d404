/*
 * Counts, per thread, the heap allocations and mutex locks made while a Scope is armed. Under
 * AddressSanitizer or ThreadSanitizer, a static object installs a malloc hook at start-up and each
 * allocation it reports is counted. In other builds the C allocation functions are replaced here;
 * each counts, then forwards to glibc's __libc_ entry point. Scope snapshots the totals and arms
 * counting, counts() returns the growth since the snapshot, and the destructor disarms.
 */
#include "AllocationCounter.h"

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ALLOCCOUNT_SANITIZER 1
// Declared here: GCC ships the sanitizer runtimes without this header.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, size_t),
                                                         void (*onFree)(const volatile void*));
#endif

namespace alloccount {
namespace {
// Thread-local, so allocations and locks on other threads are never counted. A single flag means
// scopes do not nest: destroying an inner one disarms the outer.
thread_local bool armed = false;
thread_local int64_t allocations = 0;
thread_local int64_t locks = 0;

inline void noteAllocation()
{
    if (armed)
        ++allocations;
}
} // namespace

Scope::Scope()
{
    // Totals are never reset. If allocations is 7 here and 10 later, counts().allocations is 3.
    start = Counts{allocations, locks};
    armed = true;
}

Scope::~Scope()
{
    armed = false;
}

Counts Scope::counts() const
{
    return Counts{allocations - start.allocations, locks - start.locks};
}

} // namespace alloccount

#ifdef ALLOCCOUNT_SANITIZER
// The sanitizer owns malloc; it offers a hook that sees every allocation.
namespace {
void onMalloc(const volatile void*, size_t)
{
    alloccount::noteAllocation();
}
// Frees are ignored; only allocations are counted.
void onFree(const volatile void*) {}
struct InstallHooks
{
    InstallHooks() { __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree); }
} installHooks;
} // namespace
#else
// Interpose the C allocator: the plug-in's operator new ends up here too.
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);

__attribute__((visibility("default"))) void* malloc(size_t size)
{
    alloccount::noteAllocation();
    return __libc_malloc(size);
}
__attribute__((visibility("default"))) void* calloc(size_t n, size_t size)
{
    alloccount::noteAllocation();
    return __libc_calloc(n, size);
}
__attribute__((visibility("default"))) void* realloc(void* p, size_t size)
{
    alloccount::noteAllocation();
    return __libc_realloc(p, size);
}
// Both aligned entry points are served by __libc_memalign.
__attribute__((visibility("default"))) void* aligned_alloc(size_t alignment, size_t size)
{
    alloccount::noteAllocation();
    return __libc_memalign(alignment, size);
}
__attribute__((visibility("default"))) void* memalign(size_t alignment, size_t size)
{
    alloccount::noteAllocation();
    return __libc_memalign(alignment, size);
}
__attribute__((visibility("default"))) int posix_memalign(void** out, size_t alignment, size_t size)
{
    alloccount::noteAllocation();
    void* p = __libc_memalign(alignment, size);
    // Errors come back as the return value, and *out is left untouched.
    if (!p)
        return 12; // ENOMEM
    *out = p;
    return 0;
}
}
#endif

#ifndef __SANITIZE_THREAD__
extern "C" __attribute__((visibility("default"))) int pthread_mutex_lock(pthread_mutex_t* mutex)
{
    using LockFunction = int (*)(pthread_mutex_t*);
    // Looked up once, on the first call. RTLD_NEXT finds the next definition, so the real lock is
    // still taken after counting.
    static LockFunction real = reinterpret_cast<LockFunction>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
    if (alloccount::armed)
        ++alloccount::locks;
    return real(mutex);
}
#endif

namespace alloccount {
bool countsAllocations()
{
    return true;
}

bool countsLocks()
{
#ifdef __SANITIZE_THREAD__
    return false;
#else
    return true;
#endif
}
} // namespace alloccount
