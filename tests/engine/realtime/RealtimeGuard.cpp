// Interposes the malloc family and the pthread locks for the whole test process. A call
// made while the calling thread is inside a RealtimeScope is recorded; every call then
// goes on to the C library. Nothing here allocates or locks while recording.
#include "RealtimeGuard.h"
#include <dlfcn.h>
#include <malloc.h>
#include <pthread.h>
#include <cstdlib>

// Glibc's own allocator entries: the wrappers below call these directly, so forwarding never
// reenters the interposed functions.
extern "C"
{
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void __libc_free (void*);
void* __libc_memalign (size_t, size_t);
void* __libc_valloc (size_t);
void* __libc_pvalloc (size_t);
}

namespace tamsel::realtime
{
namespace
{
// How many RealtimeScopes are alive on this thread; nested scopes keep watching until the
// outermost one ends.
thread_local int watchDepth = 0;
// Kept per thread, so calls on other threads never show up in this thread's record.
thread_local Violations violations;

[[gnu::noinline]] void record (const char* function, void* caller) noexcept
{
    if (watchDepth <= 0)
        return;

    // Every watched call adds to the count, which keeps growing until a reset; only the first
    // call's function and caller are kept.
    if (violations.count++ == 0)
    {
        violations.firstFunction = function;
        violations.firstCaller = caller;
    }
}

// The C library's own entry for a lock function, found once; dlsym does not use the
// interposed locks, and the first lookups happen long before anything is watched.
template <typename Function>
Function next (const char* name, Function& cached) noexcept
{
    // Looked up on the first call through each wrapper; RTLD_NEXT finds the next definition after
    // this object's, the C library's.
    if (cached == nullptr)
        cached = reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));

    return cached;
}
} // namespace

RealtimeScope::RealtimeScope() noexcept { ++watchDepth; }
RealtimeScope::~RealtimeScope() noexcept { --watchDepth; }

// Returns a copy, so later calls on this thread do not change what the caller holds.
Violations violationsOnThisThread() noexcept { return violations; }
void resetViolationsOnThisThread() noexcept { violations = {}; }
} // namespace tamsel::realtime

using tamsel::realtime::next;
using tamsel::realtime::record;

// Taken inside the wrapper, the return address is the code that called malloc or the lock, not
// record's.
#define TAMSEL_RECORD(name) record (name, __builtin_return_address (0))

extern "C"
{
void* malloc (size_t size) noexcept
{
    TAMSEL_RECORD ("malloc");
    return __libc_malloc (size);
}

void* calloc (size_t count, size_t size) noexcept
{
    TAMSEL_RECORD ("calloc");
    return __libc_calloc (count, size);
}

void* realloc (void* pointer, size_t size) noexcept
{
    TAMSEL_RECORD ("realloc");
    return __libc_realloc (pointer, size);
}

void free (void* pointer) noexcept
{
    TAMSEL_RECORD ("free");
    __libc_free (pointer);
}

// posix_memalign's rule is checked here: the alignment must be a power of two and a multiple of
// sizeof (void*). With 8-byte pointers, 24 passes the first test, but 24 & 23 is 16, so it gets
// EINVAL; 16 passes both.
int posix_memalign (void** result, size_t alignment, size_t size) noexcept
{
    TAMSEL_RECORD ("posix_memalign");

    if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
        return 22; // EINVAL

    *result = __libc_memalign (alignment, size);
    // A null result counts as ENOMEM only for a nonzero size; a zero size reports success whatever
    // pointer came back.
    return *result == nullptr && size != 0 ? 12 /* ENOMEM */ : 0;
}

void* aligned_alloc (size_t alignment, size_t size) noexcept
{
    TAMSEL_RECORD ("aligned_alloc");
    return __libc_memalign (alignment, size);
}

void* memalign (size_t alignment, size_t size) noexcept
{
    TAMSEL_RECORD ("memalign");
    return __libc_memalign (alignment, size);
}

void* valloc (size_t size) noexcept
{
    TAMSEL_RECORD ("valloc");
    return __libc_valloc (size);
}

void* pvalloc (size_t size) noexcept
{
    TAMSEL_RECORD ("pvalloc");
    return __libc_pvalloc (size);
}

// Defines a wrapper under the lock's own name. It records, looks the C library's function up once
// into its own static, and forwards the arguments; params and args are pasted as written,
// parentheses included.
#define TAMSEL_INTERPOSE_LOCK(name, Signature, params, args) \
    int name params noexcept                                 \
    {                                                        \
        TAMSEL_RECORD (#name);                               \
        static Signature original = nullptr;                 \
        return next (#name, original) args;                  \
    }

using MutexFunction = int (*) (pthread_mutex_t*);
using MutexTimedFunction = int (*) (pthread_mutex_t*, const struct timespec*);
using RwlockFunction = int (*) (pthread_rwlock_t*);
using SpinFunction = int (*) (pthread_spinlock_t*);

// Unlocking calls are not wrapped, so only taking a lock is recorded.
TAMSEL_INTERPOSE_LOCK (pthread_mutex_lock, MutexFunction, (pthread_mutex_t * m), (m))
TAMSEL_INTERPOSE_LOCK (pthread_mutex_trylock, MutexFunction, (pthread_mutex_t * m), (m))
TAMSEL_INTERPOSE_LOCK (pthread_mutex_timedlock, MutexTimedFunction, (pthread_mutex_t * m, const struct timespec* t), (m, t))
TAMSEL_INTERPOSE_LOCK (pthread_rwlock_rdlock, RwlockFunction, (pthread_rwlock_t * l), (l))
TAMSEL_INTERPOSE_LOCK (pthread_rwlock_wrlock, RwlockFunction, (pthread_rwlock_t * l), (l))
TAMSEL_INTERPOSE_LOCK (pthread_rwlock_tryrdlock, RwlockFunction, (pthread_rwlock_t * l), (l))
TAMSEL_INTERPOSE_LOCK (pthread_rwlock_trywrlock, RwlockFunction, (pthread_rwlock_t * l), (l))
TAMSEL_INTERPOSE_LOCK (pthread_spin_lock, SpinFunction, (pthread_spinlock_t * l), (l))
}
