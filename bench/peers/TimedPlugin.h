#pragma once

#include <string>

/** A plug-in set up for the comparison: active at the sample rate, its settings applied, processing stereo
 * 32-bit blocks of up to the block size it was made for in place of a host. */
class TimedPlugin
{
public:
  virtual ~TimedPlugin() = default;
  virtual const std::string& Name() const = 0;
  /** The input buffers, of the block size, that Process() reads; the caller fills them. */
  virtual float* InputLeft() = 0;
  virtual float* InputRight() = 0;
  /** Processes the first n frames of the input buffers into the output buffers. */
  virtual void Process(int n) = 0;
  /** The last block's output, for the sanity check after the warm-up pass. */
  virtual const float* OutputLeft() const = 0;
  virtual const float* OutputRight() const = 0;
};
