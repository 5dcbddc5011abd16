#pragma once

#include <functional>
#include <memory>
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
  Escape,
  SelectAll // Ctrl+A
};

/** Value entry for a control: either a one-line text field or a menu of choices. Holds no window: a window
 * layer (or a test) feeds it keys, characters and clicks, and the graphics object draws it over the editor.
 * On completion it hands the result to the control that asked. User-interface thread only.
 *
 * The text field opens with its whole text selected, so that typing replaces it; the arrow keys and
 * Home/End move the caret and drop the selection (with Shift they extend it), Backspace and Delete remove a
 * selection, a click places the caret. Text wider than the field scrolls so that the caret stays in view. */
class ITextEntry
{
public:
  /** Width in points of UTF-8 text drawn in a style. */
  using TextMeasure = std::function<float(const IText& style, const char* utf8)>;

  ITextEntry();
  ~ITextEntry();
  ITextEntry(const ITextEntry&) = delete;
  ITextEntry& operator=(const ITextEntry&) = delete;

  bool IsActive() const { return mControl != nullptr; }
  bool IsMenu() const { return mIsMenu; }

  void BeginText(IControl& control, int valIdx, const IRECT& rect, const IText& style, std::string text);
  /** The menu opens under rect, or above it when it would reach below maxBottom. */
  void BeginMenu(IControl& control, int valIdx, const IRECT& rect, std::vector<std::string> items, int chosen,
                 float maxBottom);

  /** Typed UTF-8 text: replaces the selection, or goes in at the caret (text field only). Malformed
   * sequences are left out. */
  void OnText(const char* utf8);
  /** One typed UTF-16 unit, as hosts and Windows hand them over: the two halves of a surrogate pair arrive
   * one at a time and make one character; a half without its partner is dropped. */
  void OnUTF16(char16_t unit);
  /** Editing and navigation; Enter completes, Escape cancels. With shift, Left, Right, Home and End extend
   * the selection. */
  void OnKey(EKey key, bool shift = false);
  /** A click at x (points) in the text field: the caret goes to the nearest character boundary. */
  void OnClick(float x, const TextMeasure& measure);
  /** Completes a menu with the given item. */
  void ChooseMenuItem(int itemIdx);
  /** The text field's text or the menu's highlighted item goes to the control. */
  void Commit();
  void Cancel();

  const IControl* GetControl() const { return mControl; }
  const IRECT& GetRECT() const { return mRECT; }
  const IText& GetStyle() const { return mStyle; }
  const std::string& GetText() const { return mText; }
  /** Caret and selection as byte offsets into GetText(); the selection is empty when its ends are equal. */
  size_t GetCaret() const;
  size_t GetSelectionStart() const;
  size_t GetSelectionEnd() const;
  bool HasSelection() const { return GetSelectionStart() != GetSelectionEnd(); }
  /** Where a byte offset of the text lies (points) as the field draws it: centred in the field, or, when
   * the text is wider than the field, where the last ScrollToCaret put it. */
  float GetTextX(size_t byteOffset, const TextMeasure& measure) const;
  /** Scrolls text wider than the field so that the caret lies inside it, moving as little as it can; text
   * that is selected whole stays centred. */
  void ScrollToCaret(const TextMeasure& measure);
  const std::vector<std::string>& GetMenuItems() const { return mItems; }
  int GetHighlighted() const { return mHighlighted; }
  /** The rectangle of a menu item, under the control it belongs to. */
  IRECT GetMenuItemRECT(int itemIdx) const;
  /** Everything the entry covers when drawn: the field, or all menu items. */
  IRECT GetDrawRECT() const;
  /** The menu item at a point, or -1. */
  int MenuItemAt(float x, float y) const;

private:
  struct Editing; // the characters and stb_textedit's state

  void End();
  /** After an edit: the UTF-8 text from the characters. */
  void SyncText();

  IControl* mControl = nullptr;
  int mValIdx = 0;
  bool mIsMenu = false;
  IRECT mRECT;
  IText mStyle;
  std::string mText;
  std::unique_ptr<Editing> mEditing;
  char16_t mHighSurrogate = 0; // the first half of a pair whose second half has not come yet
  float mTextOffset = 0.f;     // where text wider than the field starts, in points from its left edge
  std::vector<std::string> mItems;
  int mHighlighted = -1;
  bool mMenuAbove = false;
};

} // namespace iplug::igraphics
