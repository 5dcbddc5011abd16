#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "IBitmap.h"
#include "IControl.h"
#include "IDrawBackend.h"
#include "IGraphicsStructs.h"
#include "ITextEntry.h"

namespace iplug::igraphics
{

class IGEditorDelegate;
class ICornerResizerControl;

/** The editor's graphics object: owns the controls, draws them through a backend, dispatches the mouse
 * and runs value entry. A platform class derives from it for resource lookup and the window; everything
 * here is platform-independent. User-interface thread only.
 *
 * Window-layer entry points: OpenWindow/CloseWindow, the OnMouse* methods (positions in points, i.e. window
 * pixels divided by the draw scale), IsDirty/Draw for frames, and the ITextEntry for keys. */
class IGraphics
{
public:
  IGraphics(IGEditorDelegate& delegate, int width, int height, int fps, float scale,
            std::unique_ptr<IDrawBackend> backend);
  virtual ~IGraphics();
  IGraphics(const IGraphics&) = delete;
  IGraphics& operator=(const IGraphics&) = delete;

  IGEditorDelegate& GetDelegate() const { return mDelegate; }

  /** Opens the window (none offscreen) and lays the editor out once. */
  virtual void* OpenWindow(void* parent);
  virtual void CloseWindow() {}
  /** Shows or hides the mouse cursor; the window layer does it, offscreen nothing happens. */
  virtual void HideMouseCursor(bool hide = true, bool lock = true);

  // --- Size and scale ---
  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  int FPS() const { return mFPS; }
  float GetDrawScale() const { return mDrawScale; }
  /** The screen's pixels per point; 1 offscreen. */
  float GetScreenScale() const { return mScreenScale; }
  void SetScreenScale(float scale) { mScreenScale = scale; }
  int WindowWidth() const;
  int WindowHeight() const;
  void SetScaleConstraints(float lo, float hi);
  float GetMinScale() const { return mMinScale; }
  float GetMaxScale() const { return mMaxScale; }
  /** Sets the size in points and the draw scale, clamped into the scale limits. */
  void Resize(int width, int height, float scale);

  // --- Resources ---
  /** Full path of a resource file, or "" when none is found. */
  virtual std::string LocateResource(const std::string& name, const std::string& type) const = 0;
  /** Loads "name" at the target scale (0: the screen's) by the "%s@%dx%s" pattern, trying other scales when
   * that file is missing. Frames are stacked vertically unless framesAreHorizontal. Loaded once per name. */
  IBitmap LoadBitmap(const char* name, int nStates = 1, bool framesAreHorizontal = false,
                     int targetScale = 0);
  /** Decodes the image of a resource; the default reads the file that LocateResource finds. */
  virtual bool LoadImageResource(const std::string& name, const std::string& type, PixelImage& out) const;
  /** Registers a font resource under the ID; the default hands the located file to the backend. */
  virtual bool LoadFont(const char* fontID, const char* fileName);

  // --- Controls ---
  void AttachBackground(const char* fileName);
  void AttachCornerResizer(EUIResizerMode mode, bool layoutOnResize, const IColor& color,
                           const IColor& mouseOverColor, const IColor& dragColor, float size);
  /** Takes ownership; controls draw in attach order. Returns the control. */
  IControl* AttachControl(IControl* control, int tag = kNoTag, const char* group = "");
  int NControls() const { return static_cast<int>(mControls.size()); }
  IControl* GetControl(int idx) const;
  IControl* GetControlWithTag(int tag) const;
  IControl* GetBackgroundControl() const { return mBackground.get(); }
  IControl* GetCornerResizer() const { return mCornerResizer.get(); }
  void DisableControl(int paramIdx, bool disable);
  /** Sets every control bound to the parameter from the delegate. */
  void SetControlValuesFromDelegate(int paramIdx, double normalizedValue);
  /** After a control sent its value: the other controls bound to the same parameter follow. */
  void UpdatePeerControls(const IControl& source, int paramIdx);
  void EnableMouseOver(bool enable) { mEnableMouseOver = enable; }
  bool MouseOverEnabled() const { return mEnableMouseOver; }

  // --- Mouse dispatch ---
  void OnMouseDown(float x, float y, const IMouseMod& mod);
  void OnMouseUp(float x, float y, const IMouseMod& mod);
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod);
  void OnMouseDblClick(float x, float y, const IMouseMod& mod);
  void OnMouseWheel(float x, float y, const IMouseMod& mod, float d);
  void OnMouseOver(float x, float y, const IMouseMod& mod);
  void OnMouseOut();
  /** The topmost enabled control under the point, or null. */
  IControl* GetMouseControl(float x, float y) const;

  // --- Value entry ---
  void CreateTextEntry(IControl& control, const IText& text, const IRECT& bounds, const char* str,
                       int valIdx);
  void CreatePopupMenu(IControl& control, std::vector<std::string> items, int chosen, const IRECT& bounds,
                       int valIdx);
  ITextEntry& GetTextEntry() { return mTextEntry; }

  // --- Frames ---
  /** True when something needs drawing; area is the union of what changed, in points. */
  bool IsDirty(IRECT& area) const;
  /** Draws a whole frame into the backend and marks every control clean. */
  void Draw();
  /** Draws only what lies in area (points) over the last frame, which keeps the rest. */
  void DrawArea(const IRECT& area);
  PixelImage ReadPixels() const { return mBackend->ReadPixels(); }

  // --- Drawing, for controls ---
  void DrawBitmap(const IBitmap& bitmap, const IRECT& bounds, int frame = 1, const IBlend* blend = nullptr);
  /** The whole image from a source offset in points, clipped to bounds. */
  void DrawBitmap(const IBitmap& bitmap, const IRECT& bounds, int srcX, int srcY, const IBlend* blend);
  void DrawText(const IText& text, const char* str, const IRECT& bounds, const IBlend* blend = nullptr);
  float MeasureText(const IText& text, const char* str) { return mBackend->MeasureText(text, str); }
  void FillRect(const IColor& color, const IRECT& bounds, const IBlend* blend = nullptr);
  void DrawRect(const IColor& color, const IRECT& bounds, const IBlend* blend = nullptr,
                float thickness = 1.f);
  void DrawLine(const IColor& color, float x1, float y1, float x2, float y2, const IBlend* blend = nullptr,
                float thickness = 1.f);

protected:
  /** For the window layer, which presents the backend's frame. */
  IDrawBackend& GetBackend() const { return *mBackend; }

private:
  /** The backend's text widths, for value entry. */
  ITextEntry::TextMeasure MakeTextMeasure();
  void DrawControl(IControl& control);
  void DrawTextEntry();
  template <typename Fn> void ForAllControls(Fn fn) const;

  IGEditorDelegate& mDelegate;
  std::unique_ptr<IDrawBackend> mBackend;
  int mWidth, mHeight, mFPS;
  float mDrawScale;
  float mScreenScale = 1.f;
  float mMinScale = 0.5f, mMaxScale = 2.f;
  bool mLaidOut = false;
  bool mEnableMouseOver = false;
  std::unique_ptr<IControl> mBackground;
  std::vector<std::unique_ptr<IControl>> mControls;
  std::unique_ptr<IControl> mCornerResizer;
  std::map<std::string, IBitmap> mBitmapCache;
  IControl* mMouseCapture = nullptr;
  IControl* mMouseOver = nullptr;
  ITextEntry mTextEntry;
  mutable IRECT mLastDrawn;
};

/** The platform's graphics object for this system: the platform class with the plug-in's resource place. */
IGraphics* MakeGraphics(IGEditorDelegate& delegate, int width, int height, int fps, float scale);

} // namespace iplug::igraphics
