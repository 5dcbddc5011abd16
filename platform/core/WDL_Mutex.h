#pragma once

#include <mutex>

/** Recursive mutex: a thread that holds it may lock it again. */
class WDL_Mutex
{
public:
  void Enter() { mMutex.lock(); }
  void Leave() { mMutex.unlock(); }

private:
  std::recursive_mutex mMutex;
};

/** Holds a WDL_Mutex for the lifetime of the scope. */
class WDL_MutexLock
{
public:
  explicit WDL_MutexLock(WDL_Mutex& mutex) : mMutex(mutex) { mMutex.Enter(); }
  ~WDL_MutexLock() { mMutex.Leave(); }
  WDL_MutexLock(const WDL_MutexLock&) = delete;
  WDL_MutexLock& operator=(const WDL_MutexLock&) = delete;

private:
  WDL_Mutex& mMutex;
};
