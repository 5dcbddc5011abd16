/*
 * Interposes the pthread mutex and read-write lock entry points in the executable. Each call made
 * by a thread inside a WatchedScope is counted before being forwarded to the next definition found
 * with dlsym(RTLD_NEXT). ForbidSystemCallsOnThisThread installs a SIGSYS handler and a seccomp
 * filter that turns the calling thread's system calls into traps. The handler makes each trapped
 * call fail with ENOSYS and, for a watched thread, counts it and keeps its number. The counters
 * are process-wide atomics read and cleared through the accessors, while the watched flag is per
 * thread.
 */
#include "RealtimeProbe.h"

#include <dlfcn.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <iterator>

namespace
{
thread_local bool tWatched = false;
std::atomic<long> gLocks{0};
std::atomic<long> gSystemCalls{0};
std::atomic<long> gLastSystemCall{-1};

// The C library's own functions, looked up on first use.
template <typename Function> Function Next(Function& cached, const char* name)
{
  // The lookup runs once per cached pointer. RTLD_NEXT skips this executable's own definition, so
  // the forwarders reach the library's functions instead of themselves.
  if (!cached) cached = reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
  return cached;
}
int (*gMutexLock)(pthread_mutex_t*) = nullptr;
int (*gMutexTryLock)(pthread_mutex_t*) = nullptr;
int (*gReadLock)(pthread_rwlock_t*) = nullptr;
int (*gWriteLock)(pthread_rwlock_t*) = nullptr;

void CountLock()
{
  if (tWatched) gLocks.fetch_add(1, std::memory_order_relaxed);
}

// The trapped call is not made: it fails with ENOSYS, as an unknown call would.
void OnTrappedSystemCall(int, siginfo_t* info, void* context)
{
  // On x86-64, RAX carries a system call's return value, so writing -ENOSYS there is what the
  // interrupted call returns once the handler returns. This is done even outside a watched scope,
  // because the filter traps regardless of the scope.
  static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_RAX] = -ENOSYS;
  if (!tWatched) return;
  gSystemCalls.fetch_add(1, std::memory_order_relaxed);
  // si_syscall is the number the thread tried to make, which LastSystemCall reports.
  gLastSystemCall.store(info->si_syscall, std::memory_order_relaxed);
}
} // namespace

extern "C"
{
  int pthread_mutex_lock(pthread_mutex_t* mutex)
  {
    CountLock();
    return Next(gMutexLock, "pthread_mutex_lock")(mutex);
  }
  int pthread_mutex_trylock(pthread_mutex_t* mutex)
  {
    CountLock();
    return Next(gMutexTryLock, "pthread_mutex_trylock")(mutex);
  }
  int pthread_rwlock_rdlock(pthread_rwlock_t* lock)
  {
    CountLock();
    return Next(gReadLock, "pthread_rwlock_rdlock")(lock);
  }
  int pthread_rwlock_wrlock(pthread_rwlock_t* lock)
  {
    CountLock();
    return Next(gWriteLock, "pthread_rwlock_wrlock")(lock);
  }
}

namespace realtime_probe
{
WatchedScope::WatchedScope()
{
  tWatched = true;
}
WatchedScope::~WatchedScope()
{
  tWatched = false;
}

bool ForbidSystemCallsOnThisThread()
{
  // The allocator's per-thread cache is set up now, while the thread may still ask the system for memory.
  ::free(::malloc(1));

  struct sigaction action
  {
  };
  action.sa_sigaction = OnTrappedSystemCall;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  // The handler is installed process-wide. If this fails, false is returned before any filter
  // exists, and the thread keeps making system calls normally.
  if (sigaction(SIGSYS, &action, nullptr) != 0) return false;

  // Everything traps except the return from the trap's own handler and the thread's exit.
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_rt_sigreturn, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_exit, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_exit_group, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRAP),
  };
  // With flags 0 the filter attaches to the calling thread only. Calls made under an architecture
  // other than x86-64 take the first jump's fall-through and are allowed.
  sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
  // The kernel requires no_new_privs before an unprivileged thread may install a seccomp filter.
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
  return syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) == 0;
}

long LocksTaken()
{
  return gLocks.load();
}
long SystemCalls()
{
  return gSystemCalls.load();
}
long LastSystemCall()
{
  return gLastSystemCall.load();
}
void ResetCounts()
{
  // Counts are not tied to scopes, so a test resets them before the stretch it measures; -1 is
  // LastSystemCall's "none" value.
  gLocks = 0;
  gSystemCalls = 0;
  gLastSystemCall = -1;
}
} // namespace realtime_probe
