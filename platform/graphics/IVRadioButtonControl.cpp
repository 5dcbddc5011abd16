/*
 * Draws a group of option cells along one direction, each a button with the option's name beside
 * it, and maps the control's normalized value to and from an option index. A click sets value i /
 * (n - 1) for the option under the mouse; drawing reads the index back by rounding value × (n -
 * 1). The hovered option is kept in mMouseOverOption, which OnMouseOver and OnMouseOut update and
 * Draw highlights.
 */
#include "IVRadioButtonControl.h"

#include <algorithm>
#include <cmath>

#include "IGraphics.h"

namespace iplug::igraphics
{

namespace
{
// Points between a button and its name.
constexpr float kTextGap = 3.f;
}

IVRadioButtonControl::IVRadioButtonControl(const IRECT& bounds, int paramIdx,
                                           const std::vector<std::string>& options, const char* label,
                                           const IVStyle& style, EVShape shape, EDirection direction,
                                           float buttonSize)
    : IControl(bounds, paramIdx), mOptions(options), mLabel(label ? label : ""), mStyle(style), mShape(shape),
      mDirection(direction), mButtonSize(buttonSize)
{
  mText = style.valueText;
}

int IVRadioButtonControl::GetSelectedIdx() const
{
  const int n = NOptions();
  // With zero or one option, option 0 is selected.
  if (n < 2) return 0;
  // With four options and value 0.7, 0.7 × 3 = 2.1 rounds to option 2.
  return std::clamp(static_cast<int>(std::lround(GetValue() * (n - 1))), 0, n - 1);
}

IRECT IVRadioButtonControl::GetOptionRECT(int i) const
{
  return mDirection == EDirection::Vertical ? mRECT.SubRectVertical(NOptions(), i)
                                            : mRECT.SubRectHorizontal(NOptions(), i);
}

IRECT IVRadioButtonControl::GetButtonRECT(int i) const
{
  const IRECT cell = GetOptionRECT(i);
  // The button is centred vertically in its cell and one point in from the cell's left edge.
  const float top = cell.MH() - 0.5f * mButtonSize;
  return {cell.L + 1.f, top, cell.L + 1.f + mButtonSize, top + mButtonSize};
}

int IVRadioButtonControl::OptionAt(float x, float y) const
{
  for (int i = 0; i < NOptions(); ++i)
    if (GetOptionRECT(i).Contains(x, y)) return i;
  return -1;
}

void IVRadioButtonControl::Draw(IGraphics& g)
{
  const IVColorSpec& colors = mStyle.colorSpec;
  g.FillRect(colors.GetColor(kBG), mRECT, &mBlend);
  const int selected = GetSelectedIdx();
  for (int i = 0; i < NOptions(); ++i)
  {
    const IRECT button = GetButtonRECT(i);
    const bool on = i == selected;
    // Only unpressed buttons cast a shadow.
    if (mStyle.drawShadows && !on)
      g.FillRect(colors.GetColor(kSH), button.GetTranslated(mStyle.shadowOffset, mStyle.shadowOffset),
                 &mBlend);
    g.FillRect(colors.GetColor(on ? kPR : kFG), button, &mBlend);
    // The hover colour is filled over the button's own colour.
    if (i == mMouseOverOption) g.FillRect(colors.GetColor(kHL), button, &mBlend);
    if (mStyle.drawFrame) g.DrawRect(colors.GetColor(kFR), button, &mBlend, mStyle.frameThickness);
    if (mStyle.showValue)
    {
      IText text = mStyle.valueText;
      text.mFGColor = colors.GetColor(on ? kPR : kX1);
      text.mAlign = EAlign::Near;
      text.mVAlign = EVAlign::Middle;
      const IRECT cell = GetOptionRECT(i);
      const IRECT textRect{button.R + kTextGap, cell.T, cell.R, cell.B};
      const char* name = mOptions[static_cast<size_t>(i)].c_str();
      // A name wider than its cell is drawn smaller rather than cut off.
      const float width = g.MeasureText(text, name);
      // The font shrinks by the ratio of the widths: a name 80 points wide in a 60-point cell
      // draws at 0.75 of its size.
      if (width > textRect.W() && width > 0.f) text.mSize *= textRect.W() / width;
      g.DrawText(text, name, textRect, &mBlend);
    }
  }
}

void IVRadioButtonControl::OnMouseDown(float x, float y, const IMouseMod&)
{
  const int option = OptionAt(x, y);
  // A lone option would leave n - 1 as 0, so clicks on it are ignored.
  if (option < 0 || NOptions() < 2) return;
  // Option 2 of 5 sets 2 / 4 = 0.5.
  SetValue(static_cast<double>(option) / (NOptions() - 1));
  SetDirty(true);
}

void IVRadioButtonControl::OnMouseOver(float x, float y, const IMouseMod& mod)
{
  const int option = OptionAt(x, y);
  // Marked dirty only when the hovered option actually changes.
  if (option != mMouseOverOption) SetDirty(false);
  mMouseOverOption = option;
  IControl::OnMouseOver(x, y, mod);
}

void IVRadioButtonControl::OnMouseOut()
{
  mMouseOverOption = -1;
  IControl::OnMouseOut();
}

} // namespace iplug::igraphics
