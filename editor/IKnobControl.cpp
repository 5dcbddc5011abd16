#include "IKnobControl.h"

#include "ValueText.h"

using namespace iplug::igraphics;

IKnobControl::IKnobControl(const IRECT& bounds, const IBitmap& bitmap, int paramIdx, const IText& text)
    : IBKnobControl(bounds, bitmap, paramIdx, EDirection::Vertical, 4.0)
{
  mText = text;
  mRECT = bounds; // the hit rectangle stays one frame centred in the bounds
  const float fw = static_cast<float>(bitmap.FW()), fh = static_cast<float>(bitmap.FH());
  mKnobBounds = {bounds.L, bounds.T, bounds.L + fw, bounds.T + fh};
  mValueBounds = {bounds.L, bounds.T + fh - 16.f, bounds.L + fw, bounds.T + fh + 4.f};
  mDisablePrompt = false;
}

void IKnobControl::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  mMouseDown = true;
  // Taken before an Alt reset: a drag that follows continues from the value the knob had.
  mMouseDragValue = GetValue();
  if (mod.A) SetValueToDefault(GetValIdxForPos(x, y));
}

void IKnobControl::OnMouseUp(float, float, const IMouseMod&)
{
  if (mHideCursorOnDrag && mGraphics) mGraphics->HideMouseCursor(false, true);
  mMouseDown = false;
  SetDirty(true, kNoValIdx);
}

void IKnobControl::OnMouseDblClick(float x, float y, const IMouseMod&)
{
  editor_controls::PromptForValue(*this, x, y);
}

void IKnobControl::Draw(IGraphics& g)
{
  g.DrawBitmap(mBitmap, mKnobBounds, FrameForValue(GetValue(), mBitmap.N()), &mBlend);
  editor_controls::DrawValueText(g, *this, mValueBounds);
}
