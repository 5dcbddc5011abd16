#pragma once

#include "AAX_HostInterfaces.h"
#include "AAX_ModuleObjects.h"

namespace iplug
{

class IPlugAAX;

/** The editor object an AAX host asks for: opens the instance's editor in the host's window.
 *
 * Threads: every call comes on the host's user-interface thread, which becomes the editor's thread. */
class AAX_CEffectGUI_IPLUG final : public AAX_IEffectGUI
{
public:
  /** Creation procedure 1; null when none could be made. */
  static AAX_IEffectGUI* Create();

  /** Closes an open view first. */
  void Release() override;
  /** The view's size in pixels: the open editor's, else the one its last closing left, else the size in
   * points at scale 1. */
  AAX_Result GetViewSize(float* width, float* height) const override;
  AAX_Result Initialize(AAX_IEffectParameters* effectParameters) override;
  AAX_Result Uninitialize() override;
  /** Opens the editor in the container's window (the editor keeps its size and scale of the last closing)
   * and tells the host its size; a null container closes it. */
  AAX_Result SetViewContainer(AAX_IViewContainer* container) override;

private:
  AAX_CEffectGUI_IPLUG() = default;
  ~AAX_CEffectGUI_IPLUG() = default;
  void CloseView();

  IPlugAAX* mPlug = nullptr;
  AAX_IViewContainer* mContainer = nullptr;
  AAX_LiveObject mLiveObject;
};

} // namespace iplug
