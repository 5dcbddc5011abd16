#pragma once

#include "IGraphicsStructs.h"

namespace iplug
{
class IParam;
}

namespace iplug::igraphics
{

class IGraphics;
class IGEditorDelegate;

inline constexpr int kNoParameter = -1;
inline constexpr int kNoValIdx = -1;
inline constexpr int kNoTag = -1;

/** Base of every control: a rectangle, one normalised value that may be bound to a parameter, a text style,
 * a blend, and the mouse hooks the graphics object calls. All methods run on the user-interface thread. */
class IControl
{
public:
  IControl(const IRECT& bounds, int paramIdx = kNoParameter);
  virtual ~IControl() = default;
  IControl(const IControl&) = delete;
  IControl& operator=(const IControl&) = delete;

  virtual void Draw(IGraphics& g) = 0;

  virtual void OnMouseDown(float x, float y, const IMouseMod& mod);
  virtual void OnMouseUp(float x, float y, const IMouseMod& mod);
  virtual void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod);
  /** Default: back to the parameter's default. */
  virtual void OnMouseDblClick(float x, float y, const IMouseMod& mod);
  virtual void OnMouseWheel(float x, float y, const IMouseMod& mod, float d);
  virtual void OnMouseOver(float x, float y, const IMouseMod& mod);
  virtual void OnMouseOut();
  /** After the graphics object has taken the control. */
  virtual void OnAttached() {}
  virtual void OnResize() {}
  virtual void OnRescale() {}
  virtual void OnTextEntryCompletion(const char* text, int valIdx);
  virtual void OnPopupMenuSelection(int itemIdx, int valIdx);

  virtual bool IsHit(float x, float y) const { return mTargetRECT.Contains(x, y); }
  /** The value index under the mouse: 0 for one-value controls. */
  virtual int GetValIdxForPos(float x, float y) const;

  double GetValue(int valIdx = 0) const;
  void SetValue(double value, int valIdx = 0);
  /** A value pushed from the plug-in: stored, redrawn when it changed, not sent back. */
  virtual void SetValueFromDelegate(double value, int valIdx = 0);
  /** A value the user typed or chose: stored and sent. */
  virtual void SetValueFromUserInput(double value, int valIdx = 0);
  /** The bound parameter's default, stored and sent. */
  virtual void SetValueToDefault(int valIdx = kNoValIdx);
  /** Flags a redraw; with triggerAction, sends the value to the bound parameter and updates the other
   * controls bound to it. */
  virtual void SetDirty(bool triggerAction = true, int valIdx = kNoValIdx);
  bool IsDirty() const { return mDirty; }
  void SetClean() { mDirty = false; }

  /** Sets the value from a point in bounds along the direction, to the nearest 0.001, and sends it. */
  void SnapToMouse(float x, float y, EDirection direction, const IRECT& bounds, int valIdx = kNoValIdx,
                   double minClip = 0.0, double maxClip = 1.0);
  /** Opens value entry: a menu for a parameter with display texts, else a text field centred on the control.
   */
  void PromptUserInput(int valIdx = 0);
  void DisablePrompt(bool disable) { mDisablePrompt = disable; }

  int GetParamIdx(int valIdx = 0) const { return valIdx == 0 ? mParamIdx : kNoParameter; }
  const IParam* GetParam(int valIdx = 0) const;
  int NVals() const { return 1; }

  void SetDisabled(bool disable);
  bool IsDisabled() const { return mDisabled; }
  void SetIgnoreMouse(bool ignore) { mIgnoreMouse = ignore; }
  bool GetIgnoreMouse() const { return mIgnoreMouse; }
  bool GetMouseIsOver() const { return mMouseIsOver; }
  bool GetMouseIsDown() const { return mMouseDown; }

  const IRECT& GetRECT() const { return mRECT; }
  /** Where the control may draw: its rectangle, unless it writes outside it on purpose. */
  virtual IRECT GetDrawRECT() const { return mRECT; }
  void SetRECT(const IRECT& r) { mRECT = r; }
  const IRECT& GetTargetRECT() const { return mTargetRECT; }
  void SetTargetRECT(const IRECT& r) { mTargetRECT = r; }
  void SetTargetAndDrawRECTs(const IRECT& r) { mRECT = mTargetRECT = r; }
  const IText& GetText() const { return mText; }
  void SetText(const IText& text) { mText = text; }
  const IBlend& GetBlend() const { return mBlend; }
  int GetTag() const { return mTag; }

  /** Set by the graphics object when it takes the control. */
  void SetGraphics(IGraphics* graphics, int tag);
  IGraphics* GetUI() const { return mGraphics; }
  IGEditorDelegate* GetDelegate() const;

protected:
  IRECT mRECT;
  IRECT mTargetRECT;
  int mParamIdx = kNoParameter;
  double mValue = 0.0;
  IText mText = DEFAULT_TEXT;
  IBlend mBlend;
  bool mDisabled = false;
  bool mDirty = true;
  bool mIgnoreMouse = false;
  bool mMouseIsOver = false;
  bool mMouseDown = false;
  bool mDisablePrompt = true;
  bool mHideCursorOnDrag = true;
  double mMouseDragValue = 0.0; // the value a drag adds mouse movement onto
  int mTag = kNoTag;
  IGraphics* mGraphics = nullptr;
};

/** True for a press that asks for fine adjustment (Shift or Control). */
constexpr bool IsFineControl(const IMouseMod& mod)
{
  return mod.S || mod.C;
}

/** The frame, 1 to n, that a value selects in an n-frame bitmap. */
int FrameForValue(double value, int nFrames);

} // namespace iplug::igraphics
