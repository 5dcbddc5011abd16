#include "ValueText.h"

#include "IParam.h"
#include "QuorvaleConfig.h"
#include "WDL_String.h"

namespace editor_controls
{

using namespace iplug::igraphics;

void DrawValueText(IGraphics& g, const IControl& control, const IRECT& bounds)
{
  const iplug::IParam* param = control.GetParam();
  if (!param) return;
  WDL_String display;
  param->GetDisplayWithLabel(display);
  if (display.GetLength() > 0) g.DrawText(control.GetText(), display.Get(), bounds, nullptr);
}

IRECT DrawRECTWithValueText(const IRECT& controlBounds, const IRECT& valueBounds)
{
  constexpr float kTextOverhang = 16.f; // "3000 Hz" is wider than a knob
  return controlBounds.Union(
      {valueBounds.L - kTextOverhang, valueBounds.T, valueBounds.R + kTextOverhang, valueBounds.B});
}

void PromptForValue(IControl& control, float x, float y)
{
  IText text = control.GetText();
  const float size = text.mSize;
  // The AAX deliverable's entry field uses a larger font; the drawn value text keeps its size.
  if constexpr (kDeliverable == EDeliverable::kAAX)
  {
    text.mSize = static_cast<float>(static_cast<double>(size) * 1.25);
    control.SetText(text);
  }
  control.PromptUserInput(control.GetValIdxForPos(x, y));
  text.mSize = size;
  control.SetText(text);
}

} // namespace editor_controls
