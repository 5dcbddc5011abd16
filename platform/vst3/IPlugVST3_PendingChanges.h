#pragma once

#include <array>

namespace iplug
{

/** Host automation still to be stored and reacted to (audio thread only).
 *
 * Each change is stored and reacted to when the audio thread gets the parameter gate, one after the other in
 * the order the host first delivered them. When another thread holds the gate, the changes stay here and are
 * made at the next block that gets the gate. A parameter already pending keeps its place and takes the newer
 * value and sample offset. */
template <int kMaxParams> class PendingParamChanges
{
public:
  struct Change
  {
    int paramIdx;
    int sampleOffset;
    double value; // normalised
  };

  /** Records a change of paramIdx (0 .. kMaxParams-1); others are ignored. */
  void Add(int paramIdx, int sampleOffset, double value)
  {
    if (paramIdx < 0 || paramIdx >= kMaxParams) return;
    const int slot = mSlotOf[paramIdx];
    if (slot >= 0)
    {
      mChanges[slot].sampleOffset = sampleOffset;
      mChanges[slot].value = value;
      return;
    }
    mSlotOf[paramIdx] = mCount;
    mChanges[mCount++] = Change{paramIdx, sampleOffset, value};
  }

  /** Changes carried into a new block happen at its start. */
  void CarryOver()
  {
    for (int i = 0; i < mCount; ++i)
      mChanges[i].sampleOffset = 0;
  }

  int Count() const { return mCount; }
  bool Empty() const { return mCount == 0; }
  const Change& operator[](int i) const { return mChanges[i]; }

  void Clear()
  {
    for (int i = 0; i < mCount; ++i)
      mSlotOf[mChanges[i].paramIdx] = -1;
    mCount = 0;
  }

private:
  std::array<Change, kMaxParams> mChanges{};
  std::array<int, kMaxParams> mSlotOf = MakeEmptySlots();
  int mCount = 0;

  static constexpr std::array<int, kMaxParams> MakeEmptySlots()
  {
    std::array<int, kMaxParams> slots{};
    for (auto& slot : slots)
      slot = -1;
    return slots;
  }
};

} // namespace iplug
