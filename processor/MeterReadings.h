#pragma once

#include <atomic>
#include <bit>
#include <cstdint>

#include "Powers.h"

/** The correlation meter's two smoothed levels (base-10 logarithms of the sum and difference magnitudes),
 * published together in one word so that a reader never sees the levels of two different blocks. The reader
 * turns them into the correlation: the two powers of ten run on the reader's thread, not in every block. */
class CorrelationReading
{
public:
  /** Audio thread, at every block end. */
  void Publish(float sumLevel, float diffLevel, std::memory_order order = std::memory_order_seq_cst)
  {
    mLevels.store(std::uint64_t{std::bit_cast<std::uint32_t>(sumLevel)} << 32 |
                      std::bit_cast<std::uint32_t>(diffLevel),
                  order);
  }

  /** -1 to 1. */
  float load(std::memory_order order = std::memory_order_seq_cst) const
  {
    const std::uint64_t levels = mLevels.load(order);
    const float sum = PowerOfTen(std::bit_cast<float>(static_cast<std::uint32_t>(levels >> 32)));
    const float diff = PowerOfTen(std::bit_cast<float>(static_cast<std::uint32_t>(levels)));
    return sum >= diff ? 1.f - diff / sum : sum / diff - 1.f;
  }

private:
  static_assert(std::atomic<std::uint64_t>::is_always_lock_free);
  std::atomic<std::uint64_t> mLevels{0}; // sum level in the high half, difference level in the low half
};

/** What the audio thread publishes for the editor's meters after every block, except while the host bypass
 * drops the block's output. The engine is the only writer; the editor's idle handler reads once mReady is set
 * (acquire) and clears it. */
struct MeterReadings
{
  // Lowest limiter gain of the block so far, L, M, H: 1 at block start, and before the first block.
  std::atomic<float> mBandMinGain[3]{1.f, 1.f, 1.f};
  CorrelationReading mCorrelation; // written at every block end
  std::atomic<bool> mReady{false}; // set after mCorrelation at block end (release)
};
