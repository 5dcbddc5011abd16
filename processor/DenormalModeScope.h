#pragma once

#if defined(__SSE__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

/** Turns on flush-to-zero and then denormals-are-zero for the scope of one audio block, and clears both
 * (in the same order) when the block ends, whatever they were before. */
class DenormalModeScope
{
public:
  DenormalModeScope()
  {
    SetBits(kFlushToZero);
    SetBits(kDenormalsAreZero);
  }
  ~DenormalModeScope()
  {
    ClearBits(kFlushToZero);
    ClearBits(kDenormalsAreZero);
  }
  DenormalModeScope(const DenormalModeScope&) = delete;
  DenormalModeScope& operator=(const DenormalModeScope&) = delete;

private:
  static constexpr unsigned kFlushToZero = 0x8000;
  static constexpr unsigned kDenormalsAreZero = 0x40;

#if defined(__SSE__) || defined(_M_X64)
  static void SetBits(unsigned bits)
  {
    _mm_setcsr(_mm_getcsr() | bits);
  }
  static void ClearBits(unsigned bits)
  {
    _mm_setcsr(_mm_getcsr() & ~bits);
  }
#else
  static void SetBits(unsigned) {}
  static void ClearBits(unsigned) {}
#endif
};
