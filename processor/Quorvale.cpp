#include "Quorvale.h"

#include "Presets.h"

Quorvale::Quorvale(const iplug::InstanceInfo& info) : iplug::Plugin(info, MakeConfig(kDeliverable))
{
  // Mirrors, positions, rate and audio-state start values are set by the member initialisers above.
  DefineParameters(*this);

  mHighpass = std::make_unique<HighpassFilter2>();
  mLowpass = std::make_unique<LowpassFilter2>();

  DefineFactoryPresets(*this);
}

Quorvale::~Quorvale()
{
  mHighpass.reset();
  mLowpass.reset();
}
