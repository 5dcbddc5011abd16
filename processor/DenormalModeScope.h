#pragma once

#if defined(__SSE__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

/** Turns on flush-to-zero and then denormals-are-zero for the scope of one audio block and gives the thread
 * back the control word it had when the block began: the host's own processing, and every plug-in after this
 * one on the thread, keep the denormal handling the host chose. */
class DenormalModeScope
{
public:
  // One read of the control word, and a write only where it changes: most hosts already run their audio
  // threads with both bits set.
  DenormalModeScope() : mSaved(ReadWord())
  {
    const unsigned wanted = mSaved | kFlushToZero | kDenormalsAreZero;
    if (wanted != mSaved) WriteWord(wanted);
  }
  ~DenormalModeScope()
  {
    if (ReadWord() != mSaved) WriteWord(mSaved);
  }
  DenormalModeScope(const DenormalModeScope&) = delete;
  DenormalModeScope& operator=(const DenormalModeScope&) = delete;

private:
  static constexpr unsigned kFlushToZero = 0x8000;
  static constexpr unsigned kDenormalsAreZero = 0x40;

#if defined(__SSE__) || defined(_M_X64)
  static unsigned ReadWord()
  {
    return _mm_getcsr();
  }
  static void WriteWord(unsigned word)
  {
    _mm_setcsr(word);
  }
#else
  static unsigned ReadWord()
  {
    return 0;
  }
  static void WriteWord(unsigned) {}
#endif

  const unsigned mSaved;
};
