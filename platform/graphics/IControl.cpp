/*
 * Base control behaviour: one normalised value at index 0, bound to a parameter looked up through
 * the graphics object's delegate. User changes go through SetDirty(true), which sends the value to
 * the delegate and refreshes peer controls bound to the same parameter; values pushed from the
 * delegate use SetDirty(false) so nothing goes back. Text entry and popup menus convert between
 * the parameter's plain values and the normalised value.
 */
#include "IControl.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "IGEditorDelegate.h"
#include "IGraphics.h"
#include "IParam.h"
#include "WDL_String.h"

namespace iplug::igraphics
{

IControl::IControl(const IRECT& bounds, int paramIdx)
    : mRECT(bounds), mTargetRECT(bounds), mParamIdx(paramIdx)
{
}

void IControl::SetGraphics(IGraphics* graphics, int tag)
{
  mGraphics = graphics;
  mTag = tag;
  // Before a graphics object is set there is no delegate and GetParam returns null, so the value
  // syncs to the parameter here.
  if (const IParam* param = GetParam()) mValue = param->GetNormalized();
}

IGEditorDelegate* IControl::GetDelegate() const
{
  return mGraphics ? &mGraphics->GetDelegate() : nullptr;
}

const IParam* IControl::GetParam(int valIdx) const
{
  const IGEditorDelegate* delegate = GetDelegate();
  const int paramIdx = GetParamIdx(valIdx);
  return delegate && paramIdx != kNoParameter ? delegate->GetParam(paramIdx) : nullptr;
}

int IControl::GetValIdxForPos(float, float) const
{
  return 0;
}

double IControl::GetValue(int valIdx) const
{
  return valIdx == 0 ? mValue : 0.0;
}

void IControl::SetValue(double value, int valIdx)
{
  // kNoValIdx writes index 0, the only value; other indices are ignored.
  if (valIdx == 0 || valIdx == kNoValIdx) mValue = value;
}

void IControl::SetValueFromDelegate(double value, int valIdx)
{
  // An unchanged value skips the redraw; SetDirty(false) keeps the value from echoing back to the
  // delegate.
  if (GetValue(valIdx) == value) return;
  SetValue(value, valIdx);
  SetDirty(false, valIdx);
}

void IControl::SetValueFromUserInput(double value, int valIdx)
{
  SetValue(value, valIdx);
  SetDirty(true, valIdx);
}

void IControl::SetValueToDefault(int valIdx)
{
  if (const IParam* param = GetParam(valIdx < 0 ? 0 : valIdx))
  {
    SetValue(param->GetDefault(true), valIdx);
    SetDirty(true, valIdx);
  }
}

void IControl::SetDirty(bool triggerAction, int)
{
  mDirty = true;
  // A redraw is always flagged; sending needs triggerAction, a bound parameter and a graphics
  // object, and sends mValue whatever valIdx was.
  if (!triggerAction || mParamIdx == kNoParameter || !mGraphics) return;
  mGraphics->GetDelegate().SendParameterValueFromUI(mParamIdx, mValue);
  mGraphics->UpdatePeerControls(*this, mParamIdx);
}

void IControl::SnapToMouse(float x, float y, EDirection direction, const IRECT& bounds, int valIdx,
                           double minClip, double maxClip)
{
  const float cx = std::clamp(x, bounds.L, bounds.R);
  const float cy = std::clamp(y, bounds.T, bounds.B);
  // Vertical is inverted: bounds T=0, B=100 and y=25 give 0.75; points outside bounds clamp to the
  // nearest end.
  double v = direction == EDirection::Vertical ? 1.0 - static_cast<double>(cy - bounds.T) / bounds.H()
                                               : static_cast<double>(cx - bounds.L) / bounds.W();
  v = std::round(v / 0.001) * 0.001;
  SetValue(std::clamp(v, minClip, maxClip), valIdx);
  SetDirty(true, valIdx);
}

void IControl::PromptUserInput(int valIdx)
{
  const IParam* param = GetParam(valIdx);
  // mDisablePrompt starts true, so this does nothing until DisablePrompt(false).
  if (valIdx < 0 || !param || mDisablePrompt || !mGraphics) return;

  if (param->NDisplayTexts() > 0)
  {
    std::vector<std::string> items;
    for (int i = 0; i < param->NDisplayTexts(); ++i)
      items.emplace_back(param->GetDisplayText(i));
    // The menu item is the plain value's offset from the minimum, so minimum 1 and value 3 select
    // item 2; OnPopupMenuSelection maps back by adding the minimum.
    const int current = static_cast<int>(std::lround(param->Value() - param->GetMin()));
    mGraphics->CreatePopupMenu(*this, std::move(items), current, mRECT, valIdx);
    return;
  }
  WDL_String display;
  param->GetDisplay(display);
  mGraphics->CreateTextEntry(*this, mText, mRECT.GetCentredInside(40.f, 16.f), display.Get(), valIdx);
}

void IControl::OnTextEntryCompletion(const char* text, int valIdx)
{
  const IParam* param = GetParam(valIdx);
  if (!param) return;
  const double value = param->StringToValue(text);
  // A NaN result leaves the value unchanged; anything else is constrained to the range before
  // normalising.
  if (std::isnan(value)) return;
  SetValueFromUserInput(param->ToNormalized(param->Constrain(value)), valIdx);
}

void IControl::OnPopupMenuSelection(int itemIdx, int valIdx)
{
  const IParam* param = GetParam(valIdx);
  if (!param || itemIdx < 0) return;
  SetValueFromUserInput(param->ToNormalized(param->GetMin() + itemIdx), valIdx);
}

void IControl::SetDisabled(bool disable)
{
  if (mDisabled == disable) return;
  mDisabled = disable;
  mBlend.mWeight = disable ? 0.25f : 1.f;
  mDirty = true;
}

void IControl::OnMouseDown(float, float, const IMouseMod&) {}

void IControl::OnMouseUp(float, float, const IMouseMod&)
{
  if (mMouseDown && mHideCursorOnDrag && mGraphics) mGraphics->HideMouseCursor(false, true);
  mMouseDown = false;
  SetDirty(false);
}

void IControl::OnMouseDrag(float, float, float, float, const IMouseMod&) {}

void IControl::OnMouseDblClick(float, float, const IMouseMod&)
{
  SetValueToDefault();
}

void IControl::OnMouseWheel(float, float, const IMouseMod&, float) {}

void IControl::OnMouseOver(float, float, const IMouseMod&)
{
  if (!mMouseIsOver) mDirty = true;
  mMouseIsOver = true;
}

void IControl::OnMouseOut()
{
  if (mMouseIsOver) mDirty = true;
  mMouseIsOver = false;
}

int FrameForValue(double value, int nFrames)
{
  // Rounds to the nearest frame: 5 frames and 0.6 give 2.9, frame 3. Negative or NaN values pick
  // frame 1, the 1e9 cap keeps the cast in int range, and the min stops at the last frame.
  const double i = value * (nFrames - 1) + 0.5;
  if (!(i >= 0.0)) return 1;
  const int frame = static_cast<int>(std::min(i, 1e9)) + 1;
  return std::min(frame, nFrames);
}

} // namespace iplug::igraphics
