// The editor as a host opens it: 44 controls every opening, size and scale kept, scale limits, tags,
// drawing order, and a fresh editor already in line with the parameters.
#include <gtest/gtest.h>

#include "EditorTestSupport.h"
#include "IBitmapControls.h"
#include "IVRadioButtonControl.h"

namespace
{
using namespace editor_test;

// Scans the controls in list order and returns the position of the given one, or -1 if it is
// absent. The tests below take a higher position as drawn later, over the controls before it.
int IndexOf(const IGraphics& ui, const IControl* control)
{
  for (int i = 0; i < ui.NControls(); ++i)
    if (ui.GetControl(i) == control) return i;
  return -1;
}

TEST(EditorLayout, EveryOpeningHas44ControlsAndKeepsSizeAndScale)
{
  Editor editor;
  for (int opening = 0; opening < 3; ++opening)
  {
    IGraphics& ui = editor.Open();
    EXPECT_EQ(ui.NControls(), 44);
    EXPECT_NE(ui.GetBackgroundControl(), nullptr);
    EXPECT_NE(ui.GetCornerResizer(), nullptr);
    // Counting the bound controls, rather than finding the first, also catches a parameter bound
    // to two controls.
    for (int paramIdx = 0; paramIdx < kNumParams; ++paramIdx)
    {
      int bound = 0;
      for (int i = 0; i < ui.NControls(); ++i)
        bound += ui.GetControl(i)->GetParamIdx() == paramIdx;
      EXPECT_EQ(bound, 1) << paramIdx;
    }
    EXPECT_EQ(ui.Width(), 1010);
    EXPECT_EQ(ui.Height(), 440);
    EXPECT_EQ(ui.GetDrawScale(), opening == 0 ? 1.f : 1.25f);
    ui.Resize(1010, 440, 1.25f);
    // Once closed, the plug-in holds no graphics object, so the next Open builds all 44 controls
    // again.
    editor.plug->CloseWindow();
    EXPECT_EQ(editor.plug->GetUI(), nullptr);
  }
}

TEST(EditorLayout, ScaleStaysWithinTheLimits)
{
  Editor editor;
  IGraphics& ui = editor.Open();
  EXPECT_EQ(ui.GetMinScale(), 0.67f);
  EXPECT_EQ(ui.GetMaxScale(), 1.5f);
  // Requests outside 0.67 to 1.5 are clamped to the nearer limit instead of being refused.
  ui.Resize(1010, 440, 0.1f);
  EXPECT_EQ(ui.GetDrawScale(), 0.67f);
  ui.Resize(1010, 440, 3.f);
  EXPECT_EQ(ui.GetDrawScale(), 1.5f);

  // The corner handle: drags far out and far in stop at the limits, the size in points stays.
  ui.Resize(1010, 440, 1.f);
  // Grabs near the bottom-right corner of the 1010 x 440 editor; the drag deltas follow from it:
  // 3000 - 1005 = 1995 and 2000 - 435 = 1565.
  ui.OnMouseDown(1005.f, 435.f, {});
  ui.OnMouseDrag(3000.f, 2000.f, 1995.f, 1565.f, {});
  EXPECT_EQ(ui.GetDrawScale(), 1.5f);
  ui.OnMouseDrag(10.f, 10.f, -2990.f, -1990.f, {});
  EXPECT_EQ(ui.GetDrawScale(), 0.67f);
  ui.OnMouseUp(10.f, 10.f, {});
  EXPECT_EQ(ui.Width(), 1010);
  EXPECT_EQ(ui.Height(), 440);
  // The window shrinks while the size in points stays fixed: 1010 x 0.67 = 676.7, which gives 677
  // pixels.
  EXPECT_EQ(ui.WindowWidth(), 677);
}

TEST(EditorLayout, EachTagFindsOneControlAndThreeAndAboveSevenFindNone)
{
  Editor editor;
  IGraphics& ui = editor.Open();
  // Counting every control with the tag, not just finding one, catches a tag given to two
  // controls.
  for (int tag : {0, 1, 2, 4, 5, 6, 7})
  {
    int count = 0;
    for (int i = 0; i < ui.NControls(); ++i)
      count += ui.GetControl(i)->GetTag() == tag;
    EXPECT_EQ(count, 1) << tag;
  }
  for (int tag : {3, 8, 9, 100, -1})
    EXPECT_EQ(ui.GetControlWithTag(tag), nullptr) << tag;
}

TEST(EditorLayout, MaskOverMetersAndCrossoverKnobsOverTheirOverlay)
{
  Editor editor;
  IGraphics& ui = editor.Open();
  // Positions in the control list stand for drawing order: the mask must come after all three
  // width meters, and each crossover knob after the overlay.
  const int mask = IndexOf(ui, ui.GetControlWithTag(kCtrlTagMeterMask));
  for (int tag : {kCtrlTagLWidthMeter, kCtrlTagMWidthMeter, kCtrlTagHWidthMeter})
    EXPECT_LT(IndexOf(ui, ui.GetControlWithTag(tag)), mask);
  const int overlay = IndexOf(ui, ui.GetControlWithTag(kCtrlTagXoverOverlay));
  EXPECT_GT(IndexOf(ui, &editor.Control(kLMXover)), overlay);
  EXPECT_GT(IndexOf(ui, &editor.Control(kMHXover)), overlay);
  // Frame sizes from the 2x files: the switch is 23 x 23 points, the mask 243 x 183.
  EXPECT_EQ(editor.Control(kBypass).GetRECT(), (IRECT{946.f, 391.f, 969.f, 414.f}));
  EXPECT_EQ(ui.GetControlWithTag(kCtrlTagMeterMask)->GetRECT(), (IRECT{101.f, 47.f, 344.f, 230.f}));
}

TEST(EditorLayout, RadioGroupsStackBandsAndLineUpLinkModes)
{
  Editor editor;
  editor.plug->SetParameterFromHost(kBandLink, 1.0);
  editor.Open();
  // Band link is set to 1.0 before opening, so the freshly built group must already show its third
  // option, index 2, as selected.
  auto& bands = static_cast<IVRadioButtonControl&>(editor.Control(kBandMode));
  auto& link = static_cast<IVRadioButtonControl&>(editor.Control(kBandLink));
  EXPECT_LT(bands.GetOptionRECT(0).T, bands.GetOptionRECT(1).T);
  EXPECT_EQ(bands.GetOptionRECT(0).L, bands.GetOptionRECT(1).L);
  EXPECT_LT(link.GetOptionRECT(0).L, link.GetOptionRECT(1).L);
  EXPECT_EQ(link.GetButtonRECT(0).W(), 14.f);
  EXPECT_EQ(link.GetSelectedIdx(), 2);

  // Sorts the group's text draw calls by colour: the selected option's label is drawn white and
  // the others gray.
  std::vector<std::string> white, gray;
  for (const DrawCall& call : editor.DrawOf(link))
    if (call.kind == DrawCall::kText)
      (call.style.mFGColor == COLOR_WHITE ? white : gray).push_back(call.text);
  EXPECT_EQ(white, std::vector<std::string>{"Ganged"});
  EXPECT_EQ(gray, (std::vector<std::string>{"Indepen", "Relative"}));

  // A click on an option selects it: i / 2.
  editor.Click(link.GetOptionRECT(1).MW(), link.GetOptionRECT(1).MH());
  EXPECT_DOUBLE_EQ(editor.plug->GetParam(kBandLink)->Value(), 1.0);
}

TEST(EditorLayout, FreshEditorShowsValuesOverlaysAndDisabledBands)
{
  Editor editor;
  // Width and band mode are set before the editor exists: 150 % normalises to 0.75 here, and band
  // mode 0.5 is two bands, so the high width and the mid-high crossover must come up disabled.
  editor.plug->SetParameterFromHost(kHWidth, editor.plug->GetParam(kHWidth)->ToNormalized(150.0));
  editor.plug->SetParameterFromHost(kBandMode, 0.5); // 2 bands
  editor.plug->SetParameterFromHost(kBassMono, 1.0); // "Out"
  editor.Open();
  EXPECT_DOUBLE_EQ(editor.Control(kHWidth).GetValue(), 0.75);
  EXPECT_DOUBLE_EQ(editor.Control(kBandMode).GetValue(), 0.5);
  // The crossover overlay and the meter mask both take 0.5, the same value as band mode.
  EXPECT_DOUBLE_EQ(editor.Tagged(kCtrlTagXoverOverlay), 0.5);
  EXPECT_DOUBLE_EQ(editor.Tagged(kCtrlTagMeterMask), 0.5);
  EXPECT_DOUBLE_EQ(editor.Tagged(kCtrlTagBassOverlay), 1.0);
  EXPECT_TRUE(editor.Control(kHWidth).IsDisabled());
  EXPECT_TRUE(editor.Control(kMHXover).IsDisabled());
  EXPECT_FALSE(editor.Control(kMWidth).IsDisabled());
  EXPECT_TRUE(editor.Control(kBassMonoFreq).IsDisabled());
}

TEST(EditorFrames, OnlyWhatChangedIsDirty)
{
  Editor editor;
  IGraphics& ui = editor.Open();
  IRECT area;
  // A new editor marks its whole 1010 x 440 area dirty; after one Draw nothing is left.
  EXPECT_TRUE(ui.IsDirty(area)); // a new editor draws everything
  EXPECT_EQ(area, (IRECT{0.f, 0.f, 1010.f, 440.f}));
  ui.Draw();
  EXPECT_FALSE(ui.IsDirty(area));

  editor.plug->SetParameterFromHost(kLRelease, 0.9);
  ASSERT_TRUE(ui.IsDirty(area));
  // A host change marks only that control's draw area, and repeating the same value marks nothing.
  EXPECT_EQ(area, editor.Control(kLRelease).GetDrawRECT());
  ui.Draw();
  editor.plug->SetParameterFromHost(kLRelease, 0.9); // the same value: nothing to draw
  EXPECT_FALSE(ui.IsDirty(area));

  // A double click at 694, 279 opens a text field on the control there; its 40 x 16 area stays
  // dirty after drawing because of the caret.
  ui.OnMouseDblClick(694.f, 279.f, {});
  ui.Draw();
  ASSERT_TRUE(ui.IsDirty(area)); // the open field keeps its caret drawn
  EXPECT_EQ(area, (IRECT{674.f, 271.f, 714.f, 287.f}));
  ui.GetTextEntry().OnKey(EKey::Escape);
  // Escape closes the field, and its area is dirty once more so the frame drawn next clears it.
  EXPECT_TRUE(ui.IsDirty(area)); // once more, to clear its place
  ui.Draw();
  EXPECT_FALSE(ui.IsDirty(area));
}

TEST(EditorLayout, BandLinkingFollowsTheParameterOnlyOnceLaidOut)
{
  Editor editor;
  editor.plug->SetParameterFromHost(kBandLink, 1.0); // "Ganged"
  // While ganged but not yet laid out, moving the low release leaves the mid release at 0.5; once
  // the editor is laid out, a move to 0.8 carries over, and the flag stays set after closing.
  reactions_test::Move(*editor.plug, kLRelease, 0.7);
  EXPECT_DOUBLE_EQ(editor.plug->GetParam(kMRelease)->Value(), 0.5);
  EXPECT_FALSE(editor.plug->mEditorLaidOut);
  editor.Open();
  EXPECT_TRUE(editor.plug->mEditorLaidOut);
  reactions_test::Move(*editor.plug, kLRelease, 0.8);
  EXPECT_DOUBLE_EQ(editor.plug->GetParam(kMRelease)->Value(), 0.8);
  editor.plug->CloseWindow();
  EXPECT_TRUE(editor.plug->mEditorLaidOut);
}

} // namespace
