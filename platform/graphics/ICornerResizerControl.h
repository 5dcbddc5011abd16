#pragma once

#include "IControl.h"

namespace iplug::igraphics
{

/** The handle in the editor's bottom-right corner. In scale mode a drag changes the draw scale (the graphics
 * object clamps it into its limits); the size in points stays. */
class ICornerResizerControl : public IControl
{
public:
  ICornerResizerControl(const IRECT& bounds, float size, const IColor& color, const IColor& mouseOverColor,
                        const IColor& dragColor, EUIResizerMode mode, bool layoutOnResize);

  void Draw(IGraphics& g) override;
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;
  void OnMouseDblClick(float, float, const IMouseMod&) override {}
  /** Follows the editor's corner. */
  void OnRescale() override;

  EUIResizerMode GetMode() const { return mMode; }
  bool GetLayoutOnResize() const { return mLayoutOnResize; }

private:
  float mSize;
  IColor mColor, mMouseOverColor, mDragColor;
  EUIResizerMode mMode;
  bool mLayoutOnResize;
  bool mDragging = false;
};

} // namespace iplug::igraphics
