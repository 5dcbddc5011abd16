/*
 * Builds an initialised plug-in whose editor draws into RecordingBackend, which appends a DrawCall
 * for each rectangle fill, bitmap and text it is asked to draw and ignores lines, outlines and
 * clipping. Editor owns the plug-in and the vector of calls, and points the plug-in's graphics
 * factory at TestGraphics, so the window it opens records into that vector. The vector holds only
 * the latest drawing: each frame's start clears it, and DrawOf clears it before drawing a single
 * control. TestGraphics looks up every resource by name in QUORVALE_RESOURCES_DIR. Every accessor
 * after construction goes through GetUI, so tests call Open first.
 */
#pragma once

// An editor for tests: the plug-in's own layout on a graphics object whose backend records every drawing
// call instead of drawing, with the committed resources.
#include <memory>
#include <string>
#include <vector>

#include "ECtrlTags.h"
#include "IGraphics.h"
#include "test_reactions_support.h"

namespace editor_test
{

using namespace iplug::igraphics;

struct DrawCall
{
  enum EKind
  {
    kBitmap,
    kText,
    kFill
  };
  EKind kind;
  IRECT rect;
  float srcY = 0.f;
  float weight = 1.f;
  std::string text;
  IText style;
};

class RecordingBackend final : public IDrawBackend
{
public:
  explicit RecordingBackend(std::vector<DrawCall>& calls) : mCalls(calls) {}

  // A bitmap carrying only the image's size and scale; the pixels are not passed on.
  std::shared_ptr<const APIBitmap> CreateBitmap(const PixelImage& pixels, int scale) override
  {
    return std::make_shared<APIBitmap>(pixels.width, pixels.height, scale);
  }
  bool LoadFont(const std::string&, const std::string&) override { return true; }
  // Clearing at each frame's start leaves only the latest frame in the record.
  void BeginFrame(int, int, float) override { mCalls.clear(); }
  void EndFrame() override {}
  void PushClip(const IRECT&) override {}
  void PopClip() override {}
  void FillRect(const IColor&, const IRECT& r, const IBlend* b) override
  {
    // A missing blend records weight 1, as for bitmaps and text.
    mCalls.push_back({DrawCall::kFill, r, 0.f, b ? b->mWeight : 1.f, {}, {}});
  }
  void DrawRect(const IColor&, const IRECT&, const IBlend*, float) override {}
  void DrawLine(const IColor&, float, float, float, float, const IBlend*, float) override {}
  void DrawBitmap(const APIBitmap&, const IRECT& dest, float, float srcY, const IBlend* b) override
  {
    mCalls.push_back({DrawCall::kBitmap, dest, srcY, b ? b->mWeight : 1.f, {}, {}});
  }
  void DrawText(const IText& text, const char* str, const IRECT& r, const IBlend* b) override
  {
    mCalls.push_back({DrawCall::kText, r, 0.f, b ? b->mWeight : 1.f, str, text});
  }
  // Half the font size per byte: at size 17 "0.50" measures 0.5 × 17 × 4 = 34 points, and a
  // two-byte character counts as two.
  float MeasureText(const IText& text, const char* str) override
  {
    return 0.5f * text.mSize * static_cast<float>(std::string(str).size());
  }
  PixelImage ReadPixels() const override { return {}; }

private:
  // A reference into the owning Editor's vector, which must outlive the backend.
  std::vector<DrawCall>& mCalls;
};

class TestGraphics final : public IGraphics
{
public:
  TestGraphics(IGEditorDelegate& delegate, std::vector<DrawCall>& calls)
      : IGraphics(delegate, 1010, 440, 60, 1.f, std::make_unique<RecordingBackend>(calls))
  {
  }
  std::string LocateResource(const std::string& name, const std::string&) const override
  {
    // The second argument is ignored; every resource is looked up by name in one directory.
    return std::string(QUORVALE_RESOURCES_DIR) + "/" + name;
  }
};

/** An initialised plug-in whose editor records its drawing. */
struct Editor
{
  std::unique_ptr<Quorvale> plug;
  std::vector<DrawCall> calls;

  explicit Editor(const char* hostName = "") : plug(reactions_test::MakeInitialised(hostName))
  {
    plug->RecordDelegateSends(false);
    // The factory captures this, so an Editor must stay where it was built for as long as the
    // window can open.
    plug->mMakeGraphicsFunc = [this] { return new TestGraphics(*plug, calls); };
  }
  // calls is destroyed before plug, so the window and its recording backend are closed here first,
  // while calls still exists.
  ~Editor() { plug->CloseWindow(); }

  IGraphics& Open()
  {
    plug->OpenWindow(nullptr);
    // Events raised by opening the window are taken and dropped, so tests see only their own.
    plug->TakeHostEvents();
    return *plug->GetUI();
  }
  IGraphics& ui() const { return *plug->GetUI(); }

  /** The control bound to a parameter. */
  IControl& Control(int paramIdx) const
  {
    // Returns the first control bound to the index, in control order; throws when there is none.
    for (int i = 0; i < ui().NControls(); ++i)
      if (ui().GetControl(i)->GetParamIdx() == paramIdx) return *ui().GetControl(i);
    throw std::runtime_error("no control for parameter " + std::to_string(paramIdx));
  }
  double Tagged(int tag) const { return ui().GetControlWithTag(tag)->GetValue(); }

  /** The calls one control makes when drawn. */
  std::vector<DrawCall> DrawOf(IControl& control)
  {
    // Cleared first, so the returned copy holds only this control's calls.
    calls.clear();
    control.Draw(ui());
    return calls;
  }

  void Click(float x, float y, IMouseMod mod = {})
  {
    ui().OnMouseDown(x, y, mod);
    ui().OnMouseUp(x, y, mod);
  }
};

} // namespace editor_test
