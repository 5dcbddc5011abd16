/*
 * Bitmap-drawn controls built on IControl: a base that shows the frame its value selects, a switch
 * that steps through frames on each click, and a knob and slider that turn drags and wheel moves
 * into values clamped to 0..1. Each change goes through SetValue then SetDirty(true), so it is
 * sent to the bound parameter. Knob and slider keep an unsnapped drag value from mouse-down on and
 * send only its stepped form, so small moves still add up across a stepped parameter's steps.
 */
#include "IBitmapControls.h"

#include <algorithm>

#include "IGraphics.h"
#include "IParam.h"

namespace iplug::igraphics
{

namespace
{
IRECT FrameAt(float x, float y, const IBitmap& bitmap)
{
  return {x, y, x + static_cast<float>(bitmap.FW()), y + static_cast<float>(bitmap.FH())};
}

/** Stepped parameters move in whole steps while dragging. */
double ConstrainForParam(const IParam* param, double normalized)
{
  // Round-trips through the parameter's own value conversion to land on a step; an unbound,
  // unstepped or zero-step parameter keeps the value as given.
  if (!param || !param->GetStepped() || param->GetStep() <= 0.0) return normalized;
  return param->ToNormalized(param->FromNormalized(normalized));
}

constexpr double WheelStep(const IMouseMod& mod)
{
  return IsFineControl(mod) ? 0.001 : 0.01;
}
} // namespace

// --- IBitmapControl ---

IBitmapControl::IBitmapControl(float x, float y, const IBitmap& bitmap, int paramIdx, EBlend blend)
    : IControl(FrameAt(x, y, bitmap), paramIdx), mBitmap(bitmap)
{
  mBlend.mMethod = blend;
}

IBitmapControl::IBitmapControl(const IRECT& bounds, const IBitmap& bitmap, int paramIdx)
    : IControl(bounds, paramIdx), mBitmap(bitmap)
{
}

void IBitmapControl::Draw(IGraphics& g)
{
  // FrameForValue gives a 1-based frame: value 0.5 on a 5-frame strip is frame 3.
  g.DrawBitmap(mBitmap, mRECT, FrameForValue(GetValue(), mBitmap.N()), &mBlend);
}

// --- IBSwitchControl ---

IBSwitchControl::IBSwitchControl(float x, float y, const IBitmap& bitmap, int paramIdx)
    : IBitmapControl(x, y, bitmap, paramIdx)
{
}

void IBSwitchControl::OnMouseDown(float, float, const IMouseMod&)
{
  // A one-frame bitmap counts as two so a click still toggles 0 and 1. With 3 frames the value
  // goes 0, 0.5, 1, then 1.5 passes 1.001 and wraps to 0; the margin and the min keep a sum that
  // lands just past 1 on the last frame.
  const int n = std::max(2, mBitmap.N());
  double v = GetValue() + 1.0 / (n - 1);
  if (v > 1.001) v = 0.0;
  SetValue(std::min(v, 1.0));
  SetDirty(true);
}

// --- IBKnobControl ---

IBKnobControl::IBKnobControl(const IRECT& bounds, const IBitmap& bitmap, int paramIdx, EDirection direction,
                             double gearing)
    : IBitmapControl(
          bounds.GetCentredInside(static_cast<float>(bitmap.FW()), static_cast<float>(bitmap.FH())), bitmap,
          paramIdx),
      mDirection(direction), mGearing(gearing)
{
}

void IBKnobControl::OnMouseDown(float, float, const IMouseMod&)
{
  mMouseDown = true;
  mMouseDragValue = GetValue();
  if (mHideCursorOnDrag && mGraphics) mGraphics->HideMouseCursor(true, true);
}

void IBKnobControl::OnMouseDrag(float, float, float dX, float dY, const IMouseMod& mod)
{
  const double gearing = IsFineControl(mod) ? mGearing * 10.0 : mGearing;
  const IRECT drag = GetKnobDragBounds();
  // T minus B is negative, so dragging up raises the value: with drag bounds 50 points tall and
  // gearing 4, dY of -10 adds 10/50/4 = 0.05, and 200 points sweep the range.
  if (mDirection == EDirection::Vertical)
    mMouseDragValue += static_cast<double>(dY) / static_cast<double>(drag.T - drag.B) / gearing;
  else
    mMouseDragValue += static_cast<double>(dX) / static_cast<double>(drag.R - drag.L) / gearing;
  // Clamping the stored value means a drag that overshoots an end starts moving again as soon as
  // it turns back.
  mMouseDragValue = std::clamp(mMouseDragValue, 0.0, 1.0);
  SetValue(ConstrainForParam(GetParam(), mMouseDragValue));
  SetDirty(true);
}

void IBKnobControl::OnMouseWheel(float, float, const IMouseMod& mod, float d)
{
  SetValue(std::clamp(GetValue() + WheelStep(mod) * d, 0.0, 1.0));
  SetDirty(true);
}

// --- IBSliderControl ---

IBSliderControl::IBSliderControl(float x, float y, float trackLength, const IBitmap& handleBitmap,
                                 const IBitmap& trackBitmap, int paramIdx, EDirection direction,
                                 double gearing)
    : IBitmapControl(direction == EDirection::Horizontal
                         ? IRECT{x, y, x + trackLength, y + static_cast<float>(handleBitmap.H())}
                         : IRECT{x, y, x + static_cast<float>(handleBitmap.W()), y + trackLength},
                     handleBitmap, paramIdx),
      mTrackBitmap(trackBitmap),
      mHandleSize(
          static_cast<float>(direction == EDirection::Horizontal ? handleBitmap.W() : handleBitmap.H())),
      mDirection(direction), mGearing(gearing)
{
}

void IBSliderControl::OnResize()
{
  mTrackBounds =
      mRECT.GetCentredInside(static_cast<float>(mTrackBitmap.FW()), static_cast<float>(mTrackBitmap.FH()));
  // An invalid track bitmap gives a zero-sized rectangle, so the whole control becomes the track.
  if (!mTrackBitmap.IsValid()) mTrackBounds = mRECT;
  SetDirty(false);
}

IRECT IBSliderControl::GetHandleBounds(double value) const
{
  if (value < 0.0) value = GetValue();
  const float hw = static_cast<float>(mBitmap.W()), hh = static_cast<float>(mBitmap.FH());
  IRECT r{mTrackBounds.L, mTrackBounds.T, mTrackBounds.L + hw, mTrackBounds.T + hh};
  if (mDirection == EDirection::Horizontal)
    return r.GetTranslated(static_cast<float>(value * (mTrackBounds.W() - hw)), 0.f);
  // Vertical runs upward: value 1 puts the handle at the track's top.
  return r.GetTranslated(0.f, static_cast<float>((1.0 - value) * (mTrackBounds.H() - hh)));
}

void IBSliderControl::Draw(IGraphics& g)
{
  if (mTrackBitmap.IsValid()) g.DrawBitmap(mTrackBitmap, mTrackBounds, 1, &mBlend);
  g.DrawBitmap(mBitmap, GetHandleBounds(), 1, &mBlend);
}

void IBSliderControl::OnMouseDown(float x, float y, const IMouseMod&)
{
  mMouseDown = true;
  // A press jumps the value to the click point, and a drag with hidden cursor then adds movement
  // onto that.
  SnapToMouse(x, y, mDirection, mTrackBounds);
  mMouseDragValue = GetValue();
  if (mHideCursorOnDrag && mGraphics) mGraphics->HideMouseCursor(true, true);
}

void IBSliderControl::OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod)
{
  // With the cursor shown, the handle follows the absolute mouse position instead of accumulating
  // movement.
  if (!mHideCursorOnDrag)
  {
    SnapToMouse(x, y, mDirection, mTrackBounds);
    return;
  }
  const double gearing = IsFineControl(mod) ? mGearing * 10.0 : mGearing;
  if (mDirection == EDirection::Horizontal)
    mMouseDragValue +=
        static_cast<double>(dX) / static_cast<double>(mTrackBounds.W() - mHandleSize) / gearing;
  else
    mMouseDragValue -=
        static_cast<double>(dY) / static_cast<double>(mTrackBounds.H() - mHandleSize) / gearing;
  mMouseDragValue = std::clamp(mMouseDragValue, 0.0, 1.0);
  SetValue(ConstrainForParam(GetParam(), mMouseDragValue));
  SetDirty(true);
}

void IBSliderControl::OnMouseWheel(float, float, const IMouseMod& mod, float d)
{
  SetValue(std::clamp(GetValue() + WheelStep(mod) * d, 0.0, 1.0));
  SetDirty(true);
}

} // namespace iplug::igraphics
