#include "ITextEntry.h"

#include "IControl.h"

namespace iplug::igraphics
{

namespace
{
constexpr float kMenuItemHeight = 20.f;

bool IsContinuationByte(char c)
{
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}
} // namespace

void ITextEntry::BeginText(IControl& control, int valIdx, const IRECT& rect, const IText& style,
                           std::string text)
{
  mControl = &control;
  mValIdx = valIdx;
  mIsMenu = false;
  mRECT = rect;
  mStyle = style;
  mText = std::move(text);
  mCaret = mText.size();
  mItems.clear();
  mHighlighted = -1;
}

void ITextEntry::BeginMenu(IControl& control, int valIdx, const IRECT& rect, std::vector<std::string> items,
                           int chosen, float maxBottom)
{
  mMenuAbove = rect.B + kMenuItemHeight * static_cast<float>(items.size()) > maxBottom;
  mControl = &control;
  mValIdx = valIdx;
  mIsMenu = true;
  mRECT = rect;
  mText.clear();
  mCaret = 0;
  mItems = std::move(items);
  mHighlighted = chosen >= 0 && chosen < static_cast<int>(mItems.size()) ? chosen : -1;
}

void ITextEntry::OnText(const char* utf8)
{
  if (!IsActive() || mIsMenu || !utf8) return;
  const std::string insert(utf8);
  mText.insert(mCaret, insert);
  mCaret += insert.size();
}

void ITextEntry::OnKey(EKey key)
{
  if (!IsActive()) return;
  const int nItems = static_cast<int>(mItems.size());
  switch (key)
  {
  case EKey::Enter:
    Commit();
    return;
  case EKey::Escape:
    Cancel();
    return;
  case EKey::Up:
    if (mIsMenu && nItems > 0) mHighlighted = mHighlighted <= 0 ? 0 : mHighlighted - 1;
    return;
  case EKey::Down:
    if (mIsMenu && nItems > 0) mHighlighted = mHighlighted + 1 >= nItems ? nItems - 1 : mHighlighted + 1;
    return;
  default:
    break;
  }
  if (mIsMenu) return;
  switch (key)
  {
  case EKey::Backspace:
    while (mCaret > 0)
    {
      const bool start = !IsContinuationByte(mText[--mCaret]);
      mText.erase(mCaret, 1);
      if (start) break;
    }
    break;
  case EKey::Delete:
    if (mCaret < mText.size())
    {
      size_t end = mCaret + 1;
      while (end < mText.size() && IsContinuationByte(mText[end]))
        ++end;
      mText.erase(mCaret, end - mCaret);
    }
    break;
  case EKey::Left:
    while (mCaret > 0 && IsContinuationByte(mText[--mCaret]))
    {
    }
    break;
  case EKey::Right:
    if (mCaret < mText.size()) ++mCaret;
    while (mCaret < mText.size() && IsContinuationByte(mText[mCaret]))
      ++mCaret;
    break;
  case EKey::Home:
    mCaret = 0;
    break;
  case EKey::End:
    mCaret = mText.size();
    break;
  default:
    break;
  }
}

void ITextEntry::ChooseMenuItem(int itemIdx)
{
  if (!IsActive() || !mIsMenu) return;
  if (itemIdx < 0 || itemIdx >= static_cast<int>(mItems.size()))
  {
    Cancel();
    return;
  }
  IControl* control = mControl;
  const int valIdx = mValIdx;
  End();
  control->OnPopupMenuSelection(itemIdx, valIdx);
}

void ITextEntry::Commit()
{
  if (!IsActive()) return;
  if (mIsMenu)
  {
    ChooseMenuItem(mHighlighted);
    return;
  }
  IControl* control = mControl;
  const int valIdx = mValIdx;
  const std::string text = mText;
  End();
  control->OnTextEntryCompletion(text.c_str(), valIdx);
}

void ITextEntry::Cancel()
{
  End();
}

void ITextEntry::End()
{
  mControl = nullptr;
  mIsMenu = false;
  mItems.clear();
  mText.clear();
  mCaret = 0;
  mHighlighted = -1;
}

IRECT ITextEntry::GetMenuItemRECT(int itemIdx) const
{
  const float w = mRECT.W() < 90.f ? 90.f : mRECT.W();
  const float first = mMenuAbove ? mRECT.T - kMenuItemHeight * static_cast<float>(mItems.size()) : mRECT.B;
  const float top = first + kMenuItemHeight * static_cast<float>(itemIdx);
  return {mRECT.L, top, mRECT.L + w, top + kMenuItemHeight};
}

IRECT ITextEntry::GetDrawRECT() const
{
  if (!IsActive()) return {};
  if (!mIsMenu) return mRECT;
  IRECT all;
  for (int i = 0; i < static_cast<int>(mItems.size()); ++i)
    all = all.Union(GetMenuItemRECT(i));
  return all;
}

int ITextEntry::MenuItemAt(float x, float y) const
{
  for (int i = 0; i < static_cast<int>(mItems.size()); ++i)
    if (GetMenuItemRECT(i).Contains(x, y)) return i;
  return -1;
}

} // namespace iplug::igraphics
