#pragma once

#include "IBitmap.h"
#include "IControl.h"

namespace iplug::igraphics
{

/** Draws the frame of its bitmap that its value selects. */
class IBitmapControl : public IControl
{
public:
  /** Rectangle (x, y, x + frame width, y + frame height). */
  IBitmapControl(float x, float y, const IBitmap& bitmap, int paramIdx = kNoParameter,
                 EBlend blend = EBlend::Default);
  IBitmapControl(const IRECT& bounds, const IBitmap& bitmap, int paramIdx = kNoParameter);

  void Draw(IGraphics& g) override;
  const IBitmap& GetBitmap() const { return mBitmap; }

protected:
  IBitmap mBitmap;
};

/** A bitmap switch: each click steps to the next frame, after the last back to the first. */
class IBSwitchControl : public IBitmapControl
{
public:
  IBSwitchControl(float x, float y, const IBitmap& bitmap, int paramIdx = kNoParameter);

  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  /** A double-click is a second click. */
  void OnMouseDblClick(float x, float y, const IMouseMod& mod) override { OnMouseDown(x, y, mod); }
};

/** A bitmap knob: a frame strip turned by dragging. */
class IBKnobControl : public IBitmapControl
{
public:
  /** The hit rectangle is one frame centred in bounds. */
  IBKnobControl(const IRECT& bounds, const IBitmap& bitmap, int paramIdx = kNoParameter,
                EDirection direction = EDirection::Vertical, double gearing = 4.0);

  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  /** Movement over the drag bounds' extent times the gearing sweeps the range; fine control ten times as far.
   */
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override;
  void OnMouseWheel(float x, float y, const IMouseMod& mod, float d) override;
  virtual IRECT GetKnobDragBounds() const { return mTargetRECT; }

protected:
  EDirection mDirection;
  double mGearing;
};

/** A bitmap slider: a handle bitmap moved along a track bitmap. */
class IBSliderControl : public IBitmapControl
{
public:
  /** Horizontal: rectangle (x, y, x + length, y + handle height); vertical: (x, y, x + handle width,
   * y + length). */
  IBSliderControl(float x, float y, float trackLength, const IBitmap& handleBitmap,
                  const IBitmap& trackBitmap, int paramIdx = kNoParameter,
                  EDirection direction = EDirection::Vertical, double gearing = 1.0);

  void Draw(IGraphics& g) override;
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override;
  void OnMouseWheel(float x, float y, const IMouseMod& mod, float d) override;
  /** The track is one track frame centred in the control's rectangle. */
  void OnResize() override;

  /** The handle for a value (negative: the current one). */
  IRECT GetHandleBounds(double value = -1.0) const;
  const IRECT& GetTrackBounds() const { return mTrackBounds; }
  float GetHandleSize() const { return mHandleSize; }

protected:
  IBitmap mTrackBitmap;
  IRECT mTrackBounds;
  float mHandleSize;
  EDirection mDirection;
  double mGearing;
};

} // namespace iplug::igraphics
