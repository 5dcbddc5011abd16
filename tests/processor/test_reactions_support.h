#pragma once

// Shared by the reset, reaction and band-linking tests: an initialised instance and readers for what it
// told its host and its editor.

#include "Quorvale.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace reactions_test
{

/** The nine design fields of a crossover filter. */
template <typename Filter> std::array<float, 9> DesignOf(const Filter& f)
{
  return {f.mA0, f.mA1, f.mA2, f.mB0, f.mB1, f.mB2, f.mW, f.mAlpha, f.mCosW};
}

/** The design a fresh filter gets at that rate and corner. */
template <typename Filter> std::array<float, 9> Designed(float rate, float freq)
{
  Filter f;
  f.SetFilter(rate, 0.707f, freq);
  return DesignOf(f);
}

/** An editor opened offscreen and closed again: its layout ends with the band-link reaction. */
inline void LayOutEditor(Quorvale& plug)
{
  plug.OpenWindow(nullptr);
  plug.CloseWindow();
}

using HostEvent = iplug::IPlugInProcess::HostEvent;
using DelegateSend = iplug::IPlugInProcess::DelegateSend;

/** Created and initialised as a desktop host does (all 37 reactions), records emptied, pushes recorded. */
inline std::unique_ptr<Quorvale> MakeInitialised(const char* hostName = "")
{
  auto plug = std::make_unique<Quorvale>(iplug::InstanceInfo{});
  plug->Initialize(hostName);
  plug->RecordDelegateSends(true);
  plug->TakeHostEvents();
  return plug;
}

inline double Norm(const Quorvale& plug, int paramIdx, double value)
{
  return plug.GetParam(paramIdx)->ToNormalized(value);
}

inline double Value(const Quorvale& plug, int paramIdx)
{
  return plug.GetParam(paramIdx)->Value();
}

/** An editor gesture to a plain value. */
inline void Move(Quorvale& plug, int paramIdx, double value)
{
  plug.SendParameterValueFromUI(paramIdx, Norm(plug, paramIdx, value));
}

/** The perform edits among the host events, as (parameter, normalised value), in order. */
inline std::vector<std::pair<int, double>> PerformEdits(const std::vector<HostEvent>& events)
{
  std::vector<std::pair<int, double>> edits;
  for (const HostEvent& e : events)
    if (e.kind == HostEvent::kPerformEdit) edits.emplace_back(e.paramIdx, e.value);
  return edits;
}

inline std::vector<int> EditedParams(const std::vector<HostEvent>& events)
{
  std::vector<int> params;
  for (const auto& [param, value] : PerformEdits(events))
    params.push_back(param);
  return params;
}

inline std::vector<double> LatencyReports(const std::vector<HostEvent>& events)
{
  std::vector<double> reports;
  for (const HostEvent& e : events)
    if (e.kind == HostEvent::kLatency) reports.push_back(e.value);
  return reports;
}

inline uint32_t Bits(float f)
{
  return std::bit_cast<uint32_t>(f);
}

/** Bit-identical, or both NaN. */
inline bool SameFloat(float a, float b)
{
  return (std::isnan(a) && std::isnan(b)) || Bits(a) == Bits(b);
}

} // namespace reactions_test
