// The VST 3 class ID of Quorvale: four 32-bit words, the last two being the manufacturer code 'Hvrc' and the
// plug-in code 'qvle' of the build configuration.
#pragma once

#include <cstdint>

#include "Config.h"
#include "QuorvaleConfig.h"
#include "pluginterfaces/base/funknown.h"

namespace quorvale::vst3
{

constexpr uint32_t kClassIdWord1 = 0xF2AEE70D;
constexpr uint32_t kClassIdWord2 = 0x00DE4F4E;
constexpr uint32_t kClassIdWord3 = static_cast<uint32_t>(MakeConfig(EDeliverable::kVST3).mfrID);    // 'Hvrc'
constexpr uint32_t kClassIdWord4 = static_cast<uint32_t>(MakeConfig(EDeliverable::kVST3).uniqueID); // 'qvle'
static_assert(kClassIdWord3 == static_cast<uint32_t>(iplug::FourCharCode("Hvrc")));
static_assert(kClassIdWord4 == static_cast<uint32_t>(iplug::FourCharCode("qvle")));

/** The 16 bytes of the class ID: each word of the FUID most significant byte first, taken from getLong1 to
 * getLong4 shifted right by 24, 16, 8 and 0 bits, whatever the processor's byte order. */
inline void MakeClassId(Steinberg::TUID cid)
{
  const Steinberg::FUID fuid(kClassIdWord1, kClassIdWord2, kClassIdWord3, kClassIdWord4);
  const Steinberg::uint32 words[4] = {fuid.getLong1(), fuid.getLong2(), fuid.getLong3(), fuid.getLong4()};
  for (int w = 0; w < 4; ++w)
  {
    cid[4 * w + 0] = static_cast<Steinberg::int8>(words[w] >> 24);
    cid[4 * w + 1] = static_cast<Steinberg::int8>(words[w] >> 16);
    cid[4 * w + 2] = static_cast<Steinberg::int8>(words[w] >> 8);
    cid[4 * w + 3] = static_cast<Steinberg::int8>(words[w]);
  }
}

} // namespace quorvale::vst3
