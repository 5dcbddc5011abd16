#pragma once

#include "IBitmapControls.h"
#include "ValueText.h"

/** A bitmap knob that writes its parameter's value and unit under the knob. Alt-click resets to the
 * default, a double-click opens typed value entry, and the release sends the final value once more.
 * Thread: user interface; its value is also set by pushes that the editor delegate brings to that thread. */
class IKnobControl : public iplug::igraphics::IBKnobControl
{
public:
  IKnobControl(const iplug::igraphics::IRECT& bounds, const iplug::igraphics::IBitmap& bitmap, int paramIdx,
               const iplug::igraphics::IText& text);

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
  const iplug::igraphics::IRECT& GetKnobBounds() const { return mKnobBounds; }

private:
  iplug::igraphics::IRECT mValueBounds;
  iplug::igraphics::IRECT mKnobBounds;
};
