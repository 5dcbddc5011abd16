#pragma once

#include <array>
#include <atomic>
#include <cstddef>

namespace iplug
{

/** Parameter values that the plug-in sends to the host while on the audio thread (a reaction to host
 * automation that moves another parameter), handed to the controller side without a lock.
 *
 * Single producer (the audio thread, which never waits: Push fails when full) and single consumer at a
 * time (the controller side, whose callers serialise Pop among themselves). */
class AudioThreadSendQueue
{
public:
  struct Entry
  {
    int paramIdx = -1;
    double value = 0.0; // normalised
  };

  static constexpr size_t kCapacity = 1024; // power of two

  /** Audio thread. False when the queue is full (the entry is dropped; the value is stored all the same). */
  bool Push(int paramIdx, double value)
  {
    const size_t head = mHead.load(std::memory_order_relaxed);
    const size_t tail = mTail.load(std::memory_order_acquire);
    if (head - tail >= kCapacity) return false;
    mEntries[head & (kCapacity - 1)] = Entry{paramIdx, value};
    mHead.store(head + 1, std::memory_order_release);
    return true;
  }

  /** Controller side. False when empty. */
  bool Pop(Entry& entry)
  {
    const size_t tail = mTail.load(std::memory_order_relaxed);
    const size_t head = mHead.load(std::memory_order_acquire);
    if (tail == head) return false;
    entry = mEntries[tail & (kCapacity - 1)];
    mTail.store(tail + 1, std::memory_order_release);
    return true;
  }

  bool Empty() const
  {
    return mTail.load(std::memory_order_acquire) == mHead.load(std::memory_order_acquire);
  }

private:
  static_assert((kCapacity & (kCapacity - 1)) == 0);
  std::array<Entry, kCapacity> mEntries{};
  std::atomic<size_t> mHead{0}; // written by the producer
  std::atomic<size_t> mTail{0}; // written by the consumer
};

} // namespace iplug
