// The AAX DLL's editor as a host opens it: creation procedure 1's object shows the instance's editor in a
// top-level window of this program, driven by window messages while a thread keeps rendering audio.
//
//   quorvale_aax_editor_test <Quorvale.aaxplugin> <capture.png> [<Linux render.png>]
//
// Writes the editor as first opened (scale 1, no audio yet) to capture.png and, given the Linux offscreen
// render of the same settings, reports how far the two differ. Exit code 0 when every check held.
#include "win/WinIncludes.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "IDrawBackend.h"
#include "RecordingHost.h"
#include "RenderDriver.h"
#include "TestWindow.h"

namespace
{
using namespace aaxtest;
using iplug::igraphics::PixelImage;

int sFailures = 0;

void Check(bool ok, const std::string& what)
{
  std::printf("%s %s\n", ok ? "ok  " : "FAIL", what.c_str());
  if (!ok) ++sFailures;
}

std::string WindowsPath(std::string path)
{
  if (!path.empty() && path[0] == '/') path = "Z:" + path;
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

/** The host's view container: its window, resized whenever the view asks. */
class HostContainer final : public AAX_IViewContainer
{
public:
  explicit HostContainer(HWND window) : mWindow(window) {}
  int32_t GetType() override { return AAX_eViewContainer_Type_HWND; }
  void* GetPtr() override { return mWindow; }
  AAX_Result SetViewSize(float width, float height) override
  {
    sizes.emplace_back(static_cast<int>(width), static_cast<int>(height));
    RECT r{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
    AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
    SetWindowPos(mWindow, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
    return AAX_SUCCESS;
  }
  std::vector<std::pair<int, int>> sizes;

private:
  HWND mWindow;
};

/** Keeps rendering noise in blocks on its own thread; notes whether the last block came out mono. */
class AudioThread
{
public:
  AudioThread(AAX_IEffectParameters& effect, AAX_CProcessProc proc) : mDriver(effect, proc)
  {
    mThread = std::thread([this] { Run(); });
  }
  ~AudioThread()
  {
    mStop = true;
    mThread.join();
  }
  long Blocks() const { return mBlocks.load(); }
  bool LastBlockMono() const { return mMono.load(); }

private:
  void Run()
  {
    constexpr int kBlock = 256;
    std::vector<float> inL(kBlock), inR(kBlock), outL(kBlock), outR(kBlock);
    uint32_t seed = 1;
    while (!mStop)
    {
      for (int i = 0; i < kBlock; ++i)
      {
        seed = seed * 1664525u + 1013904223u;
        inL[i] = static_cast<float>(seed >> 8) / 16777216.f - 0.5f;
        inR[i] = 0.25f * inL[i];
      }
      mDriver.Render(inL.data(), inR.data(), outL.data(), outR.data(), kBlock);
      mMono = outL == outR;
      ++mBlocks;
      Sleep(1);
    }
  }

  RenderDriver mDriver;
  std::atomic<bool> mStop{false};
  std::atomic<long> mBlocks{0};
  std::atomic<bool> mMono{false};
  std::thread mThread;
};

HWND MakeHostWindow()
{
  RECT r{0, 0, 1010, 440};
  AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
  return MakeTopLevelWindow(L"AAXEditorTestHost", L"Quorvale", r.right - r.left, r.bottom - r.top);
}

HWND EditorView(HWND host)
{
  return FindWindowExW(host, nullptr, L"QuorvaleEditorWindow", nullptr);
}

SIZE ClientSize(HWND window)
{
  RECT r{};
  GetClientRect(window, &r);
  return {r.right - r.left, r.bottom - r.top};
}

/** What the window shows, read back from its device context. */
PixelImage CaptureWindow(HWND window)
{
  const SIZE size = ClientSize(window);
  PixelImage image;
  HDC windowDC = GetDC(window);
  HDC memoryDC = CreateCompatibleDC(windowDC);
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), size.cx, -size.cy, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(windowDC, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ previous = SelectObject(memoryDC, dib);
  BitBlt(memoryDC, 0, 0, size.cx, size.cy, windowDC, 0, 0, SRCCOPY);
  GdiFlush();
  image.width = size.cx;
  image.height = size.cy;
  image.rgba.resize(static_cast<size_t>(size.cx) * static_cast<size_t>(size.cy) * 4);
  const auto* src = static_cast<const uint8_t*>(bits);
  for (size_t i = 0; i < image.rgba.size(); i += 4)
  {
    image.rgba[i] = src[i + 2];
    image.rgba[i + 1] = src[i + 1];
    image.rgba[i + 2] = src[i];
    image.rgba[i + 3] = 255;
  }
  SelectObject(memoryDC, previous);
  DeleteObject(dib);
  DeleteDC(memoryDC);
  ReleaseDC(window, windowDC);
  return image;
}

/** How far two pictures of the same size differ: the mean absolute channel difference over the whole, and the
 * largest such mean over squares of 20 x 20 pixels, where a control drawn wrongly or missing stands out
 * against the small differences of anti-aliasing and font hinting spread along edges and text. */
struct Difference
{
  double mean = 0.0;
  double worstTile = 0.0;
  int worstX = 0, worstY = 0;
};

Difference Compare(const PixelImage& a, const PixelImage& b)
{
  constexpr int kTile = 20;
  Difference result;
  double total = 0.0;
  for (int ty = 0; ty < a.height; ty += kTile)
    for (int tx = 0; tx < a.width; tx += kTile)
    {
      double tile = 0.0;
      int count = 0;
      for (int y = ty; y < std::min(ty + kTile, a.height); ++y)
        for (int x = tx; x < std::min(tx + kTile, a.width); ++x, ++count)
        {
          const size_t p =
              (static_cast<size_t>(y) * static_cast<size_t>(a.width) + static_cast<size_t>(x)) * 4;
          for (size_t c = 0; c < 3; ++c)
            tile += std::abs(a.rgba[p + c] - b.rgba[p + c]);
        }
      total += tile;
      tile /= 3.0 * count;
      if (tile > result.worstTile)
      {
        result.worstTile = tile;
        result.worstX = tx;
        result.worstY = ty;
      }
    }
  result.mean = total / (3.0 * static_cast<double>(a.width) * static_cast<double>(a.height));
  return result;
}

double HostValue(AAX_IEffectParameters& effect, const char* id)
{
  double value = -1.0;
  effect.GetParameterNormalizedValue(id, &value);
  return value;
}

bool HostHeard(const RecordingController& controller, const std::string& id, double value)
{
  return std::any_of(controller.edits.begin(), controller.edits.end(),
                     [&](const RecordingController::Edit& e)
                     { return e.id == id && std::fabs(e.value - value) < 1e-9; });
}

LPARAM At(int x, int y)
{
  return MAKELPARAM(x, y);
}

void Click(HWND view, int x, int y)
{
  SendMessageW(view, WM_LBUTTONDOWN, MK_LBUTTON, At(x, y));
  SendMessageW(view, WM_LBUTTONUP, 0, At(x, y));
}

// Host parameter IDs: the plug-in's index + 1.
constexpr const char* kIOTrimID = "37";
constexpr const char* kMonoOutID = "36";
constexpr const char* kExtSCID = "34";
} // namespace

int main(int argc, char** argv)
{
  if (argc < 3)
  {
    std::printf("usage: %s <Quorvale.aaxplugin> <capture.png> [<Linux render.png>]\n", argv[0]);
    return 2;
  }
  HMODULE module = LoadLibraryA(WindowsPath(argv[1]).c_str());
  Check(module != nullptr, "the DLL loads");
  if (!module) return 1;
  using StartupFn = AAX_Result (*)(AAX_IACFHostServices*);
  using RegisterFn = AAX_Result (*)(AAX_IACFCollection*, void**);
  auto startup = reinterpret_cast<StartupFn>(reinterpret_cast<void*>(GetProcAddress(module, "ACFStartup")));
  auto registerPlugin =
      reinterpret_cast<RegisterFn>(reinterpret_cast<void*>(GetProcAddress(module, "ACFRegisterPlugin")));
  auto shutdown = reinterpret_cast<StartupFn>(reinterpret_cast<void*>(GetProcAddress(module, "ACFShutdown")));
  RecordingServices services;
  RecordingHost registration;
  void* definition = nullptr;
  Check(startup && registerPlugin && shutdown && startup(&services) == AAX_SUCCESS &&
            registerPlugin(registration.Collection(), &definition) == AAX_SUCCESS,
        "the module registers");
  RecordingEffect* description = registration.Effect();
  if (!description || !description->procs.count(0) || !description->procs.count(1) ||
      !registration.Component())
    return 1;
  const auto createEffect = reinterpret_cast<AAX_CreateEffectParametersProc>(description->procs[0]);
  const auto createGUI = reinterpret_cast<AAX_CreateEffectGUIProc>(description->procs[1]);

  RecordingController controller(48000.f);
  AAX_IEffectParameters* effect = createEffect();
  Check(effect && effect->Initialize(&controller) == AAX_SUCCESS, "an instance is made and initialised");
  AAX_IEffectGUI* gui = createGUI();
  Check(gui && gui->Initialize(effect) == AAX_SUCCESS, "the editor object pairs with the instance");
  if (!effect || !gui) return 1;

  HWND host = MakeHostWindow();
  HostContainer container(host);
  Check(gui->SetViewContainer(&container) == AAX_SUCCESS, "the view opens in the host's window");
  HWND view = EditorView(host);
  Check(view && ClientSize(view).cx == 1010 && ClientSize(view).cy == 440,
        "the view is 1010 x 440 at scale 1");
  Check(container.sizes == std::vector<std::pair<int, int>>{{1010, 440}}, "the host is told the view's size");
  Pump(200);

  // The editor as first opened, beside the Linux offscreen render of the same settings.
  const PixelImage capture = CaptureWindow(view);
  Check(iplug::igraphics::WritePNGFile(WindowsPath(argv[2]), capture), "the window is captured to PNG");
  if (argc > 3)
  {
    PixelImage reference;
    const bool read = iplug::igraphics::DecodePNGFile(WindowsPath(argv[3]), reference);
    Check(read && reference.width == capture.width && reference.height == capture.height,
          "the Linux render is read");
    if (read && reference.width == capture.width && reference.height == capture.height)
    {
      const Difference d = Compare(capture, reference);
      std::printf(
          "difference from the Linux render: mean %.2f of 255 per channel; worst 20 x 20 square %.2f at "
          "(%d, %d)\n",
          d.mean, d.worstTile, d.worstX, d.worstY);
      Check(d.mean < 4.0 && d.worstTile < 40.0, "the editor looks like the Linux editor");
    }
  }

  auto audioThread = std::make_unique<AudioThread>(*effect, registration.Component()->processProc);
  const AudioThread& audio = *audioThread;
  Pump(100);

  // "ExtSC" is disabled for this host: a click changes nothing.
  Click(view, 934, 335);
  Check(HostValue(*effect, kExtSCID) == 0.0 && !HostHeard(controller, kExtSCID, 1.0),
        "the ExtSC switch is disabled in this host");

  // The Output switch: the parameter, the host and the sound follow.
  Click(view, 792, 402);
  Check(HostValue(*effect, kMonoOutID) == 1.0 && HostHeard(controller, kMonoOutID, 1.0),
        "a click on Output sets Mono Out and the host hears of it");
  const long before = audio.Blocks();
  Pump(150);
  Check(audio.Blocks() > before + 5 && audio.LastBlockMono(), "the audio thread renders mono from then on");

  // Drag the IO Trim knob up by one knob height: a quarter of the range.
  SendMessageW(view, WM_LBUTTONDOWN, MK_LBUTTON, At(872, 406));
  Check(GetCapture() == view, "the view holds the mouse while dragging");
  for (int y = 396; y >= 346; y -= 10)
    SendMessageW(view, WM_MOUSEMOVE, MK_LBUTTON, At(872, y));
  SendMessageW(view, WM_LBUTTONUP, 0, At(872, 346));
  Check(std::fabs(HostValue(*effect, kIOTrimID) - 0.75) < 1e-9 && HostHeard(controller, kIOTrimID, 0.75),
        "dragging IO Trim reaches the parameter and the host");

  // Typed value entry.
  Click(view, 872, 406);
  SendMessageW(view, WM_LBUTTONDBLCLK, MK_LBUTTON, At(872, 406));
  SendMessageW(view, WM_LBUTTONUP, 0, At(872, 406));
  for (int i = 0; i < 16; ++i)
    SendMessageW(view, WM_KEYDOWN, VK_BACK, 0);
  for (const wchar_t c : std::wstring(L"-2.5"))
    SendMessageW(view, WM_CHAR, c, 0);
  SendMessageW(view, WM_KEYDOWN, VK_RETURN, 0);
  Check(std::fabs(HostValue(*effect, kIOTrimID) - 0.25) < 1e-9 && HostHeard(controller, kIOTrimID, 0.25),
        "a typed -2.5 dB sets IO Trim");

  // Alt-click resets to the default; Alt comes from the keyboard state, not the mouse message.
  BYTE keys[256];
  GetKeyboardState(keys);
  keys[VK_MENU] = 0x80;
  SetKeyboardState(keys);
  Click(view, 872, 406);
  keys[VK_MENU] = 0;
  SetKeyboardState(keys);
  Check(HostValue(*effect, kIOTrimID) == 0.5 && HostHeard(controller, kIOTrimID, 0.5),
        "Alt-click resets IO Trim to 0 dB");

  // The corner handle: scale 1.5 at most; the host's window follows.
  SendMessageW(view, WM_LBUTTONDOWN, MK_LBUTTON, At(1003, 433));
  SendMessageW(view, WM_MOUSEMOVE, MK_LBUTTON, At(1300, 560));
  SendMessageW(view, WM_MOUSEMOVE, MK_LBUTTON, At(1700, 760));
  SendMessageW(view, WM_LBUTTONUP, 0, At(1700, 760));
  Pump(150);
  Check(ClientSize(view).cx == 1515 && ClientSize(view).cy == 660 && ClientSize(host).cx == 1515 &&
            ClientSize(host).cy == 660,
        "the corner handle scales the view to 1.5 and the host's window follows");
  Check(!container.sizes.empty() && container.sizes.back() == std::pair{1515, 660},
        "the host is asked for 1515 x 660");

  // Close and reopen: size and scale kept, the values shown again.
  Check(gui->SetViewContainer(nullptr) == AAX_SUCCESS && !EditorView(host), "closing removes the view");
  float width = 0.f, height = 0.f;
  Check(gui->GetViewSize(&width, &height) == AAX_SUCCESS && width == 1515.f && height == 660.f,
        "the closed editor keeps its size");
  Check(gui->SetViewContainer(&container) == AAX_SUCCESS, "the view opens again");
  view = EditorView(host);
  Check(view && ClientSize(view).cx == 1515 && ClientSize(view).cy == 660, "reopened at scale 1.5");
  Pump(200);
  Click(view, 1188, 603); // Output at scale 1.5
  Check(HostValue(*effect, kMonoOutID) == 0.0, "the reopened editor reacts at its scale");
  Check(audio.Blocks() > before + 20, "the audio thread kept rendering while the editor was open");

  gui->Release();
  audioThread.reset();
  effect->Release();
  DestroyWindow(host);
  shutdown(&services);
  return sFailures == 0 ? 0 : 1;
}
