// The knob and slider controls as the layout makes them: frames, value text, mouse gestures, value entry
// and the look of a disabled control.
#include <gtest/gtest.h>

#include <optional>

#include "EditorTestSupport.h"
#include "IKnobControl.h"
#include "ISliderControl.h"
#include "UTF8.h"

namespace
{
using namespace editor_test;
using reactions_test::HostEvent;
using reactions_test::Norm;
using reactions_test::PerformEdits;

constexpr IMouseMod kAlt{true, false, false, false, true};

// The low band's controls: never disabled by the band count.
constexpr IRECT kLReleaseKnob{664.f, 249.f, 724.f, 309.f};
constexpr float kLWidthY = 258.5f;
constexpr float kTrackL = 369.f, kTrackR = 611.f; // the track bitmap is 242 points wide
// Width of the slider handle; the handle's centre travels 242 − 18 = 224 points.
constexpr float kHandle = 18.f;

// Keeps the calls of one kind in their drawing order.
std::vector<DrawCall> OfKind(const std::vector<DrawCall>& calls, DrawCall::EKind kind)
{
  std::vector<DrawCall> out;
  for (const DrawCall& c : calls)
    if (c.kind == kind) out.push_back(c);
  return out;
}

TEST(KnobControl, ValueSelectsFrameOnePlusRoundedValueTimesFramesLessOne)
{
  Editor editor;
  editor.Open();
  IControl& knob = editor.Control(kLRelease);
  const struct
  {
    double value;
    int frame;
  } cases[] = {{0.0, 1}, {0.004, 1}, {0.005, 2}, {0.5, 51}, {1.0, 101}};
  for (const auto& c : cases)
  {
    knob.SetValueFromDelegate(c.value);
    const auto bitmaps = OfKind(editor.DrawOf(knob), DrawCall::kBitmap);
    ASSERT_EQ(bitmaps.size(), 1u);
    // Frames are stacked 60 points apart in the strip: frame 51 starts at 3000.
    EXPECT_EQ(bitmaps[0].srcY, 60.f * static_cast<float>(c.frame - 1)) << c.value;
    EXPECT_EQ(bitmaps[0].rect, kLReleaseKnob);
  }
}

TEST(KnobAndSlider, DrawValueTextWithLabelOnlyWhenThereIsOne)
{
  Editor editor;
  editor.Open();
  const struct
  {
    int paramIdx;
    const char* text;
    IRECT bounds;
  } cases[] = {
      {kLRelease, "0.50", {664.f, 293.f, 724.f, 313.f}},                    // no label: no trailing blank
      {kIOTrim, "0.0 dB", {842.f, 420.f, 902.f, 440.f}},                    // a blank, then the label
      {kLWidth, "100 %", {369.f, kLWidthY + 42.f, 611.f, kLWidthY + 64.f}}, // under the 60-point track
  };
  // Every control draws exactly one text, all in the same style.
  for (const auto& c : cases)
  {
    const auto texts = OfKind(editor.DrawOf(editor.Control(c.paramIdx)), DrawCall::kText);
    ASSERT_EQ(texts.size(), 1u) << c.paramIdx;
    EXPECT_EQ(texts[0].text, c.text);
    EXPECT_EQ(texts[0].rect, c.bounds) << c.paramIdx;
    EXPECT_EQ(texts[0].style.mSize, 17.f);
    EXPECT_EQ(texts[0].style.mFGColor, COLOR_RED);
    EXPECT_STREQ(texts[0].style.mFont, "Poppins-Medium");
    EXPECT_EQ(texts[0].style.mAlign, EAlign::Center);
    EXPECT_EQ(texts[0].style.mVAlign, EVAlign::Top);
  }
}

TEST(KnobAndSlider, AltClickResetsButOnlyTheSliderDragsOnFromTheDefault)
{
  Editor editor;
  IGraphics& ui = editor.Open();

  // Slider: default 100 % (0.5); a drag of 22.4 points is a tenth of the track less a handle.
  editor.plug->SetParameterFromHost(kLWidth, 0.8);
  ui.OnMouseDown(500.f, kLWidthY + 10.f, kAlt);
  EXPECT_DOUBLE_EQ(editor.Control(kLWidth).GetValue(), 0.5);
  // The drag continues from the reset: 22.4 of the 224-point handle travel adds 0.1 to 0.5.
  ui.OnMouseDrag(522.4f, kLWidthY + 10.f, 22.4f, 0.f, {});
  EXPECT_NEAR(editor.plug->GetParam(kLWidth)->GetNormalized(), 0.6, 1e-6);
  ui.OnMouseUp(522.4f, kLWidthY + 10.f, {});

  // Knob: default 0.5; four times its 60-point height sweeps the range, so 24 points up is a tenth.
  editor.plug->SetParameterFromHost(kLRelease, 0.8);
  ui.OnMouseDown(694.f, 279.f, kAlt);
  EXPECT_DOUBLE_EQ(editor.Control(kLRelease).GetValue(), 0.5);
  EXPECT_DOUBLE_EQ(editor.plug->GetParam(kLRelease)->Value(), 0.5);
  ui.OnMouseDrag(694.f, 255.f, 0.f, -24.f, {});
  // The knob instead carries on from 0.8, where it stood before the reset: 0.8 + 0.1 = 0.9.
  EXPECT_NEAR(editor.plug->GetParam(kLRelease)->Value(), 0.9, 1e-9);
  ui.OnMouseUp(694.f, 255.f, {});
}

TEST(KnobAndSlider, ShiftOrControlDragsTenTimesFinerAndTheWheelSteps)
{
  Editor editor;
  IGraphics& ui = editor.Open();
  // Each of the two modifier sets turns the 24-point drag, normally a tenth, into a hundredth: 0.5
  // + 0.01.
  for (const IMouseMod fine :
       {IMouseMod{true, false, true, false, false}, IMouseMod{true, false, false, true, false}})
  {
    editor.plug->SetParameterFromHost(kLRelease, 0.5);
    ui.OnMouseDown(694.f, 279.f, fine);
    ui.OnMouseDrag(694.f, 255.f, 0.f, -24.f, fine);
    ui.OnMouseUp(694.f, 255.f, fine);
    EXPECT_NEAR(editor.plug->GetParam(kLRelease)->Value(), 0.51, 1e-9);
  }
  // A wheel step is a hundredth, a fine one a thousandth, rounded to the parameter's step.
  editor.plug->SetParameterFromHost(kLWidth, 0.5);
  ui.OnMouseWheel(450.f, kLWidthY + 5.f, {}, 1.f);
  EXPECT_NEAR(editor.plug->GetParam(kLWidth)->GetNormalized(), 0.51, 1e-9);
  ui.OnMouseWheel(450.f, kLWidthY + 5.f, {true, false, true, false, false}, -1.f);
  // From 0.51 a fine step down gives 0.51 − 0.001 = 0.509.
  EXPECT_NEAR(editor.plug->GetParam(kLWidth)->GetNormalized(), 0.509, 1e-9);
}

TEST(SliderControl, ClickPutsTheHandleCentreUnderTheMouse)
{
  // left is the handle centre at the track's start, 369 + 9 = 378, and span its travel, 602 − 378
  // = 224; a click sets (x − left) / span, clamped to 0 to 1 and rounded to the thousandth, so
  // 0.12345 gives 0.123 and 0.12355 gives 0.124.
  const float left = kTrackL + 0.5f * kHandle, span = (kTrackR - 0.5f * kHandle) - left;
  const struct
  {
    float x;
    double value;
  } cases[] = {
      {kTrackL, 0.0},
      {left - 0.1f, 0.0},
      {left + 0.3f * span, 0.3},
      {left + 0.12345f * span, 0.123},
      {left + 0.12355f * span, 0.124},
      {kTrackR - 0.5f * kHandle + 0.1f, 1.0},
      {kTrackR - 0.01f, 1.0},
  };
  for (const auto& c : cases)
  {
    // A new editor per case, so each click starts from the default value.
    Editor editor;
    editor.Open();
    editor.Click(c.x, kLWidthY + 5.f);
    EXPECT_NEAR(editor.Control(kLWidth).GetValue(), c.value, 1e-9) << c.x;
    EXPECT_NEAR(editor.plug->GetParam(kLWidth)->GetNormalized(), c.value, 1e-9) << c.x;
  }
}

TEST(SliderControl, ClickBelowTheHandleHeightDoesNotReachIt)
{
  Editor editor;
  editor.Open();
  editor.Click(400.f, kLWidthY + 34.5f); // on the track image, below the 34-point handle
  EXPECT_DOUBLE_EQ(editor.Control(kLWidth).GetValue(), 0.5);
  // A missed click begins no edit, so the host hears nothing.
  EXPECT_TRUE(editor.plug->TakeHostEvents().empty());
  editor.Click(400.f, kLWidthY + 33.5f);
  EXPECT_NE(editor.Control(kLWidth).GetValue(), 0.5);
}

TEST(KnobAndSlider, ReleaseSendsTheFinalValueOnceMore)
{
  Editor editor;
  IGraphics& ui = editor.Open();

  ui.OnMouseDown(694.f, 279.f, {});
  ui.OnMouseDrag(694.f, 255.f, 0.f, -24.f, {});
  ui.OnMouseUp(694.f, 255.f, {});
  const double dragged = Norm(*editor.plug, kLRelease, 0.6);
  auto events = editor.plug->TakeHostEvents();
  // The drag's value is sent once while dragging and once more on release, between the begin and
  // the end of the edit.
  EXPECT_EQ(PerformEdits(events),
            (std::vector<std::pair<int, double>>{{kLRelease, dragged}, {kLRelease, dragged}}));
  EXPECT_EQ(events.front(), (HostEvent{HostEvent::kBeginEdit, kLRelease, 0.0}));
  EXPECT_EQ(events.back(), (HostEvent{HostEvent::kEndEdit, kLRelease, 0.0}));

  editor.plug->SetParameterFromHost(kLWidth, 0.9);
  editor.Click(450.f, kLWidthY + 5.f, kAlt);
  events = editor.plug->TakeHostEvents();
  // An alt-click reset is sent twice as well.
  EXPECT_EQ(PerformEdits(events), (std::vector<std::pair<int, double>>{{kLWidth, 0.5}, {kLWidth, 0.5}}));
}

TEST(KnobAndSlider, DoubleClickOpensATextFieldCentredOnTheControl)
{
  Editor editor;
  IGraphics& ui = editor.Open();
  ITextEntry& entry = ui.GetTextEntry();

  ui.OnMouseDblClick(694.f, 279.f, {});
  ASSERT_TRUE(entry.IsActive());
  EXPECT_FALSE(entry.IsMenu());
  // A 40 by 16 field centred on the knob's centre at 694, 279.
  EXPECT_EQ(entry.GetRECT(), (IRECT{674.f, 271.f, 714.f, 287.f}));
  EXPECT_EQ(entry.GetText(), "0.50");
  EXPECT_EQ(entry.GetStyle().mSize, 17.f);
  // Four backspaces clear the four characters whether or not the text opened selected.
  for (int i = 0; i < 4; ++i)
    entry.OnKey(EKey::Backspace);
  entry.OnText("0.25");
  entry.OnKey(EKey::Enter);
  EXPECT_FALSE(entry.IsActive());
  EXPECT_DOUBLE_EQ(editor.plug->GetParam(kLRelease)->Value(), 0.25);
  EXPECT_EQ(editor.Control(kLRelease).GetText().mSize, 17.f);

  // Typed values are limited to the range.
  ui.OnMouseDblClick(450.f, kLWidthY + 5.f, {});
  // Centred on the track's middle, (369 + 611) / 2 = 490.
  EXPECT_EQ(entry.GetRECT(), (IRECT{470.f, kLWidthY + 22.f, 510.f, kLWidthY + 38.f}));
  entry.OnKey(EKey::Home);
  // A 9 before the shown value gives a number above 200, which is limited to 200.
  entry.OnText("9");
  entry.OnKey(EKey::Enter);
  EXPECT_DOUBLE_EQ(editor.plug->GetParam(kLWidth)->Value(), 200.0);

  // Escape leaves the value alone.
  ui.OnMouseDblClick(694.f, 279.f, {});
  // The typed 7 is discarded with the field.
  entry.OnText("7");
  entry.OnKey(EKey::Escape);
  EXPECT_DOUBLE_EQ(editor.plug->GetParam(kLRelease)->Value(), 0.25);
}

TEST(ValueEntry, TextFieldOpensSelectedAndEditsLikeADesktopField)
{
  // "L-Release" shows "0.50"; the recording backend measures 8.5 points a character at size 17, so the text
  // is drawn from 677 to 711 in the field from 674 to 714, its characters starting at 677, 685.5, 694, 702.5.
  struct Step
  {
    std::optional<EKey> key;
    // Each step presses its key, if any, then types its text, then clicks if clickX is set, in
    // that order.
    const char* typed = "";
    float clickX = -1.f;
  };
  auto key = [](EKey k) { return Step{k}; };
  auto typed = [](const char* text) { return Step{std::nullopt, text}; };
  auto click = [](float x) { return Step{std::nullopt, "", x}; };
  // Worked cases: Left collapses the full selection to 0, so "1" gives "10.50"; End, Backspace
  // leaves "0.5", then Home, Delete leaves ".5"; a click at 690 is 4 from 694 and 4.5 from 685.5,
  // so the caret goes to 2; in the last case one Left or Right passes the two-byte character and
  // one Backspace removes it whole.
  const struct
  {
    const char* what;
    std::vector<Step> steps;
    std::string text;
    size_t caret;
    bool allSelected;
  } cases[] = {
      {"opens with the whole text selected", {}, "0.50", 4, true},
      {"typing replaces the selection", {typed("0.9")}, "0.9", 3, false},
      {"Left: the caret at the selection's start", {key(EKey::Left), typed("1")}, "10.50", 1, false},
      {"Right: at its end", {key(EKey::Right), typed("1")}, "0.501", 5, false},
      {"Home", {key(EKey::Home)}, "0.50", 0, false},
      {"End", {key(EKey::End)}, "0.50", 4, false},
      {"Backspace removes the selection", {key(EKey::Backspace)}, "", 0, false},
      {"Delete removes the selection", {key(EKey::Delete)}, "", 0, false},
      {"without one, a character each",
       {key(EKey::End), key(EKey::Backspace), key(EKey::Home), key(EKey::Delete)},
       ".5",
       0,
       false},
      {"a click goes to the nearest boundary", {click(690.f)}, "0.50", 2, false},
      {"a click left of the text: its start", {click(675.f)}, "0.50", 0, false},
      {"a click right of the text: its end", {click(713.f)}, "0.50", 4, false},
      {"Ctrl+A selects all again", {key(EKey::End), key(EKey::SelectAll)}, "0.50", 4, true},
      {"a two-byte character is one character",
       {typed("\xC2\xB5"), key(EKey::Left), typed("1"), key(EKey::Right), key(EKey::Backspace)},
       "1",
       1,
       false},
  };
  Editor editor;
  IGraphics& ui = editor.Open();
  ITextEntry& entry = ui.GetTextEntry();
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    // Each case opens a fresh field on the "L-Release" knob, showing "0.50" all selected.
    ui.OnMouseDblClick(694.f, 279.f, {});
    ASSERT_TRUE(entry.IsActive());
    for (const Step& step : c.steps)
    {
      if (step.key) entry.OnKey(*step.key);
      entry.OnText(step.typed);
      if (step.clickX >= 0.f)
      {
        ui.OnMouseDown(step.clickX, 279.f, {});
        ui.OnMouseUp(step.clickX, 279.f, {});
      }
    }
    EXPECT_TRUE(entry.IsActive());
    EXPECT_EQ(entry.GetText(), c.text);
    EXPECT_EQ(entry.GetCaret(), c.caret);
    EXPECT_EQ(entry.HasSelection(), c.allSelected);
    if (c.allSelected)
    {
      EXPECT_EQ(entry.GetSelectionStart(), 0u);
      // The selection end is compared with the text's length in bytes.
      EXPECT_EQ(entry.GetSelectionEnd(), c.text.size());
    }
    // Escape closes the field without setting the value, so the next case starts clean.
    entry.OnKey(EKey::Escape);
  }
}

TEST(ValueEntry, TypedTextSetsTheNumberItHoldsAndTextWithoutOneNothing)
{
  // Knob centres: "L-Release" 0 to 1, the crossovers and "B-Mono" in hertz, "L-Trim" -3 to 3 dB; the
  // "L-Width" slider 0 to 200 %.
  struct Field
  {
    int paramIdx;
    float x, y;
  };
  constexpr Field kRelease{kLRelease, 694.f, 279.f}, kLowMid{kLMXover, 48.f, 190.5f},
      kMidHigh{kMHXover, 48.f, 97.5f}, kBass{kBassMonoFreq, 48.f, 297.f}, kTrim{kLTrim, 910.f, 279.f},
      kWidth{kLWidth, 450.f, kLWidthY + 5.f};
  // A marker for cases whose text holds no number: the value must stay as it was.
  constexpr double kAsItWas = -1e9;
  const struct
  {
    Field field;
    const char* typed;
    double value;
  } cases[] = {
      {kRelease, "abc", kAsItWas},
      {kRelease, "", kAsItWas},
      {kRelease, " ", kAsItWas},
      {kRelease, "-", kAsItWas},
      {kRelease, "inf", kAsItWas},
      {kRelease, "0,7", 0.7},       // a decimal comma
      {kLowMid, "1,000", kAsItWas}, // a comma that may group thousands
      {kLowMid, "2 kHz", 2000.0},
      {kMidHigh, "5k", 5000.0},
      {kMidHigh, "4.5 KHZ", 4500.0},
      {kBass, "0.1 kHz", 100.0},
      {kBass, "0.1k Hz", 20.0}, // "k" alone or "kHz", nothing else
      // Read as before.
      {kLowMid, "3000 Hz", 3000.0},
      {kLowMid, "9000", 4000.0},
      {kWidth, "150 %", 150.0},
      {kWidth, "1e1", 10.0},
      {kTrim, "-2.5 dB", -2.5},
      {kTrim, "+2", 2.0},
      {kTrim, "-99", -3.0},
      {kRelease, " .25", 0.25},
  };
  Editor editor;
  IGraphics& ui = editor.Open();
  ITextEntry& entry = ui.GetTextEntry();
  for (const auto& c : cases)
  {
    SCOPED_TRACE(std::string("\"") + c.typed + "\"");
    const iplug::IParam& param = *editor.plug->GetParam(c.field.paramIdx);
    // Each case starts from the same position, 0.3 normalised, and before records its plain value.
    editor.plug->SetParameterFromHost(c.field.paramIdx, 0.3);
    const double before = param.Value();
    ui.OnMouseDblClick(c.field.x, c.field.y, {});
    ASSERT_TRUE(entry.IsActive());
    // Delete removes the text the field opens with, all selected, so only the typed text is read.
    entry.OnKey(EKey::Delete);
    entry.OnText(c.typed);
    entry.OnKey(EKey::Enter);
    EXPECT_FALSE(entry.IsActive());
    // Numbers outside a range are limited to it, as "9000" becoming 4000 and "-99" becoming -3
    // show.
    EXPECT_NEAR(param.Value(), c.value == kAsItWas ? before : c.value, 1e-9);
  }
}

TEST(ValueEntry, ShiftWithArrowsHomeAndEndExtendsTheSelection)
{
  // "L-Release" shows "0.50", opened with all of it selected and the caret at its end.
  struct Key
  {
    EKey key;
    bool shift = false;
  };
  // A Shift move extends from the selection's anchor: the opening selection keeps it at 0, so
  // Shift+Left from caret 4 leaves 0 to 3; Home, Right, Shift+Right selects 1 to 2, and Shift+Home
  // then crosses the anchor at 1 to give 0 to 1.
  const struct
  {
    const char* what;
    std::vector<Key> keys;
    size_t caret, selectionStart, selectionEnd;
  } cases[] = {
      {"Shift+Left shortens the opening selection", {{EKey::Left, true}}, 3, 0, 3},
      {"from the end, two characters", {{EKey::End}, {EKey::Left, true}, {EKey::Left, true}}, 2, 2, 4},
      {"Shift+Right from the start", {{EKey::Home}, {EKey::Right, true}}, 1, 0, 1},
      {"Shift+Home from the end", {{EKey::End}, {EKey::Home, true}}, 0, 0, 4},
      {"Shift+End from the middle", {{EKey::Home}, {EKey::Right}, {EKey::End, true}}, 4, 1, 4},
      {"back across the anchor",
       {{EKey::Home}, {EKey::Right}, {EKey::Right, true}, {EKey::Home, true}},
       0,
       0,
       1},
      {"a move without Shift drops it", {{EKey::End}, {EKey::Left, true}, {EKey::Left}}, 3, 3, 3},
  };
  Editor editor;
  IGraphics& ui = editor.Open();
  ITextEntry& entry = ui.GetTextEntry();
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    ui.OnMouseDblClick(694.f, 279.f, {});
    for (const Key& k : c.keys)
      entry.OnKey(k.key, k.shift);
    EXPECT_EQ(entry.GetText(), "0.50");
    EXPECT_EQ(entry.GetCaret(), c.caret);
    EXPECT_EQ(entry.GetSelectionStart(), c.selectionStart);
    EXPECT_EQ(entry.GetSelectionEnd(), c.selectionEnd);
    entry.OnKey(EKey::Escape);
  }
  // Typing replaces what Shift selected.
  ui.OnMouseDblClick(694.f, 279.f, {});
  entry.OnKey(EKey::End);
  // Two Shift+Left from the end select "50", which the 7 replaces.
  entry.OnKey(EKey::Left, true);
  entry.OnKey(EKey::Left, true);
  entry.OnText("7");
  entry.OnKey(EKey::Enter);
  EXPECT_DOUBLE_EQ(editor.plug->GetParam(kLRelease)->Value(), 0.7); // "0." and "7"
}

TEST(ValueEntry, LongTextScrollsSoThatTheCaretStaysInTheField)
{
  // The recording backend's characters are 8.5 points wide: eighty of them are 680 points, in a field of 40.
  Editor editor;
  IGraphics& ui = editor.Open();
  ITextEntry& entry = ui.GetTextEntry();
  // Measures as the editor does, through the recording backend's 8.5 points a character.
  const auto measure = [&ui](const IText& style, const char* text) { return ui.MeasureText(style, text); };
  ui.OnMouseDblClick(694.f, 279.f, {});
  const IRECT field = entry.GetRECT();
  auto caretShows = [&]
  {
    // Drawn first, so the caret's position is read after a frame.
    ui.Draw();
    const float x = entry.GetTextX(entry.GetCaret(), measure);
    return x >= field.L && x <= field.R;
  };
  for (int i = 0; i < 80; ++i)
  {
    // The first digit replaces the text the field opened with, all selected; each later one adds a
    // character.
    entry.OnText(std::to_string(i % 10).c_str());
    ASSERT_TRUE(caretShows()) << "after " << i + 1 << " characters";
  }
  // The end of the text lies at the field's right edge, less the inset.
  EXPECT_FLOAT_EQ(entry.GetTextX(entry.GetText().size(), measure), field.R - 2.f);
  entry.OnKey(EKey::Home);
  EXPECT_TRUE(caretShows());
  EXPECT_FLOAT_EQ(entry.GetTextX(0, measure), field.L + 2.f);
  // Moving inside what shows does not scroll.
  for (int i = 0; i < 3; ++i)
    entry.OnKey(EKey::Right);
  EXPECT_TRUE(caretShows());
  EXPECT_FLOAT_EQ(entry.GetTextX(0, measure), field.L + 2.f);
  // Forty more moves, 340 points, run far past the 40-point field and must scroll.
  for (int i = 0; i < 40; ++i)
  {
    entry.OnKey(EKey::Right);
    ASSERT_TRUE(caretShows()) << i;
  }
  // Selected whole, it shows centred; a caret move scrolls again.
  entry.OnKey(EKey::SelectAll);
  ui.Draw();
  // Centred: 680 points of text starting 340 before the field's middle, far off its left edge.
  EXPECT_FLOAT_EQ(entry.GetTextX(0, measure), field.MW() - 0.5f * 80 * 8.5f);
  entry.OnKey(EKey::Left);
  EXPECT_TRUE(caretShows());
  EXPECT_FLOAT_EQ(entry.GetTextX(0, measure), field.L + 2.f);
  // Deleting back to a short text centres it again, as the field opened.
  entry.OnKey(EKey::SelectAll);
  entry.OnText("0.5");
  EXPECT_TRUE(caretShows());
  // "0.5" is 25.5 points wide, so it starts 12.75 before the middle.
  EXPECT_FLOAT_EQ(entry.GetTextX(0, measure), field.MW() - 0.5f * 3 * 8.5f);
  entry.OnKey(EKey::Escape);
}

TEST(ValueEntry, SurrogatePairsJoinAndNoMalformedTextGetsIn)
{
  const std::string kGrin = "\xF0\x9F\x98\x80"; // U+1F600 from the pair D83D DE00
  const struct
  {
    const char* what;
    std::vector<char16_t> units;
    const char* utf8;
    std::string text;
  } cases[] = {
      {"a pair is one character", {0xD83D, 0xDE00}, "", kGrin},
      {"a first half alone is dropped", {0xD83D, u'1'}, "", "1"},
      {"a second half alone is dropped", {0xDE00, u'1'}, "", "1"},
      {"a first half whose partner has not come shows nothing yet", {u'1', 0xD83D}, "", "1"},
      {"two first halves: the later one pairs", {0xD83D, 0xD83D, 0xDE00}, "", kGrin},
      {"basic-plane characters as they are", {u'2', 0x00B5, 0x20AC}, "", "2\xC2\xB5\xE2\x82\xAC"},
      {"a half encoded in UTF-8 is left out",
       {},
       "1\xED\xA0\xBD"
       "2",
       "12"},
      {"an overlong form is left out",
       {},
       "\xC0\xB1"
       "3",
       "3"},
      {"a cut sequence is left out",
       {},
       "\xE2\x82"
       "4",
       "4"},
  };
  Editor editor;
  IGraphics& ui = editor.Open();
  ITextEntry& entry = ui.GetTextEntry();
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    ui.OnMouseDblClick(694.f, 279.f, {});
    // Delete empties the field, which opens with its text selected.
    entry.OnKey(EKey::Delete);
    // Each UTF-16 unit arrives alone, so a pair must be joined across calls; the UTF-8 text is
    // typed after.
    for (const char16_t unit : c.units)
      entry.OnUTF16(unit);
    entry.OnText(c.utf8);
    EXPECT_EQ(entry.GetText(), c.text);
    EXPECT_TRUE(IsWellFormedUTF8(entry.GetText().c_str()));
    entry.OnKey(EKey::Escape);
  }
  // The encoder never writes a surrogate half or a value beyond the last code point.
  for (const char32_t c : {U'\xD800', U'\xDFFF', static_cast<char32_t>(0x110000)})
  {
    std::string out;
    AppendUTF8(out, c);
    EXPECT_EQ(out, "\xEF\xBF\xBD");
    EXPECT_EQ(UTF8Length(c), out.size());
  }
  // Each of the three bytes of an encoded half is replaced on its own, giving three copies of that
  // sequence.
  EXPECT_EQ(WellFormedUTF8("a\xED\xA0\xBD"
                           "b"),
            "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
            "b");
}

TEST(ValueEntry, EnumeratedParameterGetsAMenuOfItsDisplayTexts)
{
  Editor editor;
  IGraphics& ui = editor.Open();
  IControl& bassMono = editor.Control(kBassMono);
  // Prompting is enabled before the prompt is opened.
  bassMono.DisablePrompt(false);
  bassMono.PromptUserInput(0);
  ITextEntry& entry = ui.GetTextEntry();
  ASSERT_TRUE(entry.IsMenu());
  const auto& items = entry.GetMenuItems();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[1], editor.plug->GetParam(kBassMono)->GetDisplayText(1));
  // Item 0 starts highlighted.
  EXPECT_EQ(entry.GetHighlighted(), 0);
  entry.ChooseMenuItem(1);
  // Choosing an item sets both the parameter and the control.
  EXPECT_DOUBLE_EQ(editor.plug->GetParam(kBassMono)->Value(), 1.0);
  EXPECT_DOUBLE_EQ(bassMono.GetValue(), 1.0);
}

TEST(KnobAndSlider, DisabledDrawBitmapsAtQuarterWeightAndTextAtFullWeight)
{
  Editor editor;
  IGraphics& ui = editor.Open();
  editor.plug->SetParameterFromHost(kBandMode, 1.0); // one band: the mid and high bands are disabled
  for (int paramIdx : {kMRelease, kMWidth})
  {
    IControl& control = editor.Control(paramIdx);
    ASSERT_TRUE(control.IsDisabled());
    // Every draw call of a disabled control: bitmaps at 0.25, texts and fills at full weight.
    for (const DrawCall& call : editor.DrawOf(control))
      EXPECT_EQ(call.weight, call.kind == DrawCall::kBitmap ? 0.25f : 1.f) << paramIdx;
  }
  // And it ignores the mouse.
  const double before = editor.plug->GetParam(kMRelease)->Value();
  // An alt-click and a double-click on the disabled "M-Release" knob change nothing and open no
  // field.
  editor.Click(694.f, 188.f, kAlt);
  ui.OnMouseDblClick(694.f, 188.f, {});
  EXPECT_FALSE(ui.GetTextEntry().IsActive());
  EXPECT_EQ(editor.plug->GetParam(kMRelease)->Value(), before);
}

} // namespace
