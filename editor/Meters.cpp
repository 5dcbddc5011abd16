/*
 * Carries meter readings from the engine to the tagged meter bitmaps. OnIdle acts only when the
 * engine has raised mReady, and clears it after showing the readings. ShowMeterReadings copies the
 * gated bypass flag and width factors, then sets each meter.
 */
#include "ECtrlTags.h"
#include "IGraphics.h"
#include "Quorvale.h"

void Quorvale::OnIdle()
{
  if (!GetUI() || !mMeters.mReady.load(std::memory_order_acquire)) return;
  ShowMeterReadings();
  mMeters.mReady.store(false, std::memory_order_release);
}

void Quorvale::ShowMeterReadings()
{
  iplug::igraphics::IGraphics* g = GetUI();
  if (!g) return;

  auto set = [g](int tag, double value)
  {
    if (auto* control = g->GetControlWithTag(tag)) control->SetValueFromDelegate(value);
  };

  bool bypass;
  float widthFactor[3];
  {
    // Written inside the gate by the reactions, possibly on the audio thread.
    iplug::ParamGateScope gate(GetParamGate());
    bypass = mBypass;
    for (int b = 0; b < 3; ++b)
      widthFactor[b] = mWidthFactor[b];
  }

  // While bypassed, all four meters rest at mid-scale.
  if (bypass)
  {
    set(kCtrlTagHWidthMeter, 0.5);
    set(kCtrlTagMWidthMeter, 0.5);
    set(kCtrlTagLWidthMeter, 0.5);
    set(kCtrlTagCorrMeter, 0.5);
  }
  else
  {
    // Correlation from -1 to 1 maps to 0 to 1, so 0 reads 0.5; the mapped value is also stored in
    // mCorrelationDisplay.
    const float display = (mMeters.mCorrelation.load(std::memory_order_relaxed) + 1.f) * 0.5f;
    mCorrelationDisplay.store(display, std::memory_order_relaxed);
    constexpr int kTags[3] = {kCtrlTagLWidthMeter, kCtrlTagMWidthMeter, kCtrlTagHWidthMeter};
    for (int b = 2; b >= 0; --b)
    {
      // A band's minimum gain times its width factor, halved: gain 1 with factor 1 gives 0.5.
      const float width = mMeters.mBandMinGain[b].load(std::memory_order_relaxed) * widthFactor[b] * 0.5f;
      set(kTags[b], static_cast<double>(width));
    }
    set(kCtrlTagCorrMeter, static_cast<double>(display));
  }
}
