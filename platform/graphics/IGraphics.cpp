/*
 * Runs the platform-independent side of the editor. It owns the background, the attached controls
 * and the corner resizer, loads bitmaps through a cache, routes mouse events to controls while
 * bracketing parameter gestures with the delegate, and draws frames through the backend.
 * ForAllControls visits the background, then the controls in attach order, then the resizer, which
 * is also the drawing order. GetMouseControl searches the other way, resizer first. The text entry
 * stands above all controls: it sees clicks first and is drawn last. mLastDrawn remembers where it
 * was drawn, so IsDirty repaints that place after it closes.
 */
#include "IGraphics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "IBitmapControls.h"
#include "ICornerResizerControl.h"
#include "IGEditorDelegate.h"

namespace iplug::igraphics
{

namespace
{
/** "Knob.png" at scale 2 is "Knob@2x.png". */
std::string ScaledName(const std::string& name, int scale)
{
  const size_t dot = name.rfind('.');
  const std::string base = dot == std::string::npos ? name : name.substr(0, dot);
  const std::string ext = dot == std::string::npos ? "" : name.substr(dot);
  char buffer[1024];
  std::snprintf(buffer, sizeof buffer, "%s@%dx%s", base.c_str(), scale, ext.c_str());
  return buffer;
}

std::string Extension(const std::string& name)
{
  const size_t dot = name.rfind('.');
  // Returns the extension without its dot: "Knob.png" gives "png", and a dotless name gives "".
  return dot == std::string::npos ? "" : name.substr(dot + 1);
}

// Selected text in the value field: black on light blue, as desktop text fields show it.
constexpr IColor kSelectionColor(255, 166, 206, 255);
} // namespace

IGraphics::IGraphics(IGEditorDelegate& delegate, int width, int height, int fps, float scale,
                     std::unique_ptr<IDrawBackend> backend)
    : mDelegate(delegate), mBackend(std::move(backend)), mWidth(width), mHeight(height), mFPS(fps),
      mDrawScale(scale)
{
}

IGraphics::~IGraphics() = default;

void* IGraphics::OpenWindow(void*)
{
  // mLaidOut limits layout to once per graphics object, even if OpenWindow runs again. The
  // delegate makes a fresh object for each opening after a close.
  if (!mLaidOut)
  {
    mLaidOut = true;
    mDelegate.LayoutUI(this);
  }
  return nullptr;
}

void IGraphics::HideMouseCursor(bool, bool) {}

int IGraphics::WindowWidth() const
{
  // Window pixels are points times draw scale times screen scale, rounded: 300 points at draw
  // scale 1.5 on a 2x screen gives 900 pixels.
  return static_cast<int>(std::lround(static_cast<double>(mWidth) * mDrawScale * mScreenScale));
}

int IGraphics::WindowHeight() const
{
  return static_cast<int>(std::lround(static_cast<double>(mHeight) * mDrawScale * mScreenScale));
}

void IGraphics::SetScaleConstraints(float lo, float hi)
{
  // Argument order does not matter: (2, 0.5) gives the same limits as (0.5, 2).
  mMinScale = std::min(lo, hi);
  mMaxScale = std::max(lo, hi);
}

void IGraphics::Resize(int width, int height, float scale)
{
  // A NaN scale keeps the current one, so a caller can change only the size. The result is then
  // clamped: with the default limits 0.5 to 2, a request of 3 becomes 2.
  if (std::isnan(scale)) scale = mDrawScale;
  scale = std::clamp(scale, mMinScale, mMaxScale);
  // Only a change of the clamped scale makes every control rescale and become dirty. A size change
  // alone touches no control.
  const bool rescaled = scale != mDrawScale;
  mWidth = width;
  mHeight = height;
  mDrawScale = scale;
  if (rescaled)
    ForAllControls(
        [](IControl& c)
        {
          c.OnRescale();
          c.SetDirty(false);
        });
}

// --- Resources ---

IBitmap IGraphics::LoadBitmap(const char* name, int nStates, bool framesAreHorizontal, int targetScale)
{
  const std::string fileName = name ? name : "";
  // The key includes frame count and orientation, so one file loaded with 1 frame and with 3
  // frames gives separate entries, such as "Knob.png#3v".
  const std::string key = fileName + "#" + std::to_string(nStates) + (framesAreHorizontal ? "h" : "v");
  if (auto found = mBitmapCache.find(key); found != mBitmapCache.end()) return found->second;

  // The default target is the screen scale rounded up, at least 1: a 1.5 screen asks for the @2x
  // file first.
  if (targetScale <= 0) targetScale = std::max(1, static_cast<int>(std::ceil(mScreenScale)));
  // The target first, then sharper files, then coarser ones.
  std::vector<int> scales;
  // With target 2 the order is 2, 3, 4, then 1. Scales above 4 are never tried.
  for (int s = targetScale; s <= 4; ++s)
    scales.push_back(s);
  for (int s = targetScale - 1; s >= 1; --s)
    scales.push_back(s);

  for (int scale : scales)
  {
    PixelImage pixels;
    if (!LoadImageResource(ScaledName(fileName, scale), Extension(fileName), pixels)) continue;
    // The bitmap records the scale of the file actually found, which DrawBitmap uses to turn pixel
    // offsets into points.
    IBitmap bitmap(mBackend->CreateBitmap(pixels, scale), nStates, framesAreHorizontal, fileName);
    mBitmapCache.emplace(key, bitmap);
    return bitmap;
  }
  // A miss is not cached, so a later call searches for the files again.
  return IBitmap{}; // not found: controls draw nothing of it
}

bool IGraphics::LoadImageResource(const std::string& name, const std::string& type, PixelImage& out) const
{
  const std::string path = LocateResource(name, type);
  return !path.empty() && DecodePNGFile(path, out);
}

bool IGraphics::LoadFont(const char* fontID, const char* fileName)
{
  const std::string path = LocateResource(fileName ? fileName : "", "ttf");
  return !path.empty() && mBackend->LoadFont(fontID ? fontID : "", path);
}

// --- Controls ---

void IGraphics::AttachBackground(const char* fileName)
{
  // The background lives outside mControls. NControls never counts it, GetControl never returns
  // it, and it ignores the mouse, so it is only drawn, always first.
  mBackground = std::make_unique<IBitmapControl>(0.f, 0.f, LoadBitmap(fileName, 1), kNoParameter);
  mBackground->SetGraphics(this, kNoTag);
  mBackground->SetIgnoreMouse(true);
}

void IGraphics::AttachCornerResizer(EUIResizerMode mode, bool layoutOnResize, const IColor& color,
                                    const IColor& mouseOverColor, const IColor& dragColor, float size)
{
  // The resizer is a size-by-size square in the bottom-right corner of the current size in points:
  // at 400 by 300 with size 20 it spans 380 to 400 by 280 to 300.
  const IRECT bounds{static_cast<float>(mWidth) - size, static_cast<float>(mHeight) - size,
                     static_cast<float>(mWidth), static_cast<float>(mHeight)};
  mCornerResizer = std::make_unique<ICornerResizerControl>(bounds, size, color, mouseOverColor, dragColor,
                                                           mode, layoutOnResize);
  mCornerResizer->SetGraphics(this, kNoTag);
}

IControl* IGraphics::AttachControl(IControl* control, int tag, const char*)
{
  // Ownership is taken before any call on the control, so the list frees it even if a later hook
  // throws.
  std::unique_ptr<IControl> owned(control);
  mControls.push_back(std::move(owned));
  // SetGraphics runs before OnAttached and OnResize so those hooks can already reach this graphics
  // object.
  control->SetGraphics(this, tag);
  control->OnAttached();
  control->OnResize();
  return control;
}

IControl* IGraphics::GetControl(int idx) const
{
  return idx >= 0 && idx < NControls() ? mControls[static_cast<size_t>(idx)].get() : nullptr;
}

IControl* IGraphics::GetControlWithTag(int tag) const
{
  // kNoTag never matches, although every untagged control carries it.
  if (tag == kNoTag) return nullptr;
  for (const auto& c : mControls)
    if (c->GetTag() == tag) return c.get();
  return nullptr;
}

void IGraphics::DisableControl(int paramIdx, bool disable)
{
  for (const auto& c : mControls)
    if (c->GetParamIdx() == paramIdx) c->SetDisabled(disable);
}

void IGraphics::SetControlValuesFromDelegate(int paramIdx, double normalizedValue)
{
  for (const auto& c : mControls)
    if (c->GetParamIdx() == paramIdx) c->SetValueFromDelegate(normalizedValue);
}

void IGraphics::UpdatePeerControls(const IControl& source, int paramIdx)
{
  // The source itself is skipped; each peer takes the source's current value.
  for (const auto& c : mControls)
    if (c.get() != &source && c->GetParamIdx() == paramIdx) c->SetValueFromDelegate(source.GetValue());
}

template <typename Fn> void IGraphics::ForAllControls(Fn fn) const
{
  if (mBackground) fn(*mBackground);
  for (const auto& c : mControls)
    fn(*c);
  if (mCornerResizer) fn(*mCornerResizer);
}

// --- Mouse dispatch ---

IControl* IGraphics::GetMouseControl(float x, float y) const
{
  auto usable = [x, y](const IControl* c)
  { return c && !c->IsDisabled() && !c->GetIgnoreMouse() && c->IsHit(x, y); };
  // The resizer wins over every control. After it, controls are searched last-attached first,
  // which is the top of the drawing order.
  if (usable(mCornerResizer.get())) return mCornerResizer.get();
  for (auto it = mControls.rbegin(); it != mControls.rend(); ++it)
    if (usable(it->get())) return it->get();
  return nullptr;
}

void IGraphics::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  if (mTextEntry.IsActive())
  {
    // A click outside the open entry completes it (a menu: outside its items, cancels it).
    if (mTextEntry.IsMenu())
    {
      const int item = mTextEntry.MenuItemAt(x, y);
      if (item >= 0)
        mTextEntry.ChooseMenuItem(item);
      else
        mTextEntry.Cancel();
      return;
    }
    // A click inside the field only moves the entry's caret and reaches no control.
    if (mTextEntry.GetRECT().Contains(x, y))
    {
      mTextEntry.OnClick(x, MakeTextMeasure());
      return;
    }
    // A click outside the field commits the entry, and the same click then still goes on to the
    // control under it.
    mTextEntry.Commit();
  }
  IControl* control = GetMouseControl(x, y);
  // The pressed control keeps the capture until release, even if the pointer leaves it. A press on
  // empty space clears the capture.
  mMouseCapture = control;
  if (!control) return;
  if (control->GetParamIdx() != kNoParameter)
    mDelegate.BeginInformHostOfParamChangeFromUI(control->GetParamIdx());
  control->OnMouseDown(x, y, mod);
}

void IGraphics::OnMouseUp(float x, float y, const IMouseMod& mod)
{
  IControl* control = mMouseCapture;
  if (!control) return;
  control->OnMouseUp(x, y, mod);
  mMouseCapture = nullptr;
  if (control->GetParamIdx() != kNoParameter)
    mDelegate.EndInformHostOfParamChangeFromUI(control->GetParamIdx());
}

void IGraphics::OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod)
{
  // Zero-distance drags are dropped, and without a captured control no drag goes anywhere.
  if (mMouseCapture && (dX != 0.f || dY != 0.f)) mMouseCapture->OnMouseDrag(x, y, dX, dY, mod);
}

void IGraphics::OnMouseDblClick(float x, float y, const IMouseMod& mod)
{
  if (mTextEntry.IsActive()) return;
  if (IControl* control = GetMouseControl(x, y)) control->OnMouseDblClick(x, y, mod);
}

void IGraphics::OnMouseWheel(float x, float y, const IMouseMod& mod, float d)
{
  IControl* control = GetMouseControl(x, y);
  if (!control) return;
  const int paramIdx = control->GetParamIdx();
  // Each wheel step is a whole gesture of its own, with Begin and End around the single change.
  if (paramIdx != kNoParameter) mDelegate.BeginInformHostOfParamChangeFromUI(paramIdx);
  control->OnMouseWheel(x, y, mod, d);
  if (paramIdx != kNoParameter) mDelegate.EndInformHostOfParamChangeFromUI(paramIdx);
}

void IGraphics::OnMouseOver(float x, float y, const IMouseMod& mod)
{
  if (!mEnableMouseOver) return;
  IControl* control = GetMouseControl(x, y);
  // Moving from one control to another sends OnMouseOut to the old one first. With mouse-over
  // disabled, no control gets either call.
  if (control != mMouseOver && mMouseOver) mMouseOver->OnMouseOut();
  mMouseOver = control;
  if (control) control->OnMouseOver(x, y, mod);
}

void IGraphics::OnMouseOut()
{
  if (mMouseOver) mMouseOver->OnMouseOut();
  mMouseOver = nullptr;
}

// --- Value entry ---

ITextEntry::TextMeasure IGraphics::MakeTextMeasure()
{
  // The lambda captures this, so the measure is usable only while this graphics object lives.
  return [this](const IText& style, const char* text) { return MeasureText(style, text); };
}

void IGraphics::CreateTextEntry(IControl& control, const IText& text, const IRECT& bounds, const char* str,
                                int valIdx)
{
  mTextEntry.BeginText(control, valIdx, bounds, text, str ? str : "");
}

void IGraphics::CreatePopupMenu(IControl& control, std::vector<std::string> items, int chosen,
                                const IRECT& bounds, int valIdx)
{
  mTextEntry.BeginMenu(control, valIdx, bounds, std::move(items), chosen, static_cast<float>(mHeight));
}

// --- Frames ---

bool IGraphics::IsDirty(IRECT& area) const
{
  IRECT dirty;
  ForAllControls(
      [&dirty](IControl& c)
      {
        if (c.IsDirty()) dirty = dirty.Union(c.GetDrawRECT());
      });
  // An open entry redraws every frame (its caret); a closed one once more, to clear its place.
  if (mTextEntry.IsActive()) dirty = dirty.Union(mTextEntry.GetDrawRECT());
  dirty = dirty.Union(mLastDrawn);
  // When the backend has lost its frame, the whole editor counts as dirty, whatever the controls
  // say.
  if (mBackend->LostFrame()) dirty = IRECT{0.f, 0.f, static_cast<float>(mWidth), static_cast<float>(mHeight)};
  area = dirty;
  // With no dirty control and no entry to repaint, the union stays empty, area becomes {0,0,0,0}
  // and the result is false.
  return !dirty.Empty();
}

void IGraphics::Draw()
{
  // The backend gets the size in window pixels and the combined pixels-per-point factor.
  mBackend->BeginFrame(WindowWidth(), WindowHeight(), mDrawScale * mScreenScale);
  ForAllControls([this](IControl& c) { DrawControl(c); });
  DrawTextEntry();
  mBackend->EndFrame();
}

void IGraphics::DrawArea(const IRECT& area)
{
  mBackend->BeginFrameArea(WindowWidth(), WindowHeight(), mDrawScale * mScreenScale, area);
  ForAllControls(
      [this, &area](IControl& c)
      {
        // Controls outside the area are skipped and stay dirty, because only drawn controls are
        // marked clean.
        if (c.GetDrawRECT().Intersects(area)) DrawControl(c);
      });
  DrawTextEntry();
  mBackend->EndFrame();
}

void IGraphics::DrawControl(IControl& control)
{
  mBackend->PushClip(control.GetDrawRECT());
  control.Draw(*this);
  mBackend->PopClip();
  control.SetClean();
}

void IGraphics::DrawTextEntry()
{
  // Reset every frame, so a closed entry's place is reported by IsDirty only for the one frame
  // after it was last drawn.
  mLastDrawn = IRECT{};
  if (!mTextEntry.IsActive()) return;
  if (!mTextEntry.IsMenu())
  {
    // Text and selection wider than the field stay inside it: only the field is repainted when it closes.
    const IRECT& r = mTextEntry.GetRECT();
    mBackend->PushClip(r);
    IText style = mTextEntry.GetStyle();
    FillRect(style.mTextEntryBGColor, r);
    style.mFGColor = style.mTextEntryFGColor;
    style.mVAlign = EVAlign::Middle;
    style.mAlign = EAlign::Center;
    const ITextEntry::TextMeasure measure = MakeTextMeasure();
    // Scrolling to the caret comes before any position is measured, so the caret and selection are
    // placed in the scrolled text.
    mTextEntry.ScrollToCaret(measure);
    if (mTextEntry.HasSelection())
      FillRect(kSelectionColor, {mTextEntry.GetTextX(mTextEntry.GetSelectionStart(), measure), r.T + 1.f,
                                 mTextEntry.GetTextX(mTextEntry.GetSelectionEnd(), measure), r.B - 1.f});
    IRECT textRECT = r;
    // Text that fits stays centred. Wider text is drawn left-aligned from its scrolled start
    // position.
    if (MeasureText(style, mTextEntry.GetText().c_str()) > r.W())
    {
      style.mAlign = EAlign::Near; // scrolled
      textRECT.L = mTextEntry.GetTextX(0, measure);
    }
    DrawText(style, mTextEntry.GetText().c_str(), textRECT);
    if (!mTextEntry.HasSelection())
    {
      const float caretX = mTextEntry.GetTextX(mTextEntry.GetCaret(), measure);
      DrawLine(style.mTextEntryFGColor, caretX, r.T + 2.f, caretX, r.B - 2.f);
    }
    mBackend->PopClip();
    mLastDrawn = r;
    return;
  }
  const IText itemText{14.f, COLOR_WHITE, DEFAULT_FONT, EAlign::Near, EVAlign::Middle};
  const auto& items = mTextEntry.GetMenuItems();
  // Menu items draw one by one in their own rectangles, the highlighted one with another fill, and
  // mLastDrawn grows to cover them all.
  for (int i = 0; i < static_cast<int>(items.size()); ++i)
  {
    const IRECT r = mTextEntry.GetMenuItemRECT(i);
    mBackend->PushClip(r);
    FillRect(i == mTextEntry.GetHighlighted() ? IColor(255, 70, 110, 160) : IColor(245, 32, 34, 38), r);
    DrawText(itemText, items[static_cast<size_t>(i)].c_str(), r.GetTranslated(6.f, 0.f));
    mBackend->PopClip();
    mLastDrawn = mLastDrawn.Union(r);
  }
}

// --- Drawing ---

void IGraphics::DrawBitmap(const IBitmap& bitmap, const IRECT& bounds, int frame, const IBlend* blend)
{
  if (!bitmap.IsValid()) return;
  // Frames count from 1 and out-of-range values clamp: 0 draws frame 1, N+5 draws frame N. f is
  // then 0-based.
  const int f = std::clamp(frame, 1, bitmap.N()) - 1;
  // Frames are whole pixel strips of the file; a frame in points may be fractional (47 pixels at scale 2).
  const APIBitmap& image = *bitmap.GetAPIBitmap();
  // Frame size in file pixels comes from integer division, and the offset is then divided by the
  // file's scale to give points. A 282-pixel-high file with 3 frames at scale 2 gives 94 pixels
  // per frame, so frame 3 starts at 2*94/2 = 94 points.
  const float framePixels = bitmap.GetFramesAreHorizontal() ? static_cast<float>(image.Width() / bitmap.N())
                                                            : static_cast<float>(image.Height() / bitmap.N());
  const float offset = static_cast<float>(f) * framePixels / static_cast<float>(image.Scale());
  const float srcX = bitmap.GetFramesAreHorizontal() ? offset : 0.f;
  const float srcY = bitmap.GetFramesAreHorizontal() ? 0.f : offset;
  // The destination takes the bitmap's frame width and height from the top-left of bounds, not the
  // size of bounds.
  const IRECT dest{bounds.L, bounds.T, bounds.L + static_cast<float>(bitmap.FW()),
                   bounds.T + static_cast<float>(bitmap.FH())};
  mBackend->DrawBitmap(*bitmap.GetAPIBitmap(), dest, srcX, srcY, blend);
}

void IGraphics::DrawBitmap(const IBitmap& bitmap, const IRECT& bounds, int srcX, int srcY,
                           const IBlend* blend)
{
  if (!bitmap.IsValid()) return;
  mBackend->DrawBitmap(*bitmap.GetAPIBitmap(), bounds, static_cast<float>(srcX), static_cast<float>(srcY),
                       blend);
}

void IGraphics::DrawText(const IText& text, const char* str, const IRECT& bounds, const IBlend* blend)
{
  // Null and empty strings never reach the backend.
  if (str && *str) mBackend->DrawText(text, str, bounds, blend);
}

void IGraphics::FillRect(const IColor& color, const IRECT& bounds, const IBlend* blend)
{
  mBackend->FillRect(color, bounds, blend);
}

void IGraphics::DrawRect(const IColor& color, const IRECT& bounds, const IBlend* blend, float thickness)
{
  mBackend->DrawRect(color, bounds, blend, thickness);
}

void IGraphics::DrawLine(const IColor& color, float x1, float y1, float x2, float y2, const IBlend* blend,
                         float thickness)
{
  mBackend->DrawLine(color, x1, y1, x2, y2, blend, thickness);
}

} // namespace iplug::igraphics
