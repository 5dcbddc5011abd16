#include "ECtrlTags.h"
#include "IGraphics.h"
#include "Quorvale.h"

using iplug::igraphics::IGraphics;

namespace
{
enum EState
{
  kKeep,
  kDisable,
  kEnable,
  kByAdvanced
};

struct BandCountRow
{
  int params[6];
  int nParams;
  EState state[3]; // 1, 2, 3 bands
};

// Which controls each band count disables; the low band's width, width-out, limiter, release and trim stay.
constexpr BandCountRow kBandCountRows[] = {
    {{kBandLink, kLMXover}, 2, {kDisable, kEnable, kEnable}},
    {{kMHXover}, 1, {kDisable, kDisable, kEnable}},
    {{kLWidth, kLLimiter, kLRelease, kLTrim}, 4, {kKeep, kKeep, kEnable}},
    {{kLSolo}, 1, {kDisable, kEnable, kEnable}},
    {{kMWidth, kMWidthOut, kMLimiter, kMRelease, kMSolo, kMTrim}, 6, {kDisable, kEnable, kEnable}},
    {{kHWidth, kHWidthOut, kHLimiter, kHRelease, kHSolo, kHTrim}, 6, {kDisable, kDisable, kEnable}},
    {{kLRatio, kLOffset}, 2, {kByAdvanced, kByAdvanced, kByAdvanced}},
    {{kMRatio, kMOffset}, 2, {kDisable, kByAdvanced, kByAdvanced}},
    {{kHRatio, kHOffset}, 2, {kDisable, kDisable, kByAdvanced}},
};

constexpr int kRatioOffsetParams[3][2] = {{kLRatio, kLOffset}, {kMRatio, kMOffset}, {kHRatio, kHOffset}};

void SetTagged(IGraphics& g, int tag, double value)
{
  if (auto* control = g.GetControlWithTag(tag)) control->SetValueFromDelegate(value);
}
} // namespace

void Quorvale::OnParamChangeUI(int paramIdx, iplug::EParamSource)
{
  // The controls belong to the user-interface thread: from any other (host automation on the audio thread)
  // this change is applied at the next idle tick instead.
  if (!IsUIThread())
  {
    DeferEditorUpdate(paramIdx);
    return;
  }
  IGraphics* g = GetUI();
  if (!g || !mEditorLaidOut.load(std::memory_order_acquire)) return;
  // The mirrors read here are written inside the gate, possibly on the audio thread.
  iplug::ParamGateScope gate(GetParamGate());

  switch (paramIdx)
  {
  case kBandMode:
  {
    const int n = mNumBands;
    if (n < 1 || n > 3) return;
    const double overlay = n == 1 ? 0.0 : n == 2 ? 0.5 : 1.0;
    SetTagged(*g, kCtrlTagXoverOverlay, overlay);
    SetTagged(*g, kCtrlTagMeterMask, overlay);
    for (const BandCountRow& row : kBandCountRows)
    {
      const EState state = row.state[n - 1];
      if (state == kKeep) continue;
      const bool disable = state == kDisable || (state == kByAdvanced && !mAdvanced);
      for (int i = 0; i < row.nParams; ++i)
        g->DisableControl(row.params[i], disable);
    }
    break;
  }
  case kAdvanced:
  {
    const int n = mNumBands;
    if (mAdvanced && (n < 1 || n > 3)) return;
    for (int band = 0; band < 3; ++band)
    {
      const bool disable = !mAdvanced || band >= n;
      g->DisableControl(kRatioOffsetParams[band][0], disable);
      g->DisableControl(kRatioOffsetParams[band][1], disable);
    }
    break;
  }
  case kBassMono:
    g->DisableControl(kBassMonoFreq, mBassMonoOut);
    SetTagged(*g, kCtrlTagBassOverlay, mBassMonoOut ? 1.0 : 0.0);
    break;
  case kExtSC:
    g->DisableControl(kAdvanced, mExtSC);
    if (GetHost() == iplug::kHostProTools) g->DisableControl(kExtSC, true);
    break;
  default:
    break;
  }
}
