/*
 * Replaces the global malloc family and operator new/delete, forwarding each to the C library's
 * __libc_ entry points so the replacements never call back into themselves. A thread-local flag
 * set by CountingScope makes that thread's allocation calls bump one shared counter. operator new
 * also does three more things: it tracks live objects across all threads, it can be armed per
 * thread to throw after n successful calls, and while recording it logs the allocating thread's id
 * into a fixed array. Tests read and reset all of this through the accessor functions.
 */
#include "AllocationHooks.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <new>

extern "C"
{
  void* __libc_malloc(size_t size);
  void* __libc_calloc(size_t n, size_t size);
  void* __libc_realloc(void* p, size_t size);
  void __libc_free(void* p);
}

namespace
{
// These are per thread, so a scope on one thread never counts another thread's allocations; -1
// means no failure is armed.
thread_local bool tCounting = false;
thread_local long tAllocationsBeforeFailure = -1;
std::atomic<long> gCounted{0};
std::atomic<long> gLiveObjects{0};

// The log has 65536 slots. Allocations beyond that still advance gLogLength but are not stored,
// and RecordedThreads clamps the length to the array size.
constexpr int kLogSize = 1 << 16;
std::atomic<bool> gRecording{false};
std::atomic<int> gLogLength{0};
std::thread::id gLog[kLogSize];

void Count()
{
  if (tCounting) gCounted.fetch_add(1, std::memory_order_relaxed);
}

void* NewObject(std::size_t size)
{
  Count();
  // With FailAfter(2), the first two calls step the count down 2→1→0 and succeed. The third call
  // resets it to -1 and throws, so each arming injects exactly one failure.
  if (tAllocationsBeforeFailure == 0)
  {
    tAllocationsBeforeFailure = -1;
    throw std::bad_alloc();
  }
  if (tAllocationsBeforeFailure > 0) --tAllocationsBeforeFailure;
  // A zero-byte request gets one byte, so each new returns a distinct non-null pointer.
  void* p = __libc_malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  gLiveObjects.fetch_add(1, std::memory_order_relaxed);
  if (gRecording.load(std::memory_order_relaxed))
  {
    const int slot = gLogLength.fetch_add(1, std::memory_order_relaxed);
    if (slot < kLogSize) gLog[slot] = std::this_thread::get_id();
  }
  return p;
}

void DeleteObject(void* p) noexcept
{
  if (!p) return;
  // Null is skipped so deleting nullptr does not lower the live count.
  gLiveObjects.fetch_sub(1, std::memory_order_relaxed);
  __libc_free(p);
}
} // namespace

namespace allocation_hooks
{
CountingScope::CountingScope()
{
  tCounting = true;
}
CountingScope::~CountingScope()
{
  tCounting = false;
}
long Counted()
{
  return gCounted.load();
}
void ResetCounted()
{
  gCounted = 0;
}
long LiveObjects()
{
  return gLiveObjects.load();
}
void FailAfter(long n)
{
  tAllocationsBeforeFailure = n;
}

void StartRecording()
{
  // The length is reset before recording is enabled, so a new recording writes from slot 0 again.
  gLogLength = 0;
  gRecording = true;
}

void StopRecording()
{
  gRecording = false;
}

std::vector<std::thread::id> RecordedThreads()
{
  const int length = std::min(gLogLength.load(), kLogSize);
  return std::vector<std::thread::id>(gLog, gLog + length);
}
} // namespace allocation_hooks

extern "C"
{
  // The C functions feed only the counter; live objects, injected failures and the recording come
  // from operator new alone.
  void* malloc(size_t size)
  {
    Count();
    return __libc_malloc(size);
  }
  void* calloc(size_t n, size_t size)
  {
    Count();
    return __libc_calloc(n, size);
  }
  void* realloc(void* p, size_t size)
  {
    Count();
    return __libc_realloc(p, size);
  }
  void free(void* p)
  {
    __libc_free(p);
  }
}

void* operator new(std::size_t size)
{
  return NewObject(size);
}
void* operator new[](std::size_t size)
{
  return NewObject(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
  // Turns an injected or real bad_alloc into the null result the nothrow form must give; the array
  // form delegates here.
  try
  {
    return NewObject(size);
  }
  catch (const std::bad_alloc&)
  {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
  return operator new(size, tag);
}
void operator delete(void* p) noexcept
{
  DeleteObject(p);
}
void operator delete[](void* p) noexcept
{
  DeleteObject(p);
}
void operator delete(void* p, std::size_t) noexcept
{
  DeleteObject(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
  DeleteObject(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
  DeleteObject(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
  DeleteObject(p);
}
