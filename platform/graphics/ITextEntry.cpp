/*
 * Drives a control's value entry, either a one-line text field or a menu of items. The field's
 * text is held twice: as code points in Editing, which stb_textedit edits through the adapter
 * functions and macros below, and as UTF-8 in mText, which SyncText rebuilds after each edit.
 * Caret and selection are read back by turning code-point positions into byte offsets. Characters
 * arrive as UTF-8 through OnText or as UTF-16 units through OnUTF16, keys through OnKey, and
 * clicks through OnClick, which needs a measure callback to map x to a character. BeginText or
 * BeginMenu sets mControl, which makes the entry active; Commit, ChooseMenuItem and Cancel clear
 * all state through End, and the first two then pass the result to the control.
 */
#include "ITextEntry.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "IControl.h"
#include "UTF8.h"

// The text field's editing (selection, caret moves, deletion, placing the caret by a click) is
// stb_textedit's, on the field's characters as code points.
#define STB_TEXTEDIT_CHARTYPE char32_t
#include "stb_textedit.h"

namespace
{
using iplug::igraphics::AppendUTF8;
using iplug::igraphics::DecodeUTF8;
using iplug::igraphics::IText;
using iplug::igraphics::ITextEntry;
using iplug::igraphics::UTF8Length;

/** What stb_textedit edits: the characters and, while a click is placed, how the field draws them. */
struct EditedText
{
  // One element per code point; every position stb_textedit reports is an index into this string.
  std::u32string chars;
  float left = 0.f; // points, where the first character starts
  // measure and style are set only while OnClick runs; at every other time they are null and every
  // width measures 0.
  const ITextEntry::TextMeasure* measure = nullptr;
  const IText* style = nullptr;
};

// stb_textedit's keys: a character is its code point; the editing keys lie above every code point.
constexpr int kCodePointLimit = 0x110000;
enum EStbKey : int
{
  kKeyLeft = kCodePointLimit,
  kKeyRight,
  kKeyUp,
  kKeyDown,
  kKeyPageUp,
  kKeyPageDown,
  kKeyLineStart,
  kKeyLineEnd,
  kKeyTextStart,
  kKeyTextEnd,
  kKeyDelete,
  kKeyBackspace,
  kKeyUndo,
  kKeyRedo,
  // ORed onto a key code; it lies above kKeyRedo, so the flag and the key survive together.
  kKeyShift = 0x400000 // a flag
};

// Encodes the first n code points; the caller guarantees n is within chars.
std::string ToUTF8(const char32_t* chars, size_t n)
{
  std::string out;
  for (size_t i = 0; i < n; ++i)
    AppendUTF8(out, chars[i]);
  return out;
}

/** Code points of UTF-8 text; malformed bytes are left out. */
std::u32string FromUTF8(const char* text)
{
  std::u32string out;
  while (*text)
  {
    char32_t c = 0;
    const size_t n = DecodeUTF8(text, c);
    if (n > 0) out += c;
    // A malformed byte is skipped one at a time so the loop always advances; "a\xFFb" gives {a,
    // b}.
    text += n > 0 ? n : 1;
  }
  return out;
}

float PrefixWidth(const EditedText& t, int n)
{
  if (n <= 0 || !t.measure) return 0.f;
  // Measures the first n characters as UTF-8, so n equal to the length gives the whole text's
  // width.
  return (*t.measure)(*t.style, ToUTF8(t.chars.data(), static_cast<size_t>(n)).c_str());
}

// --- What stb_textedit asks of the edited text ---

int Length(const EditedText* t)
{
  return static_cast<int>(t->chars.size());
}

/** One row: the field is a single line. */
void LayoutRow(StbTexteditRow* row, EditedText* t, int start)
{
  row->x0 = t->left;
  // The single row spans from where the text starts to the end of its full width.
  row->x1 = t->left + PrefixWidth(*t, Length(t));
  // A row one unit tall from 0, which holds the y of 0 that OnClick passes to stb_textedit_click.
  row->baseline_y_delta = 1.f;
  row->ymin = 0.f;
  row->ymax = 1.f;
  // Counts from start to the end, since everything is on this one row.
  row->num_chars = Length(t) - start;
}

/** Measured as prefixes, so that kerning with the previous character counts. */
float CharWidth(EditedText* t, int rowStart, int i)
{
  // The width of character i is the difference of two prefix widths: if "A" measures 7 and "AV"
  // 13, V counts as 6.
  return PrefixWidth(*t, rowStart + i + 1) - PrefixWidth(*t, rowStart + i);
}

void DeleteChars(EditedText* t, int at, int n)
{
  t->chars.erase(static_cast<size_t>(at), static_cast<size_t>(n));
}

bool InsertChars(EditedText* t, int at, const char32_t* chars, int n)
{
  t->chars.insert(static_cast<size_t>(at), chars, static_cast<size_t>(n));
  // Always reports success, so stb_textedit puts no limit on length.
  return true;
}
} // namespace

#define STB_TEXTEDIT_STRING EditedText
#define STB_TEXTEDIT_STRINGLEN(t) Length(t)
#define STB_TEXTEDIT_LAYOUTROW(row, t, start) LayoutRow(row, t, start)
#define STB_TEXTEDIT_GETWIDTH(t, rowStart, i) CharWidth(t, rowStart, i)
// A code below the limit is typed as that character; the editing keys map to -1, so stb_textedit
// handles them as commands.
#define STB_TEXTEDIT_KEYTOTEXT(key) ((key) < kCodePointLimit ? (key) : -1)
#define STB_TEXTEDIT_GETCHAR(t, i) static_cast<int>((t)->chars[static_cast<size_t>(i)])
#define STB_TEXTEDIT_NEWLINE '\n'
#define STB_TEXTEDIT_DELETECHARS(t, at, n) DeleteChars(t, at, n)
#define STB_TEXTEDIT_INSERTCHARS(t, at, chars, n) InsertChars(t, at, chars, n)
#define STB_TEXTEDIT_K_SHIFT kKeyShift
#define STB_TEXTEDIT_K_LEFT kKeyLeft
#define STB_TEXTEDIT_K_RIGHT kKeyRight
#define STB_TEXTEDIT_K_UP kKeyUp
#define STB_TEXTEDIT_K_DOWN kKeyDown
#define STB_TEXTEDIT_K_PGUP kKeyPageUp
#define STB_TEXTEDIT_K_PGDOWN kKeyPageDown
#define STB_TEXTEDIT_K_LINESTART kKeyLineStart
#define STB_TEXTEDIT_K_LINEEND kKeyLineEnd
#define STB_TEXTEDIT_K_TEXTSTART kKeyTextStart
#define STB_TEXTEDIT_K_TEXTEND kKeyTextEnd
#define STB_TEXTEDIT_K_DELETE kKeyDelete
#define STB_TEXTEDIT_K_BACKSPACE kKeyBackspace
#define STB_TEXTEDIT_K_UNDO kKeyUndo
#define STB_TEXTEDIT_K_REDO kKeyRedo
#define STB_TEXTEDIT_memmove std::memmove
#define STB_TEXTEDIT_IMPLEMENTATION
#include "stb_textedit.h"

namespace iplug::igraphics
{

// Declared only in the header, so stb_textedit's types stay inside this file.
struct ITextEntry::Editing
{
  EditedText text;
  STB_TexteditState state{};

  /** Byte offset in the UTF-8 text of a character position. */
  size_t ByteOffset(int position) const
  {
    // position is clamped to [0, size]; for {'a', U+00E9, 'b'} position 2 gives 1 + 2 = 3 bytes.
    const size_t end = std::min(static_cast<size_t>(std::max(position, 0)), text.chars.size());
    size_t bytes = 0;
    for (size_t i = 0; i < end; ++i)
      bytes += UTF8Length(text.chars[i]);
    return bytes;
  }

  void Reset(std::u32string chars)
  {
    text.chars = std::move(chars);
    // 1 puts stb_textedit in single-line mode and clears caret, selection and undo.
    stb_textedit_initialize_state(&state, 1);
  }
};

namespace
{
constexpr float kMenuItemHeight = 20.f;
constexpr float kScrolledTextInset = 2.f; // points kept between long text's caret and the field's edges

bool IsHighSurrogate(char16_t unit)
{
  return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char16_t unit)
{
  return unit >= 0xDC00 && unit <= 0xDFFF;
}
} // namespace

ITextEntry::ITextEntry() : mEditing(std::make_unique<Editing>())
{
  mEditing->Reset({});
}

ITextEntry::~ITextEntry() = default;

void ITextEntry::BeginText(IControl& control, int valIdx, const IRECT& rect, const IText& style,
                           std::string text)
{
  mControl = &control;
  mValIdx = valIdx;
  mIsMenu = false;
  mRECT = rect;
  mStyle = style;
  mHighSurrogate = 0;
  mTextOffset = 0.f;
  // SelectAll takes effect only because mControl and mIsMenu were set above; OnKey ignores keys
  // while inactive or in a menu.
  mEditing->Reset(FromUTF8(text.c_str()));
  OnKey(EKey::SelectAll);
  SyncText();
  mItems.clear();
  mHighlighted = -1;
}

void ITextEntry::BeginMenu(IControl& control, int valIdx, const IRECT& rect, std::vector<std::string> items,
                           int chosen, float maxBottom)
{
  // Decided before items is moved; with rect.B 300, six items need 120 points and reach 420, so
  // with maxBottom 400 the menu opens above.
  mMenuAbove = rect.B + kMenuItemHeight * static_cast<float>(items.size()) > maxBottom;
  mControl = &control;
  mValIdx = valIdx;
  mIsMenu = true;
  mRECT = rect;
  mEditing->Reset({});
  mText.clear();
  mItems = std::move(items);
  // A chosen index outside the items leaves nothing highlighted.
  mHighlighted = chosen >= 0 && chosen < static_cast<int>(mItems.size()) ? chosen : -1;
}

void ITextEntry::SyncText()
{
  mText = ToUTF8(mEditing->text.chars.data(), mEditing->text.chars.size());
}

void ITextEntry::OnText(const char* utf8)
{
  mHighSurrogate = 0;
  // Clearing the pending high half first means any text arriving between the two halves of a pair
  // breaks the pair.
  if (!IsActive() || mIsMenu || !utf8) return;
  for (const char32_t c : FromUTF8(utf8))
    if (c >= 0x20 && c != 0x7F) stb_textedit_key(&mEditing->text, &mEditing->state, static_cast<int>(c));
  SyncText();
}

void ITextEntry::OnUTF16(char16_t unit)
{
  // Kept before clearing, so a high half pairs only with the very next unit; if that unit is no
  // low half, the high half is lost.
  const char16_t high = mHighSurrogate;
  mHighSurrogate = 0;
  if (!IsActive() || mIsMenu) return;
  char32_t c = unit;
  if (IsHighSurrogate(unit))
  {
    mHighSurrogate = unit;
    return;
  }
  if (IsLowSurrogate(unit))
  {
    if (!high) return;
    // D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    c = 0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) + (static_cast<char32_t>(unit) - 0xDC00);
  }
  std::string utf8;
  AppendUTF8(utf8, c);
  OnText(utf8.c_str());
}

void ITextEntry::OnKey(EKey key, bool shift)
{
  mHighSurrogate = 0;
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
    // Up from no highlight (-1) lands on item 0 and stops there.
    if (mIsMenu && nItems > 0) mHighlighted = mHighlighted <= 0 ? 0 : mHighlighted - 1;
    return;
  case EKey::Down:
    // Down from -1 goes to item 0 and stops at the last item.
    if (mIsMenu && nItems > 0) mHighlighted = mHighlighted + 1 >= nItems ? nItems - 1 : mHighlighted + 1;
    return;
  default:
    break;
  }
  // Every other key does nothing in a menu.
  if (mIsMenu) return;

  STB_TexteditState& state = mEditing->state;
  int stbKey = 0;
  switch (key)
  {
  case EKey::SelectAll:
    // Selection runs from 0 to the length, with the caret at the end.
    state.select_start = 0;
    state.select_end = state.cursor = Length(&mEditing->text);
    return;
  case EKey::Backspace:
    stbKey = kKeyBackspace;
    break;
  case EKey::Delete:
    stbKey = kKeyDelete;
    break;
  case EKey::Left:
    stbKey = kKeyLeft;
    break;
  case EKey::Right:
    stbKey = kKeyRight;
    break;
  case EKey::Home:
    stbKey = kKeyLineStart;
    break;
  case EKey::End:
    stbKey = kKeyLineEnd;
    break;
  default:
    return;
  }
  // Shift changes only the movement keys; shift with Backspace or Delete acts as without it.
  const bool moves = key == EKey::Left || key == EKey::Right || key == EKey::Home || key == EKey::End;
  if (shift && moves) stbKey |= kKeyShift;
  stb_textedit_key(&mEditing->text, &state, stbKey);
  SyncText();
}

void ITextEntry::OnClick(float x, const TextMeasure& measure)
{
  if (!IsActive() || mIsMenu) return;
  EditedText& text = mEditing->text;
  // Uses the drawn position of the text's start, so the click's x and the character layout share
  // one coordinate system; this relies on mText being current.
  text.left = GetTextX(0, measure);
  text.measure = &measure;
  text.style = &mStyle;
  stb_textedit_click(&text, &mEditing->state, x, 0.f);
  // measure is a reference to the caller's object, so the pointers are not kept past this call.
  text.measure = nullptr;
  text.style = nullptr;
}

size_t ITextEntry::GetCaret() const
{
  return mEditing->ByteOffset(mEditing->state.cursor);
}

size_t ITextEntry::GetSelectionStart() const
{
  // select_start can lie after select_end when a selection was extended leftwards, so the smaller
  // end is taken.
  return mEditing->ByteOffset(std::min(mEditing->state.select_start, mEditing->state.select_end));
}

size_t ITextEntry::GetSelectionEnd() const
{
  return mEditing->ByteOffset(std::max(mEditing->state.select_start, mEditing->state.select_end));
}

float ITextEntry::GetTextX(size_t byteOffset, const TextMeasure& measure) const
{
  const float width = measure(mStyle, mText.c_str());
  // Text that fits is centred: field L 0, W 100, width 60 gives left 20; wider text starts at L
  // plus the last scroll offset.
  const float left = width <= mRECT.W() ? mRECT.MW() - 0.5f * width : mRECT.L + mTextOffset;
  return byteOffset == 0 ? left : left + measure(mStyle, mText.substr(0, byteOffset).c_str());
}

void ITextEntry::ScrollToCaret(const TextMeasure& measure)
{
  const float fieldW = mRECT.W();
  const float width = measure(mStyle, mText.c_str());
  if (!IsActive() || mIsMenu || width <= fieldW) return; // centred
  // Selected whole, as the field opens, the text stays centred: a number a little too wide loses a sliver
  // on either side rather than a digit on one.
  if (GetSelectionStart() == 0 && GetSelectionEnd() == mText.size())
  {
    // The offset is negative and cuts equal amounts from both sides: field 100, text 120 gives
    // -10.
    mTextOffset = 0.5f * (fieldW - width);
    return;
  }
  const size_t caret = GetCaret();
  // The caret's distance in points from the start of the text.
  const float caretX = caret == 0 ? 0.f : measure(mStyle, mText.substr(0, caret).c_str());
  // Just far enough that the caret shows, and no empty room after the end of the text.
  mTextOffset =
      std::max(kScrolledTextInset - caretX, std::min(mTextOffset, fieldW - kScrolledTextInset - caretX));
  mTextOffset = std::max(fieldW - kScrolledTextInset - width, std::min(mTextOffset, kScrolledTextInset));
}

void ITextEntry::ChooseMenuItem(int itemIdx)
{
  if (!IsActive() || !mIsMenu) return;
  if (itemIdx < 0 || itemIdx >= static_cast<int>(mItems.size()))
  {
    Cancel();
    return;
  }
  // Copied because End clears them; the control hears the choice only after the entry is already
  // inactive.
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
    // With nothing highlighted (-1), ChooseMenuItem cancels instead of choosing.
    ChooseMenuItem(mHighlighted);
    return;
  }
  IControl* control = mControl;
  const int valIdx = mValIdx;
  // Copied because End clears mText before the control is called.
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
  mHighSurrogate = 0;
  mTextOffset = 0.f;
  mIsMenu = false;
  mItems.clear();
  mEditing->Reset({});
  mText.clear();
  mHighlighted = -1;
}

IRECT ITextEntry::GetMenuItemRECT(int itemIdx) const
{
  // Menu items are never narrower than 90 points.
  const float w = mRECT.W() < 90.f ? 90.f : mRECT.W();
  // Above the control, the first item starts so that the last ends at rect.T: T 100 with three
  // items starts at 40.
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
