#pragma once

// Second-order crossover filters (cookbook low-pass and high-pass, direct form I) for a stereo pair, in
// single precision. The arithmetic order is fixed so that results are reproducible bit for bit.

// The five normalised coefficients the filtering step uses, so that the audio thread can filter with a
// copy taken once per block while another thread re-designs the object.
struct BiquadCoefs
{
  float mB0, mB1, mB2, mA1, mA2;
};

// One sample of one channel; shifts that channel's history and returns the output. Always inline: the engine
// runs it four times per sample.
[[gnu::always_inline]] inline float BiquadStep(const BiquadCoefs& c, float x, float& x1, float& y1, float& x2,
                                               float& y2)
{
  const float y = ((c.mB0 * x + c.mB1 * x1) + c.mB2 * x2) - c.mA1 * y1 - c.mA2 * y2;
  x2 = x1;
  x1 = x;
  y2 = y1;
  y1 = y;
  return y;
}

// Shared by both filter classes, which hold the same fields and differ only in their design.
template <typename Filter> BiquadCoefs BiquadCoefsOf(const Filter& f)
{
  return {f.mB0, f.mB1, f.mB2, f.mA1, f.mA2};
}

template <typename Filter> void BiquadProcess(Filter& f, float in, float& out)
{
  f.mOutL = BiquadStep(BiquadCoefsOf(f), in, f.mX1L, f.mY1L, f.mX2L, f.mY2L);
  out = f.mOutL;
}

/** Zeroes the ten state values and leaves the design alone: the audio thread's part of a reset. */
template <typename Filter> void BiquadClearState(Filter& f)
{
  f.mX1L = 0.0f;
  f.mY1L = 0.0f;
  f.mX2L = 0.0f;
  f.mY2L = 0.0f;
  f.mX1R = 0.0f;
  f.mY1R = 0.0f;
  f.mX2R = 0.0f;
  f.mY2R = 0.0f;
  f.mOutL = 0.0f;
  f.mOutR = 0.0f;
}

template <typename Filter>
[[gnu::always_inline]] inline void BiquadProcess2(Filter& f, const BiquadCoefs& c, float inL, float inR,
                                                  float& outL, float& outR)
{
  f.mOutL = BiquadStep(c, inL, f.mX1L, f.mY1L, f.mX2L, f.mY2L);
  f.mOutR = BiquadStep(c, inR, f.mX1R, f.mY1R, f.mX2R, f.mY2R);
  outL = f.mOutL;
  outR = f.mOutR;
}

class LowpassFilter2
{
public:
  void SetFilter(float sampleRate, float q, float freq);
  void ResetFilter(float sampleRate, float q, float freq);

  BiquadCoefs Coefs() const { return BiquadCoefsOf(*this); }
  void Process(float in, float& out) { BiquadProcess(*this, in, out); }
  void Process2(float inL, float inR, float& outL, float& outR)
  {
    Process2With(Coefs(), inL, inR, outL, outR);
  }
  // Touches only the state fields, never the design.
  [[gnu::always_inline]] void Process2With(const BiquadCoefs& c, float inL, float inR, float& outL,
                                           float& outR)
  {
    BiquadProcess2(*this, c, inL, inR, outL, outR);
  }

  float mA0 = 0.0f;
  float mA1 = 0.0f;
  float mA2 = 0.0f;
  float mB0 = 0.0f;
  float mB1 = 0.0f;
  float mB2 = 0.0f;
  float mW = 0.0f;
  float mAlpha = 0.0f;
  float mCosW = 0.0f;
  float mX1L = 0.0f;
  float mY1L = 0.0f;
  float mX2L = 0.0f;
  float mY2L = 0.0f;
  float mX1R = 0.0f;
  float mY1R = 0.0f;
  float mX2R = 0.0f;
  float mY2R = 0.0f;
  float mOutL = 0.0f;
  float mOutR = 0.0f;
};

class HighpassFilter2
{
public:
  void SetFilter(float sampleRate, float q, float freq);
  void ResetFilter(float sampleRate, float q, float freq);

  BiquadCoefs Coefs() const { return BiquadCoefsOf(*this); }
  void Process(float in, float& out) { BiquadProcess(*this, in, out); }
  void Process2(float inL, float inR, float& outL, float& outR)
  {
    Process2With(Coefs(), inL, inR, outL, outR);
  }
  // Touches only the state fields, never the design.
  [[gnu::always_inline]] void Process2With(const BiquadCoefs& c, float inL, float inR, float& outL,
                                           float& outR)
  {
    BiquadProcess2(*this, c, inL, inR, outL, outR);
  }

  float mA0 = 0.0f;
  float mA1 = 0.0f;
  float mA2 = 0.0f;
  float mB0 = 0.0f;
  float mB1 = 0.0f;
  float mB2 = 0.0f;
  float mW = 0.0f;
  float mAlpha = 0.0f;
  float mCosW = 0.0f;
  float mX1L = 0.0f;
  float mY1L = 0.0f;
  float mX2L = 0.0f;
  float mY2L = 0.0f;
  float mX1R = 0.0f;
  float mY1R = 0.0f;
  float mX2R = 0.0f;
  float mY2R = 0.0f;
  float mOutL = 0.0f;
  float mOutR = 0.0f;
};

static_assert(sizeof(LowpassFilter2) == 19 * sizeof(float));
static_assert(sizeof(HighpassFilter2) == 19 * sizeof(float));
