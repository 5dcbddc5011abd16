#include "Quorvale.h"

#include "Presets.h"
#include "VectorMath.h"

Quorvale::Quorvale(const iplug::InstanceInfo& info) : iplug::Plugin(info, MakeConfig(kDeliverable))
{
  // Mirrors, positions, rate and audio-state start values are set by the member initialisers above.
  DefineParameters(*this);

  mHighpass = std::make_unique<HighpassFilter2>();
  mLowpass = std::make_unique<LowpassFilter2>();

  DefineFactoryPresets(*this);

  // The check of the vector functions against the library runs here, not on the audio thread.
  mVectorMath = vector_math::Available();
}

Quorvale::~Quorvale()
{
  mHighpass.reset();
  mLowpass.reset();
}
