#pragma once

#include <array>

namespace iplug
{

/** What the reactions to one processing call's automation send to other parameters (audio thread only),
 * kept until the reactions are done and the parameter gate is left: the newest value of each parameter, in
 * the order first sent. A parameter whose newest value in the call is the host's own automation is not told
 * back, since the host's change came after the send and overrules it. */
template <int kMaxParams> class BlockSends
{
public:
  /** A reaction sent paramIdx (0 .. kMaxParams-1) this value; others are ignored. */
  void Sent(int paramIdx, double value)
  {
    if (paramIdx < 0 || paramIdx >= kMaxParams) return;
    if (!mListed[paramIdx])
    {
      mListed[paramIdx] = true;
      mOrder[mCount++] = paramIdx;
    }
    mValue[paramIdx] = value;
    mFromSend[paramIdx] = true;
  }

  /** The host's own change of paramIdx is stored now. */
  void SetByHost(int paramIdx)
  {
    if (paramIdx >= 0 && paramIdx < kMaxParams) mFromSend[paramIdx] = false;
  }

  /** tell(paramIdx, value) for every parameter whose newest value came from a send, then forgets them all.
   */
  template <typename Tell> void TellAndClear(Tell&& tell)
  {
    for (int i = 0; i < mCount; ++i)
    {
      const int paramIdx = mOrder[i];
      if (mFromSend[paramIdx]) tell(paramIdx, mValue[paramIdx]);
      mListed[paramIdx] = false;
      mFromSend[paramIdx] = false;
    }
    mCount = 0;
  }

private:
  std::array<double, kMaxParams> mValue{};
  std::array<bool, kMaxParams> mFromSend{};
  std::array<bool, kMaxParams> mListed{};
  std::array<int, kMaxParams> mOrder{};
  int mCount = 0;
};

} // namespace iplug
