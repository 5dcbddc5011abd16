#pragma once

#include <string>
#include <vector>

#include "IGraphicsStructs.h"

namespace iplug::igraphics
{

class IControl;

/** Keys a window layer passes to value entry. */
enum class EKey
{
  Backspace,
  Delete,
  Left,
  Right,
  Home,
  End,
  Up,
  Down,
  Enter,
  Escape
};

/** Value entry for a control: either a one-line text field or a menu of choices. Holds no window: a window
 * layer (or a test) feeds it keys and characters and the graphics object draws it over the editor. On
 * completion it hands the result to the control that asked. User-interface thread only. */
class ITextEntry
{
public:
  bool IsActive() const { return mControl != nullptr; }
  bool IsMenu() const { return mIsMenu; }

  void BeginText(IControl& control, int valIdx, const IRECT& rect, const IText& style, std::string text);
  /** The menu opens under rect, or above it when it would reach below maxBottom. */
  void BeginMenu(IControl& control, int valIdx, const IRECT& rect, std::vector<std::string> items, int chosen,
                 float maxBottom);

  /** Typed UTF-8 text at the caret (text field only). */
  void OnText(const char* utf8);
  /** Editing and navigation; Enter completes, Escape cancels. */
  void OnKey(EKey key);
  /** Completes a menu with the given item. */
  void ChooseMenuItem(int itemIdx);
  /** The text field's text or the menu's highlighted item goes to the control. */
  void Commit();
  void Cancel();

  const IControl* GetControl() const { return mControl; }
  const IRECT& GetRECT() const { return mRECT; }
  const IText& GetStyle() const { return mStyle; }
  const std::string& GetText() const { return mText; }
  size_t GetCaret() const { return mCaret; }
  const std::vector<std::string>& GetMenuItems() const { return mItems; }
  int GetHighlighted() const { return mHighlighted; }
  /** The rectangle of a menu item, under the control it belongs to. */
  IRECT GetMenuItemRECT(int itemIdx) const;
  /** Everything the entry covers when drawn: the field, or all menu items. */
  IRECT GetDrawRECT() const;
  /** The menu item at a point, or -1. */
  int MenuItemAt(float x, float y) const;

private:
  void End();

  IControl* mControl = nullptr;
  int mValIdx = 0;
  bool mIsMenu = false;
  IRECT mRECT;
  IText mStyle;
  std::string mText;
  size_t mCaret = 0;
  std::vector<std::string> mItems;
  int mHighlighted = -1;
  bool mMenuAbove = false;
};

} // namespace iplug::igraphics
