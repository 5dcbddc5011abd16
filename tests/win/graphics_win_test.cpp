// The Windows graphics object and its GDI+ backend in a window of their own, driven by window messages:
// resources from the module, drawing, mouse, value entry, corner resize, idle timer. Runs under Wine.
#include "win/WinIncludes.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "IBitmapControls.h"
#include "IGEditorDelegate.h"
#include "IGraphicsWin.h"
#include "IVRadioButtonControl.h"
#include "TestWindow.h"
#include "win/GdiPlusBackend.h"

using namespace iplug;
using namespace iplug::igraphics;

namespace
{
int sFailures = 0;

void Check(bool ok, const char* what)
{
  std::printf("%s %s\n", ok ? "ok  " : "FAIL", what);
  if (!ok) ++sFailures;
}

enum ETestParams
{
  kGain,
  kSwitch,
  kChoice,
  kNumTestParams
};

/** Stands in for a plug-in: stores sends and counts the gestures the host would hear of. */
class TestDelegate final : public IGEditorDelegate
{
public:
  TestDelegate() : IGEditorDelegate(kNumTestParams)
  {
    GetParam(kGain)->InitDouble("Gain", 0.0, -12.0, 12.0, 0.1, "dB");
    GetParam(kSwitch)->InitDouble("Switch", 0.0, 0.0, 1.0, 1.0);
    GetParam(kChoice)->InitDouble("Choice", 0.0, 0.0, 2.0, 1.0);
  }
  void SendParameterValueFromUI(int paramIdx, double normalizedValue) override
  {
    GetParam(paramIdx)->SetNormalized(normalizedValue);
    ++sends;
  }
  void BeginInformHostOfParamChangeFromUI(int) override { ++begins; }
  void EndInformHostOfParamChangeFromUI(int) override { ++ends; }

  int sends = 0, begins = 0, ends = 0;
};

/** A knob that offers typed value entry on a double-click. */
class EntryKnob final : public IBKnobControl
{
public:
  EntryKnob(const IRECT& bounds, const IBitmap& bitmap, int paramIdx)
      : IBKnobControl(bounds, bitmap, paramIdx)
  {
    mDisablePrompt = false;
    mText = IText(17.f, COLOR_RED, "Poppins-Medium");
  }
  void OnMouseDblClick(float x, float y, const IMouseMod&) override
  {
    PromptUserInput(GetValIdxForPos(x, y));
  }
};

/** Sets or clears a key in the thread's keyboard state, as GetKeyState reads it. */
void HoldKey(int virtualKey, bool down)
{
  BYTE keys[256];
  GetKeyboardState(keys);
  keys[virtualKey] = down ? 0x80 : 0;
  SetKeyboardState(keys);
}

/** Pixels of the selection's colour in a rectangle of a frame. */
int SelectionPixels(const PixelImage& frame, int l, int t, int r, int b)
{
  int n = 0;
  for (int y = t; y < b; ++y)
    for (int x = l; x < r; ++x)
    {
      const uint8_t* p =
          frame.rgba.data() + (static_cast<size_t>(y) * static_cast<size_t>(frame.width) + x) * 4;
      n += p[0] == 166 && p[1] == 206 && p[2] == 255;
    }
  return n;
}

/** The thread's cursor display count (0: shown, below 0: hidden). */
int CursorCount()
{
  const int count = ShowCursor(TRUE) - 1;
  ShowCursor(FALSE);
  return count;
}

LPARAM At(int x, int y)
{
  return MAKELPARAM(x, y);
}

/** Largest channel difference between two pixels. */
int PixelDifference(const PixelImage& a, int ax, int ay, const uint8_t* b)
{
  const uint8_t* p = a.rgba.data() + (static_cast<size_t>(ay) * static_cast<size_t>(a.width) + ax) * 4;
  int most = 0;
  for (int c = 0; c < 3; ++c)
    most = std::max(most, std::abs(p[c] - b[c]));
  return most;
}
} // namespace

int main(int argc, char** argv)
{
  const char* capturePath = argc > 1 ? argv[1] : nullptr;
  TestDelegate delegate;
  IGraphicsWin* graphics = nullptr;
  IControl* knob = nullptr;
  IControl* toggle = nullptr;
  bool fontLoaded = false;
  delegate.mMakeGraphicsFunc = [&]
  {
    graphics = new IGraphicsWin(delegate, 1010, 440, 60, 1.f);
    graphics->SetWinModuleHandle(GetModuleHandleW(nullptr));
    return graphics;
  };
  delegate.mLayoutFunc = [&](IGraphics* g)
  {
    g->AttachBackground("Background.png");
    fontLoaded = g->LoadFont("Poppins-Medium", "Poppins-Medium.ttf");
    g->AttachCornerResizer(EUIResizerMode::Scale, false, COLOR_WHITE, COLOR_WHITE, COLOR_WHITE, 17.f);
    const IBitmap knobBitmap = g->LoadBitmap("Knob.png", 101);
    knob = g->AttachControl(new EntryKnob({18.f, 267.f, 78.f, 327.f}, knobBitmap, kGain));
    toggle = g->AttachControl(new IBSwitchControl(50.f, 324.f, g->LoadBitmap("limiterBtn.png", 2), kSwitch));
    g->AttachControl(new IVRadioButtonControl({200.f, 360.f, 300.f, 420.f}, kChoice, {"A", "B", "C"}, "",
                                              IVStyle{}, EVShape::Rectangle, EDirection::Vertical, 14.f));
    g->SetScaleConstraints(0.67f, 1.5f);
  };

  HWND host = MakeTopLevelWindow(L"GraphicsWinTestHost", L"test", 1100, 560);
  HWND view = static_cast<HWND>(delegate.OpenWindow(host));
  Check(view && IsWindow(view) && GetParent(view) == host,
        "the editor is a child window of the host's window");
  int idleTicks = 0;
  graphics->SetIdleHandler([&] { ++idleTicks; });
  int askedWidth = 0, askedHeight = 0;
  graphics->SetResizeHandler(
      [&](int w, int h)
      {
        askedWidth = w;
        askedHeight = h;
        return true;
      });
  RECT client{};
  GetClientRect(view, &client);
  Check(client.right == 1010 && client.bottom == 440, "the window has the editor's size at scale 1");
  Check(fontLoaded, "the font is found among the module's resources (name in any case, quotes added)");
  Check(graphics->GetBackgroundControl() && knob && toggle, "the layout ran once");

  // Drawing: the background bitmap, drawn at half its pixel size, shows where no control is.
  PixelImage frame = graphics->CaptureFrame();
  Check(frame.width == 1010 && frame.height == 440, "a frame has the window's pixel size");
  {
    HRSRC info = FindResourceA(nullptr, "\"BACKGROUND@2X.PNG\"", "PNG");
    PixelImage background;
    const bool decoded = info && GdiPlusBackend::DecodePNG(LockResource(LoadResource(nullptr, info)),
                                                           SizeofResource(nullptr, info), background);
    Check(decoded && background.width == 2020 && background.height == 880, "GDI+ decodes the PNG resource");
    // A flat area of the background: the 2x pixel and the drawn pixel agree.
    int worst = 0;
    for (const auto& [x, y] : {std::pair{500, 20}, std::pair{300, 420}, std::pair{990, 200}})
      worst = std::max(
          worst, PixelDifference(frame, x, y,
                                 background.rgba.data() + (static_cast<size_t>(2 * y) * 2020 + 2 * x) * 4));
    Check(worst <= 8, "the background is drawn at the drawing scale");
  }

  // A disabled control's bitmap is drawn at a quarter of its weight.
  {
    const uint8_t* before = frame.rgba.data() + (static_cast<size_t>(335) * 1010 + 61) * 4;
    const uint8_t enabled[3] = {before[0], before[1], before[2]};
    toggle->SetDisabled(true);
    const PixelImage dimmed = graphics->CaptureFrame();
    toggle->SetDisabled(false);
    Check(PixelDifference(dimmed, 61, 335, enabled) > 0, "a disabled switch is drawn dimmed");
  }

  // Click the switch: it toggles, and the host hears of one gesture.
  SendMessageW(view, WM_LBUTTONDOWN, MK_LBUTTON, At(61, 335));
  SendMessageW(view, WM_LBUTTONUP, 0, At(61, 335));
  Check(delegate.GetParam(kSwitch)->Value() == 1.0, "a click toggles the switch");
  Check(delegate.begins == 1 && delegate.ends == 1, "the click is one gesture for the host");

  // Drag the knob up by a quarter of four knob heights: a quarter of the range.
  SendMessageW(view, WM_LBUTTONDOWN, MK_LBUTTON, At(48, 297));
  Check(GetCapture() == view, "the window holds the mouse while a control is pressed");
  const int shownCount = CursorCount() + 1;
  SendMessageW(view, WM_MOUSEMOVE, MK_LBUTTON, At(48, 267));
  SendMessageW(view, WM_MOUSEMOVE, MK_LBUTTON, At(48, 237));
  Check(shownCount == 0, "the cursor is hidden while the knob is dragged");
  SendMessageW(view, WM_LBUTTONUP, 0, At(48, 237));
  Check(GetCapture() != view && CursorCount() == 0,
        "the mouse is released and the cursor shown with the button");
  Check(std::fabs(delegate.GetParam(kGain)->GetNormalized() - 0.75) < 1e-6, "dragging turns the knob");
  // With Shift held the same drag moves a tenth as far.
  SendMessageW(view, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, At(48, 297));
  SendMessageW(view, WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, At(48, 237));
  SendMessageW(view, WM_LBUTTONUP, MK_SHIFT, At(48, 237));
  Check(std::fabs(delegate.GetParam(kGain)->GetNormalized() - 0.775) < 1e-6, "Shift drags finely");

  // The wheel turns the control under the mouse (its position arrives in screen coordinates).
  {
    const double before = delegate.GetParam(kGain)->GetNormalized();
    POINT p{48, 297};
    ClientToScreen(view, &p);
    SendMessageW(view, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), At(p.x, p.y));
    Check(delegate.GetParam(kGain)->GetNormalized() < before, "the wheel turns the knob under the mouse");
  }

  // A double-click opens value entry; typed characters and Enter set the value.
  SendMessageW(view, WM_LBUTTONDOWN, MK_LBUTTON, At(48, 297));
  SendMessageW(view, WM_LBUTTONUP, 0, At(48, 297));
  SendMessageW(view, WM_LBUTTONDBLCLK, MK_LBUTTON, At(48, 297));
  SendMessageW(view, WM_LBUTTONUP, 0, At(48, 297));
  Check(graphics->GetTextEntry().IsActive(), "a double-click opens value entry");
  for (int i = 0; i < 12; ++i)
    SendMessageW(view, WM_KEYDOWN, VK_BACK, 0);
  for (const wchar_t c : std::wstring(L"-6.5"))
    SendMessageW(view, WM_CHAR, c, 0);
  SendMessageW(view, WM_KEYDOWN, VK_RETURN, 0);
  Check(!graphics->GetTextEntry().IsActive() && delegate.GetParam(kGain)->Value() == -6.5,
        "typed text and Enter set the value");

  // The field opens with its text selected and drawn so; typing replaces it, Ctrl+A selects all again, and
  // a click before the text puts the caret there.
  const auto openEntry = [&]
  {
    SendMessageW(view, WM_LBUTTONDOWN, MK_LBUTTON, At(48, 297));
    SendMessageW(view, WM_LBUTTONUP, 0, At(48, 297));
    SendMessageW(view, WM_LBUTTONDBLCLK, MK_LBUTTON, At(48, 297));
    SendMessageW(view, WM_LBUTTONUP, 0, At(48, 297));
  };
  constexpr int kFieldL = 28, kFieldT = 289, kFieldR = 68, kFieldB = 305; // 40 x 16 centred on the knob
  openEntry();
  Check(SelectionPixels(graphics->CaptureFrame(), kFieldL, kFieldT, kFieldR, kFieldB) > 50,
        "the field opens with its text selected");
  SendMessageW(view, WM_CHAR, L'3', 0);
  SendMessageW(view, WM_KEYDOWN, VK_RETURN, 0);
  Check(delegate.GetParam(kGain)->Value() == 3.0, "typing replaces the selected text");
  openEntry();
  SendMessageW(view, WM_KEYDOWN, VK_END, 0);
  Check(SelectionPixels(graphics->CaptureFrame(), kFieldL, kFieldT, kFieldR, kFieldB) == 0,
        "End drops the selection");
  HoldKey(VK_CONTROL, true);
  SendMessageW(view, WM_KEYDOWN, 'A', 0);
  HoldKey(VK_CONTROL, false);
  SendMessageW(view, WM_CHAR, L'5', 0);
  SendMessageW(view, WM_KEYDOWN, VK_RETURN, 0);
  Check(delegate.GetParam(kGain)->Value() == 5.0, "Ctrl+A selects all again");
  openEntry();
  SendMessageW(view, WM_LBUTTONDOWN, MK_LBUTTON, At(kFieldL + 1, 297));
  SendMessageW(view, WM_LBUTTONUP, 0, At(kFieldL + 1, 297));
  SendMessageW(view, WM_CHAR, L'1', 0);
  SendMessageW(view, WM_KEYDOWN, VK_RETURN, 0);
  // "1" went before "5.0": 15 dB, limited to the range.
  Check(delegate.GetParam(kGain)->Value() == 12.0, "a click in the field places the caret");
  // Shift with the arrows and Home extends the selection: "12.0", End, Shift+Left twice, "5": "125" is
  // limited to 12 again, so Shift+Home then selects the whole text for "4".
  openEntry();
  SendMessageW(view, WM_KEYDOWN, VK_END, 0);
  HoldKey(VK_SHIFT, true);
  SendMessageW(view, WM_KEYDOWN, VK_LEFT, 0);
  SendMessageW(view, WM_KEYDOWN, VK_LEFT, 0);
  HoldKey(VK_SHIFT, false);
  Check(graphics->GetTextEntry().GetSelectionStart() == 2 && graphics->GetTextEntry().GetSelectionEnd() == 4,
        "Shift+Left extends the selection");
  SendMessageW(view, WM_KEYDOWN, VK_END, 0);
  HoldKey(VK_SHIFT, true);
  SendMessageW(view, WM_KEYDOWN, VK_HOME, 0);
  HoldKey(VK_SHIFT, false);
  SendMessageW(view, WM_CHAR, L'4', 0);
  SendMessageW(view, WM_KEYDOWN, VK_RETURN, 0);
  Check(delegate.GetParam(kGain)->Value() == 4.0, "Shift+Home selects back to the start");
  // A character beyond the basic plane comes as two WM_CHAR messages, one half each.
  openEntry();
  for (const wchar_t unit : {L'7', static_cast<wchar_t>(0xD83D), static_cast<wchar_t>(0xDE00)})
    SendMessageW(view, WM_CHAR, unit, 0);
  Check(graphics->GetTextEntry().GetText() == "7\xF0\x9F\x98\x80", "the two halves make one character");
  SendMessageW(view, WM_KEYDOWN, VK_ESCAPE, 0);

  // A double-click on a radio option chooses it, as a click does; it never resets to the default.
  for (int i = 0; i < 2; ++i)
  {
    SendMessageW(view, i == 0 ? WM_LBUTTONDOWN : WM_LBUTTONDBLCLK, MK_LBUTTON, At(250, 410));
    SendMessageW(view, WM_LBUTTONUP, 0, At(250, 410));
  }
  Check(delegate.GetParam(kChoice)->Value() == 2.0, "a double-click on a radio option chooses it");

  // Timers: frames and the 20 ms idle run from the message loop. A loaded machine may deliver the ticks
  // late, so this waits for several of them rather than counting them in a fixed time.
  for (int waited = 0; idleTicks < 5 && waited < 10000; waited += 50)
    Pump(50);
  Check(idleTicks >= 5, "the idle timer runs repeatedly from the message loop");

  // Corner resize: dragging far out stops at the largest scale; the window and the host follow.
  SendMessageW(view, WM_LBUTTONDOWN, MK_LBUTTON, At(1003, 433));
  SendMessageW(view, WM_MOUSEMOVE, MK_LBUTTON, At(3000, 1400));
  SendMessageW(view, WM_LBUTTONUP, 0, At(3000, 1400));
  Pump(100);
  GetClientRect(view, &client);
  Check(graphics->GetDrawScale() == 1.5f && client.right == 1515 && client.bottom == 660,
        "the corner handle scales the window up to 1.5");
  Check(askedWidth == 1515 && askedHeight == 660, "the host is asked for the new size");
  // At scale 1.5 a click lands on the control under it in points.
  SendMessageW(view, WM_LBUTTONDOWN, MK_LBUTTON, At(92, 503));
  SendMessageW(view, WM_LBUTTONUP, 0, At(92, 503));
  Check(delegate.GetParam(kSwitch)->Value() == 0.0, "mouse positions are divided by the drawing scale");

  frame = graphics->CaptureFrame();
  Check(frame.width == 1515 && frame.height == 660, "frames follow the scale");
  if (capturePath) Check(WritePNGFile(capturePath, frame), "the frame is written as PNG");

  // Closing keeps the scale; reopening lays out a fresh graphics object at that scale.
  delegate.CloseWindow();
  Check(!IsWindow(view), "closing destroys the child window");
  view = static_cast<HWND>(delegate.OpenWindow(host));
  GetClientRect(view, &client);
  Check(client.right == 1515 && client.bottom == 660, "reopening keeps the scale");
  delegate.CloseWindow();
  DestroyWindow(host);

  std::printf("%d failure(s)\n", sFailures);
  return sFailures == 0 ? 0 : 1;
}
