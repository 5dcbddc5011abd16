/*
 * Sets up a bitmap slider whose hit rectangle is the whole track, and whose value text sits under
 * the track. A press jumps the handle to the mouse before drag tracking starts, unless Alt is
 * held, which resets to the default instead. Drawing shows the track, then the handle, then the
 * value text.
 */
#include "ISliderControl.h"

#include "ValueText.h"

using namespace iplug::igraphics;

ISliderControl::ISliderControl(float x, float y, float trackLength, const IBitmap& handleBitmap,
                               const IBitmap& trackBitmap, int paramIdx, EDirection direction, double gearing,
                               const IText& text)
    : IBSliderControl(x, y, trackLength, handleBitmap, trackBitmap, paramIdx, direction, gearing)
{
  mText = text;
  const float tw = static_cast<float>(trackBitmap.FW()), th = static_cast<float>(trackBitmap.FH());
  mRECT = {x, y, x + tw, y + th}; // the hit rectangle stays the track length by the handle's height
  mValueBounds = {x, y + th - 18.f, x + tw, y + th + 4.f};
  mDisablePrompt = false;
}

void ISliderControl::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  mMouseDown = true;
  if (mod.A)
    SetValueToDefault(GetValIdxForPos(x, y));
  else
  {
    // The handle's centre lands under the mouse: half a handle from either end is already 0 or 1.
    const double h = static_cast<double>(mHandleSize) * 0.5;
    // The usable track is shortened by half a handle at each end; with a 20 px handle, a press
    // within 10 px of the left end gives 0.
    IRECT track = mTrackBounds;
    track.L = static_cast<float>(track.L + h);
    track.R = static_cast<float>(track.R - h);
    SnapToMouse(x, y, mDirection, track, kNoValIdx, 0.0, 1.0);
  }
  // The drag starts from the value set by the jump or reset, not from the value before the press.
  mMouseDragValue = GetValue();
}

void ISliderControl::OnMouseUp(float, float, const IMouseMod&)
{
  if (mHideCursorOnDrag && mGraphics) mGraphics->HideMouseCursor(false, true);
  mMouseDown = false;
  SetDirty(true, kNoValIdx);
}

void ISliderControl::OnMouseDblClick(float x, float y, const IMouseMod&)
{
  editor_controls::PromptForValue(*this, x, y);
}

void ISliderControl::Draw(IGraphics& g)
{
  if (mTrackBitmap.IsValid())
  {
    // The track is centred in mRECT, which the constructor made track-sized, so it fills the
    // control.
    const IRECT track =
        mRECT.GetCentredInside(static_cast<float>(mTrackBitmap.FW()), static_cast<float>(mTrackBitmap.FH()));
    g.DrawBitmap(mTrackBitmap, track, 1, &mBlend);
  }
  g.DrawBitmap(mBitmap, GetHandleBounds(-1.0), 1, &mBlend);
  editor_controls::DrawValueText(g, *this, mValueBounds);
}
