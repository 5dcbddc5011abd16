#pragma once

#include <string>
#include <vector>

#include "IControl.h"

namespace iplug::igraphics
{

/** A group of options drawn as vectors: one pressable button per option with the option's name beside it,
 * laid out along a direction. Selecting option i of n sets the value i / (n - 1). */
class IVRadioButtonControl : public IControl
{
public:
  IVRadioButtonControl(const IRECT& bounds, int paramIdx, const std::vector<std::string>& options,
                       const char* label, const IVStyle& style, EVShape shape, EDirection direction,
                       float buttonSize);

  void Draw(IGraphics& g) override;
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  /** A double-click chooses the option under the mouse, as a click does; never the parameter's default. */
  void OnMouseDblClick(float x, float y, const IMouseMod& mod) override { OnMouseDown(x, y, mod); }
  void OnMouseOver(float x, float y, const IMouseMod& mod) override;
  void OnMouseOut() override;

  int NOptions() const { return static_cast<int>(mOptions.size()); }
  /** The option shown as selected. */
  int GetSelectedIdx() const;
  /** The cell of option i; the button sits at its left, the name beside it. */
  IRECT GetOptionRECT(int i) const;
  IRECT GetButtonRECT(int i) const;
  const IVStyle& GetStyle() const { return mStyle; }

private:
  int OptionAt(float x, float y) const;

  std::vector<std::string> mOptions;
  std::string mLabel;
  IVStyle mStyle;
  EVShape mShape;
  EDirection mDirection;
  float mButtonSize;
  int mMouseOverOption = -1;
};

} // namespace iplug::igraphics
