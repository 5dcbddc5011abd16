// The editor in a host's X11 window: the bundle's own entry point, a top-level window of ours with a run
// loop of its own, synthetic mouse and keyboard input through XTest. Audio blocks with host automation run
// on another thread all the while. Needs an X server (the test suite starts Xvfb).
#include <X11/keysym.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include "IDrawBackend.h"
#include "TestHost.h"
#include "WindowHost.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"

namespace testhost
{
namespace
{

// Parameter IDs (the plug-in's parameter indices) and editor positions in points at scale 1.
constexpr ParamID kBandMode = 0, kBandLink = 1, kLMXover = 2, kMHXover = 3, kLWidth = 4, kMWidth = 5,
                  kHWidth = 6, kLRelease = 13, kMRelease = 14, kHRelease = 15, kLTrim = 25, kBypass = 28,
                  kBassMono = 30, kAdvanced = 32, kPresetId = 65537;
constexpr int kEditorW = 1010, kEditorH = 440;

class EditorWindow : public ::testing::Test
{
protected:
  void SetUp() override
  {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    host = std::make_unique<HostWindow>(kEditorW, kEditorH);
    frame = std::make_unique<PlugFrame>(host->GetDisplay(), host->GetWindow());
    plug.Initialize();
    ASSERT_EQ(plug.Setup(48000.0, 256), kResultOk);
    Open();
    audio = std::thread([this] { RunAudio(); });
  }

  void TearDown() override
  {
    running = false;
    if (audio.joinable()) audio.join();
    if (view)
    {
      view->removed();
      view->setFrame(nullptr);
      view->release();
    }
  }

  void Open()
  {
    view = plug.controller->createView(ViewType::kEditor);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->setFrame(frame.get()), kResultOk);
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(host->GetWindow()), kPlatformTypeX11EmbedWindowID),
              kResultOk);
    frame->RunFor(150);
  }

  /** Blocks of noise, the high band's width automated by the host, as a host's audio thread would. */
  void RunAudio()
  {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> dist(-0.5, 0.5);
    std::vector<double> inL(256), inR(256), outL, outR;
    bool bypassSent = false;
    for (int block = 0; running; ++block)
    {
      for (size_t i = 0; i < inL.size(); ++i)
      {
        inL[i] = dist(rng);
        inR[i] = antiPhase ? -inL[i] : inL[i];
      }
      ParameterChanges changes;
      if (automate) changes.Add(kHWidth, 0.25 + 0.5 * ((block / 8) % 2), 0);
      if (bypass != bypassSent)
      {
        bypassSent = bypass;
        changes.Add(kBypass, bypassSent ? 1.0 : 0.0, 0);
      }
      plug.Process(inL, inR, outL, outR, &changes);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  double Value(ParamID id) const { return plug.controller->getParamNormalized(id); }

  void Click(int x, int y)
  {
    host->MoveTo(x, y);
    host->Press();
    frame->RunFor(30);
    host->Release();
    frame->RunFor(30);
  }

  void DoubleClick(int x, int y)
  {
    // Back to back: the server stamps both presses at once, however slowly the editor handles them.
    host->MoveTo(x, y);
    for (int i = 0; i < 2; ++i)
    {
      host->Press();
      host->Release();
    }
    frame->RunFor(60);
  }

  void Drag(int x0, int y0, int x1, int y1, int steps = 10)
  {
    host->MoveTo(x0, y0);
    host->Press();
    frame->RunFor(20);
    for (int i = 1; i <= steps; ++i)
    {
      host->MoveTo(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
      frame->RunFor(15);
    }
    host->Release();
    frame->RunFor(40);
  }

  void Type(const std::string& text)
  {
    for (char c : text)
    {
      if (c >= 'A' && c <= 'Z')
        host->Key(static_cast<KeySym>(XK_a + (c - 'A')), XK_Shift_L);
      else if (c >= 'a' && c <= 'z')
        host->Key(static_cast<KeySym>(XK_a + (c - 'a')));
      else if (c >= '0' && c <= '9')
        host->Key(static_cast<KeySym>(XK_0 + (c - '0')));
      else
        host->Key(c == '-' ? XK_minus : c == '.' ? XK_period : c == ',' ? XK_comma : XK_space);
    }
    frame->RunFor(30);
  }

  /** Pixels of a rectangle that differ between two screenshots, leaving out an inner rectangle. */
  static int Differences(const iplug::igraphics::PixelImage& a, const iplug::igraphics::PixelImage& b, int l,
                         int t, int r, int bottom, int skipL = 0, int skipT = 0, int skipR = 0, int skipB = 0)
  {
    int n = 0;
    for (int y = t; y < bottom; ++y)
      for (int x = l; x < r; ++x)
      {
        if (x >= skipL && x < skipR && y >= skipT && y < skipB) continue;
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(a.width) + static_cast<size_t>(x)) * 4;
        for (size_t c = 0; c < 3; ++c)
          if (std::abs(a.rgba[i + c] - b.rgba[i + c]) > 4)
          {
            ++n;
            break;
          }
      }
    return n;
  }

  /** The host saw the gesture on id: begin first, end last, and the final value performed. */
  void ExpectGesture(ParamID id, double value)
  {
    std::vector<ComponentHandler::Event> mine;
    for (const auto& e : plug.handler.Take())
      if (e.id == id && e.kind != ComponentHandler::Event::kRestart) mine.push_back(e);
    ASSERT_GE(mine.size(), 3u) << "param " << id;
    EXPECT_EQ(mine.front().kind, ComponentHandler::Event::kBegin);
    EXPECT_EQ(mine.back().kind, ComponentHandler::Event::kEnd);
    int depth = 0;
    double performed = -1.0;
    for (const auto& e : mine)
    {
      if (e.kind == ComponentHandler::Event::kBegin) ++depth;
      if (e.kind == ComponentHandler::Event::kEnd) --depth;
      if (e.kind == ComponentHandler::Event::kPerform)
      {
        EXPECT_GT(depth, 0) << "perform outside begin/end";
        performed = e.value;
      }
    }
    EXPECT_EQ(depth, 0);
    EXPECT_NEAR(performed, value, 1e-9);
  }

  /** The child window's pixels. */
  iplug::igraphics::PixelImage Screenshot()
  {
    iplug::igraphics::PixelImage shot;
    EXPECT_TRUE(host->Capture(shot.width, shot.height, shot.rgba));
    return shot;
  }

  /** The child window's pixels once two captures in a row agree, so that a slow build (the sanitizers)
   * has finished drawing and presenting the frame; gives up after about five seconds. */
  iplug::igraphics::PixelImage StillScreenshot()
  {
    auto shot = Screenshot();
    for (int i = 0; i < 100; ++i)
    {
      frame->RunFor(50);
      auto next = Screenshot();
      if (next.width == shot.width && next.height == shot.height && next.rgba == shot.rgba) break;
      shot = std::move(next);
    }
    return shot;
  }

  ViewRect Size()
  {
    ViewRect r;
    EXPECT_EQ(view->getSize(&r), kResultOk);
    return r;
  }

  std::unique_ptr<HostWindow> host;
  std::unique_ptr<PlugFrame> frame;
  Plugin plug;
  IPlugView* view = nullptr;
  std::thread audio;
  std::atomic<bool> running{true};
  std::atomic<bool> antiPhase{true};
  std::atomic<bool> automate{true};
  std::atomic<bool> bypass{false}; // the plug-in's own "Bypass" parameter
};

TEST_F(EditorWindow, OpensAChildWindowDrivenByTheHostsRunLoop)
{
  const Window child = host->GetChild();
  ASSERT_NE(child, 0u);
  int w = 0, h = 0;
  ASSERT_TRUE(host->GetSize(child, w, h));
  EXPECT_EQ(w, kEditorW);
  EXPECT_EQ(h, kEditorH);
  // One descriptor, the frame timer at 60 frames per second and the 20 ms idle timer.
  EXPECT_EQ(frame->NHandlers(), 3u);
  EXPECT_EQ(frame->TimerIntervals(), (std::vector<Linux::TimerInterval>{16, 20}));
}

TEST_F(EditorWindow, GangedWidthsAutomatedInOneBlockEndAtTheLaterValue)
{
  running = false; // this test's blocks only
  audio.join();
  // "Ganged" restored into the laid-out editor: linking follows it.
  auto state = plug.GetState();
  WriteDouble(state, kBandLink * 8, 2.0);
  ASSERT_EQ(plug.SetState(state), kResultOk);
  std::vector<double> in(256, 0.0), outL, outR;
  ParameterChanges restored; // the restored values, told the host with the next block
  plug.Process(in, in, outL, outR, nullptr, &restored);
  plug.handler.Take();

  // "L-Width" 50 % then "M-Width" 150 % in one block: L's reaction gangs M and H to 50 %, then the host's
  // M overrules it and gangs H and L to 150 %.
  ParameterChanges changes, told;
  changes.Add(kLWidth, 0.25, 0);
  changes.Add(kMWidth, 0.75, 0);
  plug.Process(in, in, outL, outR, &changes, &told);
  const auto after = plug.GetState();
  for (const ParamID id : {kLWidth, kMWidth, kHWidth})
    EXPECT_EQ(ReadDouble(after, id * 8), 150.0) << id;
  // The host is told what the plug-in set last, and not its own "M-Width" back.
  double value = -1;
  EXPECT_TRUE(told.LastValue(kLWidth, value) && value == 0.75);
  EXPECT_TRUE(told.LastValue(kHWidth, value) && value == 0.75);
  EXPECT_FALSE(told.LastValue(kMWidth, value));
  EXPECT_EQ(Value(kLWidth), 0.75);
  EXPECT_TRUE(plug.handler.Take().empty());
}

TEST_F(EditorWindow, MouseGesturesEditParametersAndTellTheHost)
{
  plug.handler.Take();

  // A switch toggles on a click.
  ASSERT_EQ(Value(kBassMono), 0.0);
  Click(61, 335);
  EXPECT_EQ(Value(kBassMono), 1.0);
  ExpectGesture(kBassMono, 1.0);

  // A knob follows a vertical drag: 40 pixels up of a 240-pixel sweep.
  const double release = Value(kLRelease);
  Drag(694, 279, 694, 239);
  EXPECT_NEAR(Value(kLRelease), release + 40.0 / 240.0, 0.02);
  ExpectGesture(kLRelease, Value(kLRelease));

  // A slider jumps to the mouse: its handle's centre lands under the pointer.
  Click(369 + 9 + 56, 270); // a quarter of the 224.5-point travel
  EXPECT_NEAR(Value(kLWidth), 0.25, 0.003);
  ExpectGesture(kLWidth, Value(kLWidth));

  // The wheel turns a knob up and down.
  const double before = Value(kLRelease);
  host->MoveTo(694, 279);
  host->Press(4);
  host->Release(4);
  frame->RunFor(40);
  EXPECT_GT(Value(kLRelease), before);
  ExpectGesture(kLRelease, Value(kLRelease));
}

TEST_F(EditorWindow, ValueEntryTakesTypedValues)
{
  enum class Finish
  {
    Enter,
    Escape,
    ClickOutside,
    HostTakesFocus
  };
  struct Case
  {
    const char* typed;
    Finish finish;
    double expected; // normalised value of "L-Trim", -3 to 3 dB
  };
  const Case cases[] = {
      {"-1.5", Finish::Enter, 0.25},       {"2", Finish::Escape, 0.25}, // cancelled: the value stays
      {"9", Finish::Enter, 1.0},                                        // beyond the range: clamped
      {"0", Finish::ClickOutside, 0.5},                                 // a click elsewhere commits
      {"-3", Finish::HostTakesFocus, 0.0},                              // so does going elsewhere in the host
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.typed);
    DoubleClick(910, 279);
    plug.handler.Take(); // the double-click's own clicks
    for (int i = 0; i < 8; ++i)
      host->Key(XK_BackSpace);
    Type(c.typed);
    if (c.finish == Finish::Enter)
      host->Key(XK_Return);
    else if (c.finish == Finish::Escape)
      host->Key(XK_Escape);
    else if (c.finish == Finish::ClickOutside)
      Click(520, 20); // the background
    else
    {
      XSetInputFocus(host->GetDisplay(), host->GetWindow(), RevertToParent, CurrentTime);
      XSync(host->GetDisplay(), False);
    }
    frame->RunFor(40);
    EXPECT_NEAR(Value(kLTrim), c.expected, 1e-9);
    if (c.finish != Finish::Escape)
      ExpectGesture(kLTrim, c.expected);
    else
      EXPECT_TRUE(plug.handler.Take().empty());
    // The keyboard is the host's again.
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(host->GetDisplay(), &focus, &revert);
    EXPECT_NE(focus, host->GetChild());
  }
}

TEST_F(EditorWindow, TypedTextWithoutANumberLeavesTheValueAndShiftSelects)
{
  const double lmDefault = Value(kLMXover);
  const double kTwoKilohertz = std::log(2000.0 / 80.0) / std::log(4000.0 / 80.0);
  const struct
  {
    const char* typed;
    ParamID id;
    int x, y;     // the knob's centre
    double value; // normalised; -1: as it was
  } cases[] = {
      {"abc", kLRelease, 694, 279, -1.0}, {"", kLRelease, 694, 279, -1.0},
      {"0,7", kLRelease, 694, 279, 0.7},  {"2 kHz", kLMXover, 48, 190, kTwoKilohertz},
      {"x", kLMXover, 48, 190, -1.0},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.typed);
    const double before = Value(c.id);
    DoubleClick(c.x, c.y);
    host->Key(XK_Delete);
    Type(c.typed);
    host->Key(XK_Return);
    frame->RunFor(40);
    EXPECT_NEAR(Value(c.id), c.value < 0.0 ? before : c.value, 1e-9);
  }
  EXPECT_NE(Value(kLMXover), lmDefault);

  // "0.70": End, then Shift+Left twice selects "70", which "5" replaces.
  DoubleClick(694, 279);
  host->Key(XK_End);
  host->Key(XK_Left, XK_Shift_L);
  host->Key(XK_Left, XK_Shift_L);
  Type("5");
  host->Key(XK_Return);
  frame->RunFor(40);
  EXPECT_NEAR(Value(kLRelease), 0.5, 1e-9);
  // And Shift+Home from the end selects it all.
  DoubleClick(694, 279);
  host->Key(XK_End);
  host->Key(XK_Home, XK_Shift_L);
  Type("0.25");
  host->Key(XK_Return);
  frame->RunFor(40);
  EXPECT_NEAR(Value(kLRelease), 0.25, 1e-9);
}

TEST_F(EditorWindow, TheValueFieldLeavesNoMarks)
{
  automate = false;
  Click(832, 335); // "Advanced": the ratio and offset knobs take the mouse
  ASSERT_EQ(Value(kAdvanced), 1.0);
  const struct
  {
    const char* name;
    int x, y;     // the knob's centre
    float fieldY; // the field, 40 x 16 points, is centred on it
    int typed;
  } cases[] = {
      {"L-Ratio", 765, 279, 279.f, 0},  // "10.00" is wider than the field
      {"L-Offset", 836, 279, 279.f, 0}, // "-10.0", typed in the round before
      {"MHXovr", 48, 97, 97.5f, 0},     // "3000"
      {"M-Release", 694, 188, 188.f, 80},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    frame->RunFor(60);
    const auto before = Screenshot();
    DoubleClick(c.x, c.y);
    for (int i = 0; i < c.typed; ++i)
      host->Key(XK_x);
    frame->RunFor(60);
    const auto open = Screenshot();
    if (c.typed > 0)
      EXPECT_TRUE(
          iplug::igraphics::WritePNGFile(QUORVALE_SCREENSHOT_DIR "/editor-window-long-entry.png", open));
    const int l = c.x - 50, t = c.y - 30, r = c.x + 50, b = c.y + 30; // clear of the moving meters
    // The field's pixels, those it covers in part included.
    const int fieldL = c.x - 20, fieldT = static_cast<int>(std::floor(c.fieldY - 8.f));
    const int fieldR = c.x + 20, fieldB = static_cast<int>(std::ceil(c.fieldY + 8.f));
    EXPECT_EQ(Differences(before, open, std::max(l, 0), t, r, b, fieldL, fieldT, fieldR, fieldB), 0);
    EXPECT_GT(Differences(before, open, fieldL, fieldT, fieldR, fieldB), 0);
    host->Key(XK_Escape);
    frame->RunFor(60);
    EXPECT_EQ(Differences(before, Screenshot(), std::max(l, 0), t, r, b), 0);
    if (std::string(c.name) == "L-Ratio")
    {
      // "L-Offset" to "-10.0 dB" for the next round.
      DoubleClick(836, 279);
      Type("-10");
      host->Key(XK_Return);
      frame->RunFor(60);
    }
  }
}

TEST_F(EditorWindow, DoubleClickOnARadioOptionChoosesIt)
{
  // Never the default: "1-Band" stays chosen, after its one-band resets have put "BandLink" back to
  // "Indepen".
  const struct
  {
    const char* option;
    int x, y;
    ParamID id;
    double chosen;
  } cases[] = {
      {"Ganged", 690, 337, kBandLink, 1.0},
      {"Relative", 602, 337, kBandLink, 0.5},
      {"1-Band", 300, 414, kBandMode, 1.0},
      {"2-Bands", 300, 395, kBandMode, 0.5},
  };
  plug.handler.Take();
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.option);
    DoubleClick(c.x, c.y);
    EXPECT_EQ(Value(c.id), c.chosen);
    ExpectGesture(c.id, c.chosen);
  }
  EXPECT_EQ(Value(kBandLink), 0.0);
}

TEST_F(EditorWindow, ValueEntryOpensWithItsTextSelected)
{
  // "H-Release", 0 to 1, shows "0.50" in a field of 40 x 16 points centred on its knob.
  constexpr int kKnobX = 694, kKnobY = 93;
  constexpr int kFieldL = kKnobX - 20, kFieldT = kKnobY - 8;
  struct Step
  {
    KeySym key = NoSymbol;
    KeySym modifier = NoSymbol;
    const char* typed = "";
    int clickX = -1; // a click at this x in the field's middle row
  };
  auto key = [](KeySym k, KeySym modifier = NoSymbol) { return Step{k, modifier}; };
  auto typed = [](const char* text) { return Step{NoSymbol, NoSymbol, text}; };
  const struct
  {
    const char* what;
    std::vector<Step> steps;
    double expected;
  } cases[] = {
      {"typing replaces the selection", {typed("0.9")}, 0.9},
      {"Left drops it, caret at its start", {key(XK_Left), typed("1")}, 1.0},   // "10.50"
      {"Right drops it, caret at its end", {key(XK_Right), typed("1")}, 0.501}, // "0.501"
      {"Home", {key(XK_Home), typed("1")}, 1.0},
      {"End, then the caret moves", {key(XK_End), key(XK_Left), key(XK_BackSpace), typed("7")}, 0.70},
      {"Backspace removes the selection", {key(XK_BackSpace), typed("0.3")}, 0.3},
      {"Delete removes the selection", {key(XK_Delete), typed("0.7")}, 0.7},
      {"a click before the text puts the caret there", {Step{.clickX = kFieldL + 1}, typed("1")}, 1.0},
      {"Ctrl+A selects all again", {key(XK_End), key(XK_a, XK_Control_L), typed("0.2")}, 0.2},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    plug.controller->setParamNormalized(kHRelease, 0.5);
    frame->RunFor(30);
    DoubleClick(kKnobX, kKnobY);
    for (const Step& step : c.steps)
    {
      if (step.key != NoSymbol) host->Key(step.key, step.modifier);
      if (*step.typed) Type(step.typed);
      if (step.clickX >= 0) Click(step.clickX, kKnobY);
    }
    host->Key(XK_Return);
    frame->RunFor(40);
    EXPECT_NEAR(Value(kHRelease), c.expected, 1e-9);
  }

  // The selection is drawn: the field opens with its text on the selection's colour, which goes with it.
  auto selected = [this]
  {
    const auto shot = Screenshot();
    int n = 0;
    for (int y = kFieldT; y < kFieldT + 16; ++y)
      for (int x = kFieldL; x < kFieldL + 40; ++x)
      {
        const uint8_t* p = &shot.rgba[(static_cast<size_t>(y) * shot.width + x) * 4];
        n += p[0] == 166 && p[1] == 206 && p[2] == 255;
      }
    return n;
  };
  DoubleClick(kKnobX, kKnobY);
  EXPECT_GT(selected(), 100);
  EXPECT_TRUE(
      iplug::igraphics::WritePNGFile(QUORVALE_SCREENSHOT_DIR "/editor-window-value-entry.png", Screenshot()));
  host->Key(XK_End);
  frame->RunFor(40);
  EXPECT_EQ(selected(), 0);
  host->Key(XK_Escape);
}

TEST_F(EditorWindow, CornerHandleRescalesWithinLimitsAndAsksTheHost)
{
  // Drag the handle out: the host is asked for a size of the editor's aspect ratio and grants it.
  Drag(1003, 433, 1300, 600);
  ViewRect r = Size();
  EXPECT_GT(frame->resizeRequests, 0);
  EXPECT_EQ(frame->lastAccepted.getWidth(), r.getWidth());
  EXPECT_NEAR(static_cast<double>(r.getWidth()) / r.getHeight(), double(kEditorW) / kEditorH, 0.01);
  EXPECT_GT(r.getWidth(), kEditorW);
  int w = 0, h = 0;
  ASSERT_TRUE(host->GetSize(host->GetChild(), w, h));
  EXPECT_EQ(w, r.getWidth());
  EXPECT_EQ(h, r.getHeight());

  // Far beyond: the scale stops at 1.5.
  Drag(r.getWidth() - 8, r.getHeight() - 8, 2500, 1500);
  r = Size();
  EXPECT_EQ(r.getWidth(), 1515);
  EXPECT_EQ(r.getHeight(), 660);

  // A host that refuses keeps the old size, and so does the editor.
  frame->accept = false;
  const int asked = frame->resizeRequests;
  Drag(1507, 652, 800, 350);
  EXPECT_GT(frame->resizeRequests, asked);
  r = Size();
  EXPECT_EQ(r.getWidth(), 1515);
  EXPECT_EQ(r.getHeight(), 660);
  ASSERT_TRUE(host->GetSize(host->GetChild(), w, h));
  EXPECT_EQ(w, 1515);

  // The host's own resize fits the editor's scale into the limits and the aspect ratio.
  ViewRect wanted(0, 0, 200, 2000);
  ASSERT_EQ(view->checkSizeConstraint(&wanted), kResultTrue);
  EXPECT_EQ(wanted.getWidth(), 677); // scale 0.67
  EXPECT_EQ(wanted.getHeight(), 295);

  // The host resizes its window: the editor scales to fit, and a refused drag afterwards keeps that size.
  ViewRect hostSize(0, 0, 808, 352);
  ASSERT_EQ(view->onSize(&hostSize), kResultTrue);
  frame->RunFor(30);
  EXPECT_EQ(Size().getWidth(), 808);
  Drag(802, 346, 1000, 500);
  EXPECT_EQ(Size().getWidth(), 808);
  ASSERT_TRUE(host->GetSize(host->GetChild(), w, h));
  EXPECT_EQ(w, 808);

  // The host's content scale multiplies the window size.
  frame->accept = true;
  IPlugViewContentScaleSupport* scaling = nullptr;
  ASSERT_EQ(view->queryInterface(IPlugViewContentScaleSupport::iid, reinterpret_cast<void**>(&scaling)),
            kResultOk);
  EXPECT_EQ(scaling->setContentScaleFactor(2.f), kResultTrue);
  scaling->release();
  frame->RunFor(50);
  r = Size();
  EXPECT_EQ(r.getWidth(), 1616);
  EXPECT_EQ(r.getHeight(), 704);
}

TEST_F(EditorWindow, CornerDragUnderTheSDKsResizeProtocol)
{
  // The host compares getSize with the request before it resizes anything: the view keeps reporting its
  // current size until the host answers with onSize, so the host's window grows with the editor.
  frame->compareWithGetSize = true;
  Drag(1003, 433, 1300, 600);
  ViewRect r = Size();
  EXPECT_GT(r.getWidth(), kEditorW);
  EXPECT_NEAR(static_cast<double>(r.getWidth()) / r.getHeight(), double(kEditorW) / kEditorH, 0.01);
  int w = 0, h = 0;
  ASSERT_TRUE(host->GetSize(host->GetWindow(), w, h));
  EXPECT_EQ(w, r.getWidth());
  EXPECT_EQ(h, r.getHeight());
  ASSERT_TRUE(host->GetSize(host->GetChild(), w, h));
  EXPECT_EQ(w, r.getWidth());
  EXPECT_EQ(h, r.getHeight());

  // A host that grants less than asked: the editor takes the scale of the size it got.
  frame->largestGrant = ViewRect(0, 0, 1212, 528); // scale 1.2
  Drag(r.getWidth() - 8, r.getHeight() - 8, 2500, 1500);
  r = Size();
  EXPECT_EQ(r.getWidth(), 1212);
  EXPECT_EQ(r.getHeight(), 528);
  ASSERT_TRUE(host->GetSize(host->GetWindow(), w, h));
  EXPECT_EQ(w, 1212);
  ASSERT_TRUE(host->GetSize(host->GetChild(), w, h));
  EXPECT_EQ(w, 1212);
  EXPECT_EQ(h, 528);
  automate = false;
  frame->RunFor(60);
  EXPECT_TRUE(
      iplug::igraphics::WritePNGFile(QUORVALE_SCREENSHOT_DIR "/editor-window-granted.png", Screenshot()));
  const double bassMono = Value(kBassMono);
  Click(73, 402); // the "Bass Mono" switch at scale 1.2
  EXPECT_NE(Value(kBassMono), bassMono);
}

/** Pixels of a screenshot in a rectangle (l, t, r, b) that are not black. */
int NotBlack(const iplug::igraphics::PixelImage& shot, int l, int t, int r, int b)
{
  int n = 0;
  for (int y = t; y < b; ++y)
    for (int x = l; x < r; ++x)
    {
      const uint8_t* p = &shot.rgba[(static_cast<size_t>(y) * shot.width + x) * 4];
      n += p[0] || p[1] || p[2];
    }
  return n;
}

/** The top-left w x h pixels of a screenshot. */
std::vector<uint8_t> Picture(const iplug::igraphics::PixelImage& shot, int w, int h)
{
  std::vector<uint8_t> pixels;
  for (int y = 0; y < h; ++y)
    pixels.insert(pixels.end(), shot.rgba.begin() + (static_cast<ptrdiff_t>(y) * shot.width) * 4,
                  shot.rgba.begin() + (static_cast<ptrdiff_t>(y) * shot.width + w) * 4);
  return pixels;
}

/** The largest difference of one colour channel between two pictures of one size. Where only part of a
 * frame at a fractional scale is redrawn, its edges may round one level apart from a whole frame's. */
int LargestDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
  if (a.size() != b.size()) return 255;
  int largest = 0;
  for (size_t i = 0; i < a.size(); ++i)
    largest = std::max(largest, std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i])));
  return largest;
}

TEST_F(EditorWindow, AHostsSizeOfAnotherShapeShowsTheWholePictureAndNothingStale)
{
  running = false; // a still picture
  audio.join();
  const struct
  {
    int w, h;       // the host's window
    int fitW, fitH; // the editor's shape within its scale limits
  } sizes[] = {{1900, 1100, 1515, 660}, {1010, 600, 1010, 440}, {800, 400, 800, 349}, {1010, 440, 1010, 440}};
  for (const auto& c : sizes)
  {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    ViewRect asked(0, 0, c.w, c.h);
    ASSERT_EQ(view->checkSizeConstraint(&asked), kResultTrue);
    EXPECT_EQ(asked.getWidth(), c.fitW);
    EXPECT_EQ(asked.getHeight(), c.fitH);

    // The host imposes its own size anyway, from the last case's.
    XResizeWindow(host->GetDisplay(), host->GetWindow(), static_cast<unsigned>(c.w),
                  static_cast<unsigned>(c.h));
    XSync(host->GetDisplay(), False);
    ViewRect given(0, 0, c.w, c.h);
    ASSERT_EQ(view->onSize(&given), kResultTrue);
    frame->RunFor(80);
    EXPECT_EQ(Size().getWidth(), c.w);
    EXPECT_EQ(Size().getHeight(), c.h);
    const auto imposed = StillScreenshot();
    ASSERT_EQ(imposed.width, c.w);
    ASSERT_EQ(imposed.height, c.h);
    // The whole picture at the top left, the rest black: nothing of an earlier frame stays.
    EXPECT_EQ(NotBlack(imposed, c.fitW, 0, c.w, c.h), 0);
    EXPECT_EQ(NotBlack(imposed, 0, c.fitH, c.fitW, c.h), 0);
    EXPECT_GT(NotBlack(imposed, c.fitW - 20, c.fitH - 20, c.fitW, c.fitH), 0); // the picture's corner
    if (c.w == 1010 && c.h == 600)
    {
      EXPECT_TRUE(
          iplug::igraphics::WritePNGFile(QUORVALE_SCREENSHOT_DIR "/editor-window-host-size.png", imposed));
    }

    // The same picture as in a window of the editor's shape.
    XResizeWindow(host->GetDisplay(), host->GetWindow(), static_cast<unsigned>(c.fitW),
                  static_cast<unsigned>(c.fitH));
    XSync(host->GetDisplay(), False);
    ViewRect fitting(0, 0, c.fitW, c.fitH);
    ASSERT_EQ(view->onSize(&fitting), kResultTrue);
    frame->RunFor(80);
    const auto fitted = StillScreenshot();
    ASSERT_EQ(fitted.width, c.fitW);
    EXPECT_LE(LargestDifference(Picture(imposed, c.fitW, c.fitH), Picture(fitted, c.fitW, c.fitH)), 1);
  }
}

TEST_F(EditorWindow, AWiderWindowThanAskedForLeavesLaterGesturesWithoutResizeRequests)
{
  // A host with a minimum width of its own answers the corner drag with a wider window.
  frame->compareWithGetSize = true;
  frame->minimumWidth = 1400;
  Drag(1003, 433, 1143, 494);
  const ViewRect granted = frame->lastAccepted;
  ASSERT_EQ(granted.getWidth(), 1400);
  ASSERT_GT(granted.getHeight(), kEditorH);
  const ViewRect r = Size(); // the window's size, not the picture's
  EXPECT_EQ(r.getWidth(), 1400);
  EXPECT_EQ(r.getHeight(), granted.getHeight());
  int w = 0, h = 0;
  ASSERT_TRUE(host->GetSize(host->GetChild(), w, h));
  EXPECT_EQ(w, 1400);
  EXPECT_EQ(h, granted.getHeight());

  // Gestures that leave the scale as it is ask the host for nothing.
  const int asked = frame->resizeRequests;
  const float s = static_cast<float>(h) / kEditorH;
  auto at = [s](float points) { return static_cast<int>(std::lround(points * s)); };
  const double release = Value(kLRelease);
  Drag(at(694), at(279), at(694), at(279) - 40);
  EXPECT_GT(Value(kLRelease), release);
  const double bassMono = Value(kBassMono);
  Click(at(61), at(335));
  EXPECT_NE(Value(kBassMono), bassMono);
  EXPECT_EQ(frame->resizeRequests, asked);
  EXPECT_EQ(Size().getWidth(), 1400);

  // The next corner drag asks again, for the picture's new size.
  frame->minimumWidth = 0;
  Drag(at(1003), at(433), 1212, 528); // scale 1.2
  EXPECT_GT(frame->resizeRequests, asked);
  EXPECT_EQ(Size().getWidth(), 1212);
  EXPECT_EQ(Size().getHeight(), 528);
}

TEST_F(EditorWindow, ClosingUnregistersEverythingAndReopeningKeepsTheScale)
{
  Drag(1003, 433, 1200, 540);
  const ViewRect before = Size();
  ASSERT_GT(before.getWidth(), kEditorW);

  EXPECT_EQ(view->removed(), kResultOk);
  EXPECT_EQ(frame->NHandlers(), 0u);
  EXPECT_EQ(host->GetChild(), 0u);
  EXPECT_EQ(Size().getWidth(), before.getWidth()); // the size lasts while the instance lives
  view->setFrame(nullptr);
  view->release();
  view = nullptr;

  for (int round = 0; round < 2; ++round)
  {
    Open();
    EXPECT_EQ(frame->NHandlers(), 3u);
    const ViewRect r = Size();
    EXPECT_EQ(r.getWidth(), before.getWidth());
    EXPECT_EQ(r.getHeight(), before.getHeight());
    // The reopened editor reacts.
    const double bassMono = Value(kBassMono);
    const float s = static_cast<float>(r.getWidth()) / kEditorW;
    Click(static_cast<int>(61 * s), static_cast<int>(335 * s));
    EXPECT_NE(Value(kBassMono), bassMono);
    view->removed();
    view->setFrame(nullptr);
    view->release();
    view = nullptr;
    EXPECT_EQ(frame->NHandlers(), 0u);
  }
}

TEST_F(EditorWindow, KeysFromTheHostReachValueEntryOnly)
{
  // Without an open entry the host keeps its keys (its shortcuts).
  EXPECT_EQ(view->onKeyDown('1', 0, 0), kResultFalse);

  DoubleClick(910, 279);
  constexpr int16 kReturn = 4, kEnd = 9;                      // the SDK's virtual key codes
  constexpr int16 kCommand = 1 << 2;                          // its modifier for Ctrl outside macOS
  EXPECT_EQ(view->onKeyDown(0, kEnd, 0), kResultTrue);        // the selection dropped
  EXPECT_EQ(view->onKeyDown('a', 0, kCommand), kResultTrue);  // Ctrl+A selects all again
  EXPECT_EQ(view->onKeyDown('s', 0, kCommand), kResultFalse); // other Ctrl keys stay the host's
  EXPECT_EQ(view->onKeyDown('1', 0, 0), kResultTrue);         // replaces the selection
  EXPECT_EQ(view->onKeyDown(0, kReturn, 0), kResultTrue);
  frame->RunFor(40);
  EXPECT_NEAR(Value(kLTrim), 4.0 / 6.0, 1e-9); // 1 dB of -3 to 3
  EXPECT_EQ(view->onKeyDown('1', 0, 0), kResultFalse);
}

TEST_F(EditorWindow, HostCharactersBeyondTheBasicPlaneKeepTheEditorDrawing)
{
  // Hosts pass such a character as two UTF-16 halves in two calls. "L-Trim" shows "0.0 dB" under its knob.
  automate = false;
  frame->RunFor(60);
  const auto before = Screenshot();
  DoubleClick(910, 279);
  constexpr int16 kReturn = 4, kLeft = 11, kShift = 1 << 0;
  for (const char16 unit : {char16(0xD83D), char16('2'), char16(0xD83D), char16(0xDE00), char16(0xDE00)})
    EXPECT_EQ(view->onKeyDown(unit, 0, 0), kResultTrue); // a half alone, "2", a pair, a half alone
  frame->RunFor(40);
  // Shift+Left twice from the end takes the pair and the "2": "1" replaces them.
  EXPECT_EQ(view->onKeyDown(0, kLeft, kShift), kResultTrue);
  EXPECT_EQ(view->onKeyDown(0, kLeft, kShift), kResultTrue);
  EXPECT_EQ(view->onKeyDown('1', 0, 0), kResultTrue);
  EXPECT_EQ(view->onKeyDown(0, kReturn, 0), kResultTrue);
  frame->RunFor(60);
  EXPECT_NEAR(Value(kLTrim), 4.0 / 6.0, 1e-9); // 1 dB of -3 to 3
  // The editor still draws: the value under the knob now reads "1.0 dB".
  EXPECT_GT(Differences(before, Screenshot(), 880, 293, 940, 313), 20);
}

TEST_F(EditorWindow, AHostThatDestroysItsWindowFirstCanStillRemoveTheView)
{
  host->DestroyWindow(); // the child window goes with it; the view is still attached
  frame->RunFor(50);
  EXPECT_EQ(view->removed(), kResultOk); // no X error ends the process
  EXPECT_EQ(frame->NHandlers(), 0u);
  view->setFrame(nullptr);
  view->release();
  view = nullptr;
}

TEST_F(EditorWindow, LeavingTheModuleRemovesOpenViewsFromTheRunLoop)
{
  Module& module = Module::Get();
  ASSERT_TRUE(module.moduleExit()); // the host's last exit: the code may be unloaded next
  EXPECT_EQ(frame->NHandlers(), 0u);
  EXPECT_EQ(host->GetChild(), 0u);
  ASSERT_TRUE(module.moduleEntry(module.handle));
}

TEST_F(EditorWindow, MetersFollowTheAudioAndTheEditorIsDrawn)
{
  // The correlation meter's strip, or that and the three width meters.
  auto meters = [this](bool widthMeters)
  {
    const auto shot = Screenshot();
    std::vector<uint8_t> pixels;
    auto add = [&](int l, int t, int r, int b)
    {
      for (int y = t; y < b; ++y)
        pixels.insert(pixels.end(), shot.rgba.begin() + (y * shot.width + l) * 4,
                      shot.rgba.begin() + (y * shot.width + r) * 4);
    };
    add(455, 397, 684, 406);
    if (widthMeters) add(103, 58, 343, 309);
    return pixels;
  };
  auto waitFor = [&](auto&& condition)
  {
    for (int i = 0; i < 60; ++i) // up to 3 s on a slow machine
    {
      frame->RunFor(50);
      if (condition()) return true;
    }
    return false;
  };

  // Opened after a reset and before any block: correlation 0 and every band at full gain put each meter in
  // its middle, where the plug-in's own "Bypass" puts them too.
  const auto opened = meters(true);

  // The correlation meter under anti-phase audio, then under identical channels.
  frame->RunFor(300);
  const auto antiPhaseMeter = meters(false);
  antiPhase = false;
  EXPECT_TRUE(waitFor([&] { return meters(false) != antiPhaseMeter; }));

  bypass = true;
  EXPECT_TRUE(waitFor([&] { return meters(true) == opened; }));
  bypass = false;

  // The screenshot: the whole editor drawn from its bitmaps, not a blank window. Automation rests for it.
  automate = false;
  frame->RunFor(100);
  iplug::igraphics::PixelImage shot;
  ASSERT_TRUE(host->Capture(shot.width, shot.height, shot.rgba));
  std::set<uint32_t> colours;
  for (size_t i = 0; i < shot.rgba.size(); i += 4)
    colours.insert(shot.rgba[i] << 16 | shot.rgba[i + 1] << 8 | shot.rgba[i + 2]);
  EXPECT_GT(colours.size(), 200u);
  EXPECT_TRUE(iplug::igraphics::WritePNGFile(QUORVALE_SCREENSHOT, shot));
}

// --- Hosts that never remove the view: each case runs in a process of its own, which must end cleanly.

/** An editor opened and drawn (bitmaps, fonts and text) in a host window, as a host keeps it. */
struct OpenEditor
{
  HostWindow window{kEditorW, kEditorH};
  PlugFrame frame{window.GetDisplay(), window.GetWindow()};
  Plugin plug;
  IPlugView* view = nullptr;

  OpenEditor()
  {
    plug.Initialize();
    view = plug.controller->createView(ViewType::kEditor);
    if (!view || view->setFrame(&frame) != kResultOk ||
        view->attached(reinterpret_cast<void*>(window.GetWindow()), kPlatformTypeX11EmbedWindowID) !=
            kResultOk)
      std::_Exit(3);
    frame.RunFor(150);
  }
  ~OpenEditor() { view->release(); } // still attached: the view removes itself
};

TEST(EditorLeftAttached, AHostThatExitsDestroysTheViewAfterTheModulesStatics)
{
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  GTEST_FLAG_SET(death_test_style, "threadsafe"); // a fresh process: the bundle not loaded yet
  EXPECT_EXIT(
      {
        // A host object made before the bundle is loaded: the process's exit destroys it after the bundle's
        // static objects, and with it the view, the plug-in and the run loop.
        static std::unique_ptr<OpenEditor> editor;
        editor = std::make_unique<OpenEditor>();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(EditorLeftAttached, AHostThatUnloadsTheModuleAndKeepsDrawingWithCairo)
{
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        // The host draws with cairo itself, so cairo stays loaded after the bundle is gone.
        void* hostCairo = dlopen("libcairo.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!hostCairo) std::_Exit(4);
        static OpenEditor* editor = new OpenEditor; // never released: the host unloads the code first
        Module& module = Module::Get();
        if (!module.moduleExit()) std::_Exit(5); // the view is still attached
        dlclose(module.handle);
        // cairo lets go of every face it keeps cached, as it does in time when the host draws text.
        const auto reset = reinterpret_cast<void (*)()>(dlsym(hostCairo, "cairo_debug_reset_static_data"));
        if (!reset) std::_Exit(6);
        reset();
        std::exit(editor ? 0 : 7);
      },
      ::testing::ExitedWithCode(0), "");
}

/** Every edit the host saw lies in 0..1 and inside a beginEdit/endEdit pair of its parameter, and every pair
 * is closed; the number of edits. */
int ExpectEditsInsideGestures(const std::vector<ComponentHandler::Event>& events)
{
  std::map<ParamID, int> depth;
  int edits = 0;
  for (size_t i = 0; i < events.size(); ++i)
  {
    const ComponentHandler::Event& e = events[i];
    if (e.kind == ComponentHandler::Event::kBegin) ++depth[e.id];
    if (e.kind == ComponentHandler::Event::kEnd)
      EXPECT_GE(--depth[e.id], 0) << "end without begin, param " << e.id;
    if (e.kind != ComponentHandler::Event::kPerform) continue;
    ++edits;
    EXPECT_GT(depth[e.id], 0) << "performEdit outside begin/end, param " << e.id << ", call " << i;
    EXPECT_TRUE(e.value >= 0.0 && e.value <= 1.0) << "param " << e.id << " told " << e.value;
  }
  for (const auto& [id, open] : depth)
    EXPECT_EQ(open, 0) << "param " << id;
  return edits;
}

TEST_F(EditorWindow, LinkedBandsTellTheHostOnlyWhatTheParametersHold)
{
  running = false; // this test's blocks only
  audio.join();
  // "Relative" linking, restored into the laid-out editor, with the releases at 0.25 / 0.5 / 0.75.
  auto state = plug.GetState();
  WriteDouble(state, kBandLink * 8, 1.0);
  WriteDouble(state, kLRelease * 8, 0.25);
  WriteDouble(state, kMRelease * 8, 0.5);
  WriteDouble(state, kHRelease * 8, 0.75);
  ASSERT_EQ(plug.SetState(state), kResultOk);
  std::vector<double> in(256, 0.0), outL, outR;
  ParameterChanges restored;
  plug.Process(in, in, outL, outR, nullptr, &restored);
  plug.handler.Take();

  // Host automation of "M-Release" to 0.9 moves the high band by 0.4 as well, to the end of its range: the
  // host is told 1, what the parameter holds, not the 1.15 asked for.
  ParameterChanges changes, told;
  changes.Add(kMRelease, 0.9, 0);
  plug.Process(in, in, outL, outR, &changes, &told);
  double h = -1, l = -1;
  ASSERT_TRUE(told.LastValue(kHRelease, h));
  ASSERT_TRUE(told.LastValue(kLRelease, l));
  EXPECT_EQ(h, 1.0);
  EXPECT_NEAR(l, 0.65, 1e-6);
  EXPECT_EQ(Value(kHRelease), 1.0);

  // Three wheel steps up on "M-Release" with "H-Release" at its maximum: each edit of "H-Release" is 1.
  host->MoveTo(694, 188);
  for (int step = 0; step < 3; ++step)
  {
    host->Press(4);
    host->Release(4);
    frame->RunFor(30);
  }
  frame->RunFor(40);
  EXPECT_GT(Value(kMRelease), 0.9);
  const auto events = plug.handler.Take();
  EXPECT_GT(ExpectEditsInsideGestures(events), 0);
  int highEdits = 0;
  for (const auto& e : events)
    if (e.kind == ComponentHandler::Event::kPerform && e.id == kHRelease)
    {
      ++highEdits;
      EXPECT_EQ(e.value, 1.0);
    }
  EXPECT_GT(highEdits, 0);
  EXPECT_EQ(Value(kHRelease), 1.0);
}

TEST_F(EditorWindow, WheelStepsAfterAnAudioThreadSendLeaveHostControllerAndProcessorAgreeing)
{
  running = false; // this test's blocks only
  audio.join();
  // A block at "LMXovr" 2000 Hz sends "MHXovr" 4000 Hz from the audio thread; then eight wheel steps down on
  // the "MHXovr" knob. The host's last edit, the controller and the processor end at the same value.
  std::vector<double> in(256, 0.0), outL, outR;
  ParameterChanges changes, told;
  changes.Add(kLMXover, plug.controller->plainParamToNormalized(kLMXover, 2000.0), 0);
  plug.Process(in, in, outL, outR, &changes, &told);
  double sent = -1;
  ASSERT_TRUE(told.LastValue(kMHXover, sent));
  plug.handler.Take();
  host->MoveTo(48, 97);
  for (int step = 0; step < 8; ++step)
  {
    host->Press(5);
    host->Release(5);
  }
  frame->RunFor(60);
  const auto events = plug.handler.Take();
  EXPECT_GT(ExpectEditsInsideGestures(events), 0);
  double lastEdit = -1;
  for (const auto& e : events)
    if (e.kind == ComponentHandler::Event::kPerform && e.id == kMHXover) lastEdit = e.value;
  const double processor =
      plug.controller->plainParamToNormalized(kMHXover, ReadDouble(plug.GetState(), kMHXover * 8));
  EXPECT_LT(processor, sent);
  EXPECT_NEAR(lastEdit, processor, 1e-12);
  EXPECT_EQ(Value(kMHXover), processor);
}

TEST_F(EditorWindow, ARepairOnTheSavingThreadReachesTheHostInsideTheEditorsGesture)
{
  // The host's handler takes a lock of the host's own. Its saving thread holds that lock and restores 3
  // bands at "LMXovr" 2000 / "MHXovr" 3000 Hz, which the plug-in repairs ("MHXovr" 4000 Hz), while the user
  // presses the "MHXovr" knob, whose beginEdit waits for the lock. The repair's edit reaches the host inside
  // a beginEdit/endEdit pair all the same.
  std::recursive_mutex hostLock;
  std::promise<void> pressed;
  std::atomic<bool> pressedOnce{false};
  const auto uiThread = std::this_thread::get_id();
  plug.handler.beforeEvent = [&](const ComponentHandler::Event& e)
  {
    if (e.kind == ComponentHandler::Event::kBegin && e.id == kMHXover &&
        std::this_thread::get_id() == uiThread && !pressedOnce.exchange(true))
      pressed.set_value();
    std::lock_guard<std::recursive_mutex> lock(hostLock);
  };
  auto state = plug.GetState();
  WriteDouble(state, kLMXover * 8, 2000.0);
  plug.handler.Take();

  tresult restoredResult = kResultFalse;
  std::thread saving(
      [&]
      {
        std::lock_guard<std::recursive_mutex> lock(hostLock);
        pressed.get_future().wait_for(std::chrono::seconds(10));
        restoredResult = plug.SetState(state);
      });
  host->MoveTo(48, 97);
  host->Press();
  frame->RunFor(30);
  host->MoveTo(48, 87);
  frame->RunFor(30);
  host->Release();
  frame->RunFor(40);
  saving.join();
  plug.handler.beforeEvent = nullptr;
  frame->RunFor(40);

  EXPECT_TRUE(pressedOnce);
  EXPECT_EQ(restoredResult, kResultOk);
  const auto events = plug.handler.Take();
  EXPECT_GT(ExpectEditsInsideGestures(events), 0);
  EXPECT_EQ(Value(kMHXover),
            plug.controller->plainParamToNormalized(kMHXover, ReadDouble(plug.GetState(), kMHXover * 8)));
}

TEST_F(EditorWindow, GesturesAgainstRestoresProgramChangesAndProcessing)
{
  // The editor's gestures on the user-interface thread while the audio thread processes with automation and a
  // saving thread, holding the host's lock that the handler also takes, restores states (one repaired),
  // changes programs and reads values back. Run under ThreadSanitizer by the test script: no data race.
  std::recursive_mutex hostLock;
  plug.handler.beforeEvent = [&](const ComponentHandler::Event&)
  { std::lock_guard<std::recursive_mutex> lock(hostLock); };
  auto repaired = plug.GetState();
  WriteDouble(repaired, kLMXover * 8, 2000.0);
  auto linked = plug.GetState();
  WriteDouble(linked, kBandLink * 8, 1.0);
  WriteDouble(linked, kHRelease * 8, 0.9);

  std::atomic<bool> stop{false};
  std::thread saving(
      [&]
      {
        for (int i = 0; !stop; ++i)
        {
          {
            std::lock_guard<std::recursive_mutex> lock(hostLock);
            if (i % 3 == 0) plug.SetState(repaired);
            if (i % 3 == 1) plug.SetState(linked);
            if (i % 3 == 2) plug.controller->setParamNormalized(kPresetId, (i % 9) / 8.0);
            for (ParamID id = 0; id < 37; ++id)
              plug.controller->getParamNormalized(id);
            plug.GetState();
          }
          std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
      });
  for (int round = 0; round < 4; ++round)
  {
    Drag(48, 97, 48, 67, 5);     // "MHXovr"
    Drag(694, 188, 694, 158, 5); // "M-Release"
    host->MoveTo(694, 93);       // "H-Release", by the wheel
    host->Press(4);
    host->Release(4);
    frame->RunFor(20);
  }
  stop = true;
  saving.join();
  running = false;
  audio.join();
  plug.handler.beforeEvent = nullptr;
  frame->RunFor(40);
  EXPECT_GT(ExpectEditsInsideGestures(plug.handler.Take()), 0);
  const auto state = plug.GetState();
  for (ParamID id = 0; id < 37; ++id)
    EXPECT_EQ(Value(id), plug.controller->plainParamToNormalized(id, ReadDouble(state, id * 8))) << id;
}

} // namespace
} // namespace testhost
