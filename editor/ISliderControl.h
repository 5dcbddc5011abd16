#pragma once

#include "IBitmapControls.h"
#include "ValueText.h"

/** A bitmap slider (handle on a track) that writes its parameter's value and unit under the track. A press
 * jumps the handle's centre to the mouse, Alt-click resets to the default, a double-click opens typed value
 * entry, and the release sends the final value once more.
 * Thread: user interface; its value is also set by pushes that the editor delegate brings to that thread. */
class ISliderControl : public iplug::igraphics::IBSliderControl
{
public:
  ISliderControl(float x, float y, float trackLength, const iplug::igraphics::IBitmap& handleBitmap,
                 const iplug::igraphics::IBitmap& trackBitmap, int paramIdx,
                 iplug::igraphics::EDirection direction, double gearing, const iplug::igraphics::IText& text);

  void OnMouseDown(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseDblClick(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void Draw(iplug::igraphics::IGraphics& g) override;
  /** The value text reaches below and beside the bitmap; it is drawn whole. */
  iplug::igraphics::IRECT GetDrawRECT() const override
  {
    return editor_controls::DrawRECTWithValueText(mRECT, mValueBounds);
  }

  const iplug::igraphics::IRECT& GetValueBounds() const { return mValueBounds; }

private:
  iplug::igraphics::IRECT mValueBounds;
};
