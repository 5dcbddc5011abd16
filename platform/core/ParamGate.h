#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace iplug
{

/** Serialises the plug-in's control-side work (parameter reactions, resets, restores) across threads.
 *
 * Host threads and the editor's thread Enter() and may wait; the audio thread only ever TryEnter()s and
 * carries on without the gate when another thread is inside. Re-entrant on the owning thread, so a
 * reaction may send to other parameters whose reactions enter again. Leave() publishes everything the
 * owner wrote to whoever enters next.
 *
 * Nothing inside calls into the host: a host thread may hold a lock of its own while it waits here, and
 * the host's handler may wait for that lock. Such calls are handed to RunAfterLeaving(). */
class ParamGate
{
public:
  ParamGate() = default;
  ParamGate(const ParamGate&) = delete;
  ParamGate& operator=(const ParamGate&) = delete;

  /** Any thread but the audio thread. */
  void Enter()
  {
    const auto self = std::this_thread::get_id();
    if (mOwner.load(std::memory_order_acquire) == self)
    {
      ++mDepth;
      return;
    }
    mWaiting.lock();
    auto expected = std::thread::id{};
    while (
        !mOwner.compare_exchange_weak(expected, self, std::memory_order_acquire, std::memory_order_relaxed))
    {
      expected = std::thread::id{};
      std::this_thread::yield();
    }
    mDepth = 1;
    mHoldsWaiting = true;
  }

  /** Audio thread: never waits. Returns false when another thread is inside. */
  bool TryEnter()
  {
    const auto self = std::this_thread::get_id();
    if (mOwner.load(std::memory_order_acquire) == self)
    {
      ++mDepth;
      return true;
    }
    auto expected = std::thread::id{};
    if (!mOwner.compare_exchange_strong(expected, self, std::memory_order_acquire, std::memory_order_relaxed))
      return false;
    mDepth = 1;
    mHoldsWaiting = false;
    return true;
  }

  void Leave()
  {
    if (mDepth == 1) mChanges.store(mChanges.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    LeaveUnchanged();
  }

  /** Leave() for an owner that changed nothing the gate guards: ChangeCount() stays as it was. */
  void LeaveUnchanged()
  {
    if (--mDepth > 0) return;
    if (!mHoldsWaiting) // the audio thread, which never has work for later
    {
      mOwner.store(std::thread::id{}, std::memory_order_release);
      return;
    }
    mHoldsWaiting = false;
    std::vector<std::function<void()>> afterLeaving = std::exchange(mAfterLeaving, {});
    mOwner.store(std::thread::id{}, std::memory_order_release);
    mWaiting.unlock();
    for (auto& work : afterLeaving)
      work();
  }

  /** Owner that came in by Enter(): work to run, in the order given, once it has left the gate for good. */
  void RunAfterLeaving(std::function<void()> work) { mAfterLeaving.push_back(std::move(work)); }

  /** Owner only. Goes up at every outermost Leave(), so the owner can tell whether anything guarded may have
   * changed since it last looked. */
  unsigned ChangeCount() const { return mChanges.load(std::memory_order_relaxed); }
  /** Any thread, outside the gate too. Only a hint: an owner inside may be writing without having counted
   * yet, so whatever the gate guards is still read inside it. */
  unsigned PeekChangeCount() const { return mChanges.load(std::memory_order_relaxed); }
  /** Owner only. True when the owner entered more than once: its outer entry may still be writing. */
  bool IsNested() const { return mDepth > 1; }

  bool IsHeldByThisThread() const
  {
    return mOwner.load(std::memory_order_acquire) == std::this_thread::get_id();
  }

private:
  std::atomic<std::thread::id> mOwner{};
  int mDepth = 0;                                   // owner only
  bool mHoldsWaiting = false;                       // owner only
  std::atomic<unsigned> mChanges{0};                // written by the owner only
  std::vector<std::function<void()>> mAfterLeaving; // owner only
  std::mutex mWaiting;                              // queues the threads that may wait
};

/** Enter()s the gate for the lifetime of the scope. */
class ParamGateScope
{
public:
  explicit ParamGateScope(ParamGate& gate) : mGate(gate) { mGate.Enter(); }
  ~ParamGateScope() { mGate.Leave(); }
  ParamGateScope(const ParamGateScope&) = delete;
  ParamGateScope& operator=(const ParamGateScope&) = delete;

private:
  ParamGate& mGate;
};

} // namespace iplug
