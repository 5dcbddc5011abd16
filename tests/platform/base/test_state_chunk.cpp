// The state chunk: 37 little-endian doubles in index order, restored with stepping and clamping.
#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "Quorvale.h"

namespace
{
// Builds a plug-in with default instance information and owns it; the cast relies on MakePlug
// returning a Quorvale.
std::unique_ptr<Quorvale> MakeQuorvale()
{
  return std::unique_ptr<Quorvale>(static_cast<Quorvale*>(iplug::MakePlug(iplug::InstanceInfo{})));
}

// Appends the values as doubles in the given order, so n values make an 8n-byte chunk.
iplug::IByteChunk ChunkOf(std::initializer_list<double> values)
{
  iplug::IByteChunk chunk;
  for (double v : values)
    chunk.PutDouble(v);
  return chunk;
}
} // namespace

TEST(StateChunk, DefaultsSerialiseLittleEndian)
{
  auto plugin = MakeQuorvale();
  iplug::IByteChunk chunk;
  ASSERT_TRUE(plugin->SerializeParams(chunk));
  // 37 parameters of 8 bytes each make 296 bytes.
  ASSERT_EQ(chunk.Size(), 296);
  const uint8_t lmx[8] = {0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x72, 0x40};
  const uint8_t mhx[8] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x70, 0xA7, 0x40};
  for (int i = 0; i < 8; ++i)
  {
    // Offsets 16 and 24 are the third and fourth doubles; each expected array lists a value's
    // bytes lowest first.
    EXPECT_EQ(chunk.GetData()[16 + i], lmx[i]);
    EXPECT_EQ(chunk.GetData()[24 + i], mhx[i]);
  }
}

TEST(StateChunk, RestoreRoundsItemsAndClampsRanges)
{
  auto plugin = MakeQuorvale();
  iplug::IByteChunk chunk;
  plugin->SerializeParams(chunk);
  iplug::IByteChunk edited;
  // Every default is copied through and only the values under test are replaced, so the edited
  // chunk keeps the full 296 bytes.
  for (int i = 0; i < kNumParams; ++i)
  {
    double v = 0.0;
    chunk.GetDouble(v, i * 8);
    if (i == kBandMode) v = 1.6;
    if (i == kLMXover) v = 10.0;
    if (i == kIOTrim) v = 99.0;
    if (i == kMHXover || i == kBandLink) v = std::numeric_limits<double>::quiet_NaN();
    if (i == kLWidth) v = -std::numeric_limits<double>::infinity();
    edited.PutDouble(v);
  }
  // On success the call returns the offset just past the last value read.
  EXPECT_EQ(plugin->UnserializeParams(edited, 0), 296);
  // 1.6 is stepped to the nearest item, 2, not truncated to 1.
  EXPECT_EQ(plugin->GetParam(kBandMode)->Value(), 2.0); // "1-Band"
  // 10 lies below the range and comes back as its minimum, 80; the trim's 99 comes back as its
  // maximum, 5.
  EXPECT_EQ(plugin->GetParam(kLMXover)->Value(), 80.0);
  EXPECT_EQ(plugin->GetParam(kIOTrim)->Value(), 5.0);
  // A value that is no number takes the default; an infinite one is clamped like any other.
  EXPECT_EQ(plugin->GetParam(kMHXover)->Value(), 3000.0);
  EXPECT_EQ(plugin->GetParam(kBandLink)->Value(), 0.0);
  // Minus infinity clamps to the width's lowest value, 0.
  EXPECT_EQ(plugin->GetParam(kLWidth)->Value(), 0.0);
}

TEST(StateChunk, ShortChunkStopsAtTheCut)
{
  auto plugin = MakeQuorvale();
  // Values set before the restore show which parameters the short chunk leaves alone.
  plugin->GetParam(kMHXover)->Set(5000.0);
  plugin->GetParam(kLWidth)->Set(42.0);
  // Two whole values and three bytes of the third.
  iplug::IByteChunk chunk = ChunkOf({1.0, 2.0});
  const uint8_t partial[3] = {1, 2, 3};
  chunk.PutBytes(partial, 3);
  // -1 reports the cut, yet the two whole values before it are still applied.
  EXPECT_EQ(plugin->UnserializeParams(chunk, 0), -1);
  EXPECT_EQ(plugin->GetParam(kBandMode)->Value(), 1.0);
  EXPECT_EQ(plugin->GetParam(kBandLink)->Value(), 2.0);
  EXPECT_EQ(plugin->GetParam(kLMXover)->Value(), 80.0);   // 0 clamped into range
  EXPECT_EQ(plugin->GetParam(kMHXover)->Value(), 5000.0); // untouched after the cut
  EXPECT_EQ(plugin->GetParam(kLWidth)->Value(), 42.0);
}

TEST(HostIdentification, NamesMapToCodesInTableOrder)
{
  struct Case
  {
    const char* name;
    iplug::EHost host;
  } cases[] = {
      {"ProTools", iplug::kHostProTools},
      {"Ableton Live 11", iplug::kHostAbletonLive},
      {"WaveLab Pro", iplug::kHostWaveLab},
      {"REAPER", iplug::kHostReaper},
      {"Ardour", iplug::kHostArdour},
      {"something else", iplug::kHostUnknown},
      {"", iplug::kHostUnknown},
  };
  for (const Case& c : cases)
    EXPECT_EQ(iplug::LookUpHost(c.name), c.host) << c.name;
  // A null name is accepted and gives kHostUnknown, as an unrecognised name does.
  EXPECT_EQ(iplug::LookUpHost(nullptr), iplug::kHostUnknown);
}
