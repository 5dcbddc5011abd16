#include "Quorvale.h"

namespace
{
// The linked families in parameter order, three parameters (L, M, H) each, from kLWidth on.
enum EFamily
{
  kWidthFamily = 0,
  kWidthOutFamily,
  kLimiterFamily,
  kReleaseFamily,
  kRatioFamily,
  kOffsetFamily,
  kNumLinkedFamilies
};

enum EBand
{
  kL = 0,
  kM = 1,
  kH = 2
};

// Link modes, the items of "BandLink".
constexpr int kIndepen = 0;
constexpr int kRelative = 1;
constexpr int kGanged = 2;

constexpr int ParamOf(int family, int band)
{
  return kLWidth + 3 * family + band;
}

// First of each continuous family's three entries in mLinkSnapshot; the switch families have none.
constexpr int kSnapshotBase[kNumLinkedFamilies] = {0, -1, -1, 9, 3, 6};

// The snapshot entries in their order: widths, ratios, offsets, releases.
constexpr int kSnapshotParams[12] = {kLWidth,  kMWidth,  kHWidth,  kLRatio,   kMRatio,   kHRatio,
                                     kLOffset, kMOffset, kHOffset, kLRelease, kMRelease, kHRelease};

constexpr bool IsSwitchFamily(int family)
{
  return family == kWidthOutFamily || family == kLimiterFamily;
}

constexpr bool Quorvale::*kSwitchMirrors[kNumLinkedFamilies][3] = {
    {},
    {&Quorvale::mLWidthOut, &Quorvale::mMWidthOut, &Quorvale::mHWidthOut},
    {&Quorvale::mLLimiterOut, &Quorvale::mMLimiterOut, &Quorvale::mHLimiterOut},
};

struct Targets
{
  int count = 0;
  int band[2] = {};
};

// The other bands in use, in the order they are sent; none when the changed band is not in use.
Targets TargetsOf(int mode, int band, int numBands)
{
  if (numBands == 3)
  {
    if (band == kL) return {2, {kH, kM}};
    if (band == kM) return mode == kGanged ? Targets{2, {kH, kL}} : Targets{2, {kL, kH}};
    return {2, {kM, kL}};
  }
  if (numBands == 2)
  {
    if (band == kL) return {1, {kM}};
    if (band == kM) return {1, {kL}};
  }
  return {};
}
} // namespace

void Quorvale::ReactToBandLink()
{
  // Until an editor has been laid out, nothing links: restores and host changes move bands one by one.
  mBandLink = mEditorLaidOut ? TruncateToInt(GetParam(kBandLink)->Value()) : kIndepen;
  if (mBandLink != kRelative) return;
  for (int i = 0; i < 12; ++i)
    mLinkSnapshot[i] = static_cast<float>(GetParam(kSnapshotParams[i])->GetNormalized());
}

void Quorvale::LinkBands(int paramIdx, float previousWidth, bool restoring)
{
  // A restored state keeps its bands as stored, equal or not.
  if (restoring) return;
  const int family = (paramIdx - kLWidth) / 3;
  const int band = (paramIdx - kLWidth) % 3;
  if (mBandLink == kGanged)
    LinkGanged(family, band);
  else if (mBandLink == kRelative && !IsSwitchFamily(family))
    LinkRelative(family, band, previousWidth);
}

void Quorvale::LinkGanged(int family, int band)
{
  const Targets targets = TargetsOf(kGanged, band, mNumBands);
  if (targets.count == 0) return;
  const int changed = ParamOf(family, band);

  mBandLink = kIndepen;
  for (int t = 0; t < targets.count; ++t)
  {
    const int target = ParamOf(family, targets.band[t]);
    if (IsSwitchFamily(family))
      GuardedSend(target, this->*kSwitchMirrors[family][band] ? 1.0 : 0.0);
    else
      SendIfNormalizedDiffers(target, GetParam(changed)->GetNormalized());
  }
  mBandLink = kGanged;
}

void Quorvale::LinkRelative(int family, int band, float previousWidth)
{
  const int changed = ParamOf(family, band);
  const float* snapshot = mLinkSnapshot + kSnapshotBase[family];
  const float n = static_cast<float>(GetParam(changed)->GetNormalized());
  const float d = n - snapshot[band];
  float candidate[3] = {};
  for (int other = 0; other < 3; ++other)
    candidate[other] = snapshot[other] + d;

  const Targets targets = TargetsOf(kRelative, band, mNumBands);

  if (family == kWidthFamily)
  {
    const bool sentBack = mWidthSendBack == changed;
    mWidthSendBack = -1;
    bool accepted = true;
    for (int other = 0; other < 3; ++other)
      if (other != band && !(candidate[other] >= 0.f && candidate[other] <= 1.f)) accepted = false;

    if (!accepted)
    {
      // A value sent back after a refusal lay in the relation before; where rounding now puts a candidate
      // just outside the range, refusing it would send it back again without end. It stays, alone.
      if (sentBack) return;
      mWidthSendBack = changed;
      SendParameterValueFromUI(changed, GetParam(changed)->ToNormalized(previousWidth));
      mWidthSendBack = -1;
      return;
    }
  }

  if (targets.count == 0) return;
  mBandLink = kIndepen;
  for (int t = 0; t < targets.count; ++t)
    SendIfNormalizedDiffers(ParamOf(family, targets.band[t]),
                            static_cast<double>(candidate[targets.band[t]]));
  mBandLink = kRelative;
}
