#pragma once

#include "AAX_HostInterfaces.h"
#include "AAX_ModuleObjects.h"

namespace iplug
{

/** The editor object an AAX host asks for; it opens no window yet. */
class AAX_CEffectGUI_IPLUG final : public AAX_IEffectGUI
{
public:
  /** Creation procedure 1; null when none could be made. */
  static AAX_IEffectGUI* Create();

  void Release() override { delete this; }
  /** The editor's size in points. */
  AAX_Result GetViewSize(float* width, float* height) const override;

private:
  AAX_CEffectGUI_IPLUG() = default;
  ~AAX_CEffectGUI_IPLUG() = default;

  AAX_LiveObject mLiveObject;
};

} // namespace iplug
