/*
 * A corner handle that draws three diagonal grip lines in a colour for its state (dragging,
 * hovered or idle) and, in scale mode, turns a drag into a new draw scale for the graphics object
 * while the width and height passed stay the same. OnRescale puts it back in the editor's
 * bottom-right corner.
 */
#include "ICornerResizerControl.h"

#include <algorithm>

#include "IGraphics.h"

namespace iplug::igraphics
{

ICornerResizerControl::ICornerResizerControl(const IRECT& bounds, float size, const IColor& color,
                                             const IColor& mouseOverColor, const IColor& dragColor,
                                             EUIResizerMode mode, bool layoutOnResize)
    : IControl(bounds), mSize(size), mColor(color), mMouseOverColor(mouseOverColor), mDragColor(dragColor),
      mMode(mode), mLayoutOnResize(layoutOnResize)
{
}

void ICornerResizerControl::Draw(IGraphics& g)
{
  const IColor& color = mDragging ? mDragColor : mMouseIsOver ? mMouseOverColor : mColor;
  // Three diagonal grip lines, the usual corner-handle mark.
  for (int i = 1; i <= 3; ++i)
  {
    // Lines start 0.25, 0.5 and 0.75 of the size in from the corner.
    const float inset = mSize * 0.25f * static_cast<float>(i);
    g.DrawLine(color, mRECT.R - inset, mRECT.B - 1.f, mRECT.R - 1.f, mRECT.B - inset, &mBlend, 1.f);
  }
}

void ICornerResizerControl::OnMouseDown(float, float, const IMouseMod&)
{
  mDragging = true;
  SetDirty(false);
}

void ICornerResizerControl::OnMouseDrag(float x, float y, float, float, const IMouseMod&)
{
  if (!mGraphics) return;
  IGraphics& g = *mGraphics;
  // The mouse in window pixels relative to the editor's size in points gives the scale it asks for.
  const float scale = g.GetDrawScale();
  // The larger ratio wins: at scale 1 with a 400-point-wide editor, x of 600 asks for 1.5.
  const float wanted =
      std::max(x * scale / static_cast<float>(g.Width()), y * scale / static_cast<float>(g.Height()));
  // Other modes ignore the drag.
  if (mMode == EUIResizerMode::Scale) g.Resize(g.Width(), g.Height(), wanted);
}

void ICornerResizerControl::OnMouseUp(float, float, const IMouseMod&)
{
  mDragging = false;
  SetDirty(false);
}

void ICornerResizerControl::OnRescale()
{
  if (!mGraphics) return;
  const float w = static_cast<float>(mGraphics->Width()), h = static_cast<float>(mGraphics->Height());
  SetTargetAndDrawRECTs({w - mSize, h - mSize, w, h});
}

} // namespace iplug::igraphics
