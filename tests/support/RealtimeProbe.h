#pragma once

// Watches what a thread does inside a stretch of code that must be real-time safe: every mutex or
// read-write lock it takes (the lock functions are replaced in the executable, which must export them so
// that loaded modules call them too) and, once the thread has forbidden itself system calls, every system
// call it makes. Allocations are counted by the allocation hooks.

namespace realtime_probe
{

/** Marks the calling thread as inside the watched stretch while the scope lives. */
class WatchedScope
{
public:
  WatchedScope();
  ~WatchedScope();
  WatchedScope(const WatchedScope&) = delete;
  WatchedScope& operator=(const WatchedScope&) = delete;
};

/** From now on every system call of the calling thread traps (and is not made); those inside a watched
 * scope are counted. For a thread that runs only the watched code and lock-free waits. False when the
 * system does not allow the filter. */
bool ForbidSystemCallsOnThisThread();

long LocksTaken();
long SystemCalls();
/** The number of the last counted system call, or -1. */
long LastSystemCall();
void ResetCounts();

} // namespace realtime_probe
