/*
 * Implements the drawing backend on GDI+. A GDI+ session is started on first use and shared;
 * bitmaps and fonts are built from bytes, and each frame is drawn into a DIB section. BeginFrame
 * sizes and clears the frame and sets the scale. The drawing calls then go through the Graphics
 * object bound to the DIB's bits, with PushClip and PopClip saving and restoring its state as a
 * stack, and EndFrame flushes so the bits are complete. The finished bits are read back as
 * straight RGBA by ReadPixels or blitted to a window by CopyToDevice. Drawing before any frame
 * first makes a 1×1 frame, so the Graphics object is there.
 */
#include "GdiPlusBackend.h"

// GDI+'s headers use min and max and need the COM base types first.
#include <algorithm>
using std::max;
using std::min;
#include <objidl.h>
#include <shlwapi.h>

#include <gdiplus.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <vector>

namespace iplug::igraphics
{

namespace
{
namespace gp = Gdiplus;

/** GDI+ is started with the first user in the process and shut down after the last; bitmaps hold a share so
 * that none outlives it. GDI+ must not start inside DllMain, which this never does: the first user is an
 * editor being opened. */
class GdiPlusSession
{
public:
  // Started() reports whether startup succeeded. Font loading and PNG decoding check it and refuse
  // to work without GDI+, and the destructor shuts down only what actually started.
  GdiPlusSession()
  {
    gp::GdiplusStartupInput input;
    mStarted = gp::GdiplusStartup(&mToken, &input, nullptr) == gp::Ok;
  }
  ~GdiPlusSession()
  {
    if (mStarted) gp::GdiplusShutdown(mToken);
  }
  GdiPlusSession(const GdiPlusSession&) = delete;
  GdiPlusSession& operator=(const GdiPlusSession&) = delete;
  bool Started() const { return mStarted; }

private:
  // The token from GdiplusStartup is what GdiplusShutdown needs to end this session.
  ULONG_PTR mToken = 0;
  bool mStarted = false;
};

// Hands out the live session, creating one when none exists. The weak_ptr lets the session die
// with its last shared owner, so a later call starts GDI+ again. The mutex makes the check and the
// creation one step, so two threads never start two sessions.
std::shared_ptr<GdiPlusSession> AcquireSession()
{
  static std::mutex mutex;
  static std::weak_ptr<GdiPlusSession> current;
  std::lock_guard<std::mutex> lock(mutex);
  std::shared_ptr<GdiPlusSession> session = current.lock();
  if (!session)
  {
    session = std::make_shared<GdiPlusSession>();
    current = session;
  }
  return session;
}

class GdiPlusBitmap final : public APIBitmap
{
public:
  // Wraps a GDI+ bitmap together with a share of the session, so the bitmap can be drawn and freed
  // while GDI+ runs.
  GdiPlusBitmap(std::unique_ptr<gp::Bitmap> bitmap, int width, int height, int scale,
                std::shared_ptr<GdiPlusSession> session)
      : APIBitmap(width, height, scale), mSession(std::move(session)), mBitmap(std::move(bitmap))
  {
  }
  gp::Bitmap& Get() const { return *mBitmap; }

private:
  std::shared_ptr<GdiPlusSession> mSession; // destroyed last
  // Members are destroyed in reverse order, so this bitmap is freed before mSession can shut GDI+
  // down.
  std::unique_ptr<gp::Bitmap> mBitmap;
};

// Converts UTF-8 to UTF-16 in two passes: the first returns the length including the terminator,
// the second fills the buffer. A count of 0 (failure) or 1 (empty input) gives an empty string,
// which callers treat as nothing to draw. For "ab", n is 3 and the result is cut back to 2
// characters.
std::wstring Widen(const char* utf8)
{
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
  if (n <= 1) return {};
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide.data(), n);
  wide.resize(static_cast<size_t>(n - 1));
  return wide;
}

// A missing blend means full opacity.
float Weight(const IBlend* blend)
{
  return blend ? blend->mWeight : 1.f;
}

// The blend weight scales only the alpha, clamped to 0–255 and rounded. For example, A 200 with
// weight 0.25 gives alpha 50, while the colour channels stay as they are.
gp::Color ToColor(const IColor& c, const IBlend* blend)
{
  const int alpha = static_cast<int>(std::lround(std::clamp(c.A * Weight(blend), 0.f, 255.f)));
  return gp::Color(static_cast<BYTE>(alpha), static_cast<BYTE>(c.R), static_cast<BYTE>(c.G),
                   static_cast<BYTE>(c.B));
}

// IRECT keeps edges, while GDI+ wants an origin and a size.
gp::RectF ToRectF(const IRECT& r)
{
  return gp::RectF(r.L, r.T, r.W(), r.H());
}

/** A font's vertical metrics as fractions of its em. Text is aligned by the 'hhea' ascent and descent (both
 * positive), as the Linux backend does; GDI+ draws the baseline the Windows ascent ('OS/2' usWinAscent) below
 * the point it is given. */
struct VerticalMetrics
{
  float ascent = 0.f, descent = 0.f, windowsAscent = 0.f;
};

// Reads big-endian fields of a TrueType file. The 12-byte header holds the table count at offset
// 4, followed by 16-byte records of tag, checksum, offset and length. Each table used must lie
// inside the data and be long enough for the field read: unitsPerEm at 18 in head, ascender and
// descender at 4 and 6 in hhea, usWinAscent at 74 in OS/2. With unitsPerEm 2048, ascender 1900 and
// descender -500, this gives ascent 0.928 and descent 0.244.
bool ReadVerticalMetrics(const uint8_t* data, size_t size, VerticalMetrics& out)
{
  const auto u16 = [data](size_t at) { return static_cast<uint16_t>((data[at] << 8) | data[at + 1]); };
  const auto u32 = [&](size_t at) { return static_cast<uint32_t>((u16(at) << 16) | u16(at + 2)); };
  if (size < 12) return false;
  const size_t tables = u16(4);
  // The whole record table must fit; with 10 tables the data needs at least 172 bytes.
  if (size < 12 + tables * 16) return false;
  size_t head = 0, hhea = 0, os2 = 0;
  for (size_t i = 0; i < tables; ++i)
  {
    const size_t record = 12 + i * 16;
    const uint32_t offset = u32(record + 8), length = u32(record + 12);
    // Written as a subtraction so that offset + length cannot overflow. Any record pointing
    // outside the data fails the whole read.
    if (offset > size || length > size - offset) return false;
    if (std::memcmp(data + record, "head", 4) == 0 && length >= 54) head = offset;
    if (std::memcmp(data + record, "hhea", 4) == 0 && length >= 36) hhea = offset;
    if (std::memcmp(data + record, "OS/2", 4) == 0 && length >= 78) os2 = offset;
  }
  // False sends the caller to GDI+'s own metrics.
  if (!head || !hhea || !os2) return false;
  const float unitsPerEm = u16(head + 18);
  if (unitsPerEm <= 0.f) return false;
  out.ascent = static_cast<int16_t>(u16(hhea + 4)) / unitsPerEm;
  // hhea stores the descender as a negative number; negating it keeps descent positive.
  out.descent = -static_cast<int16_t>(u16(hhea + 6)) / unitsPerEm;
  out.windowsAscent = u16(os2 + 74) / unitsPerEm;
  return true;
}

/** Straight RGBA from 32-bit BGRA rows, premultiplied or not. */
void ReadBGRA(const uint8_t* bits, int stride, int width, int height, bool premultiplied, PixelImage& out)
{
  out.width = width;
  out.height = height;
  out.rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  uint8_t* dst = out.rgba.data();
  for (int y = 0; y < height; ++y)
  {
    const uint8_t* src = bits + static_cast<ptrdiff_t>(y) * stride;
    for (int x = 0; x < width; ++x, src += 4, dst += 4)
    {
      // Un-premultiplying divides by alpha with rounding and caps the result at 255, and a fully
      // transparent pixel becomes black. For example, a stored 64 at alpha 128 gives
      // (64·255+64)/128 = 128.
      const uint32_t a = src[3];
      const auto un = [a, premultiplied](uint32_t c)
      {
        if (!premultiplied) return static_cast<uint8_t>(c);
        return a ? static_cast<uint8_t>(std::min<uint32_t>(255, (c * 255 + a / 2) / a)) : uint8_t{0};
      };
      // Windows stores blue first, so the channels are swapped into RGBA order.
      dst[0] = un(src[2]);
      dst[1] = un(src[1]);
      dst[2] = un(src[0]);
      dst[3] = static_cast<uint8_t>(a);
    }
  }
}
} // namespace

struct GdiPlusBackend::Impl
{
  // Declared first, so the session is released after every GDI+ object that follows it.
  std::shared_ptr<GdiPlusSession> session = AcquireSession();

  // The frame: a top-down 32-bit DIB section that GDI+ draws into through a bitmap sharing its bits.
  HDC memoryDC = nullptr;
  HBITMAP dib = nullptr;
  HGDIOBJ previousObject = nullptr;
  uint8_t* bits = nullptr;
  int width = 0, height = 0;
  std::unique_ptr<gp::Bitmap> frame;
  std::unique_ptr<gp::Graphics> graphics;
  // One saved Graphics state per open PushClip, restored in reverse order.
  std::vector<gp::GraphicsState> clips;

  gp::PrivateFontCollection fontCollection;
  std::vector<std::vector<uint8_t>> fontData; // AddMemoryFont needs the bytes while the collection lives
  struct Font
  {
    std::unique_ptr<gp::FontFamily> family;
    VerticalMetrics metrics;
  };
  // Registered fonts by the name that IText::mFont refers to.
  std::map<std::string, Font> fonts;
  std::unique_ptr<gp::StringFormat> format;

  // Frees the frame's GDI and GDI+ objects and the font families explicitly. The collection and
  // font bytes go with normal member destruction, all while the session is still held.
  ~Impl()
  {
    ReleaseFrame();
    fonts.clear();
    format.reset();
  }

  // Order matters here. Graphics draws into frame, which wraps the DIB's bits, so both go first.
  // The DIB is selected back out of the memory DC before the DC and then the DIB are deleted. The
  // fields are then left empty, which EnsureGraphics and the readers test.
  void ReleaseFrame()
  {
    graphics.reset();
    frame.reset();
    if (memoryDC)
    {
      SelectObject(memoryDC, previousObject);
      DeleteDC(memoryDC);
    }
    if (dib) DeleteObject(dib);
    memoryDC = nullptr;
    dib = nullptr;
    bits = nullptr;
    width = height = 0;
  }

  // Creates a w×h 32-bit DIB section (negative height means top-down rows) and selects it into a
  // memory DC for BitBlt. The same bits are wrapped in a premultiplied GDI+ bitmap, so what GDI+
  // draws is exactly what CopyToDevice copies and ReadPixels reads. False when the DIB or the
  // Graphics cannot be made.
  bool MakeFrame(int w, int h)
  {
    ReleaseFrame();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h; // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pixels = nullptr;
    dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (!dib) return false;
    memoryDC = CreateCompatibleDC(nullptr);
    previousObject = SelectObject(memoryDC, dib);
    bits = static_cast<uint8_t*>(pixels);
    width = w;
    height = h;
    // A stride of w*4 matches the DIB's rows, since 32-bit rows need no padding.
    frame = std::make_unique<gp::Bitmap>(w, h, w * 4, PixelFormat32bppPARGB, bits);
    graphics.reset(gp::Graphics::FromImage(frame.get()));
    return graphics != nullptr;
  }

  /** The font registered under the style's name, or null. */
  const Font* FindFont(const IText& text) const
  {
    const auto found = fonts.find(text.mFont);
    return found == fonts.end() ? nullptr : &found->second;
  }

  /** Registers the file's bytes (kept) under the name. */
  bool AddFont(const std::string& name, std::vector<uint8_t> bytes)
  {
    const int before = fontCollection.GetFamilyCount();
    fontData.push_back(std::move(bytes));
    const std::vector<uint8_t>& kept = fontData.back();
    if (fontCollection.AddMemoryFont(kept.data(), static_cast<INT>(kept.size())) != gp::Ok) return false;
    const int count = fontCollection.GetFamilyCount();
    // When the family count does not grow, nothing new was added and the name is not registered.
    if (count <= before) return false;
    std::vector<gp::FontFamily> families(static_cast<size_t>(count));
    int found = 0;
    if (fontCollection.GetFamilies(count, families.data(), &found) != gp::Ok || found < count) return false;
    Font font;
    font.family.reset(families[static_cast<size_t>(count - 1)].Clone());
    if (!font.family) return false;
    // When the tables cannot be read, GDI+'s cell metrics are used instead. windowsAscent is set
    // equal to ascent, so DrawText's baseline offset cancels out.
    if (!ReadVerticalMetrics(kept.data(), kept.size(), font.metrics))
    {
      const float em = font.family->GetEmHeight(gp::FontStyleRegular);
      font.metrics.ascent = font.family->GetCellAscent(gp::FontStyleRegular) / em;
      font.metrics.descent = font.family->GetCellDescent(gp::FontStyleRegular) / em;
      font.metrics.windowsAscent = font.metrics.ascent;
    }
    fonts[name] = std::move(font);
    return true;
  }

  void EnsureGraphics()
  {
    // Drawing or measuring before the first BeginFrame gets a 1×1 frame, so graphics is never null
    // afterwards.
    if (!graphics) MakeFrame(1, 1);
  }

  /** Typographic layout: no padding around the text, trailing blanks measured, one line. */
  const gp::StringFormat& Format()
  {
    // Cloned once and reused, so measuring and drawing use the same layout.
    if (!format)
    {
      format.reset(gp::StringFormat::GenericTypographic()->Clone());
      format->SetFormatFlags(format->GetFormatFlags() | gp::StringFormatFlagsMeasureTrailingSpaces |
                             gp::StringFormatFlagsNoWrap | gp::StringFormatFlagsNoClip);
    }
    return *format;
  }

  // The width of the laid-out string from a zero origin, in the same format DrawText uses, so
  // measured and drawn widths agree.
  float Measure(const gp::Font& font, const std::wstring& text)
  {
    gp::RectF box;
    graphics->MeasureString(text.c_str(), static_cast<INT>(text.size()), &font, gp::PointF(0.f, 0.f),
                            &Format(), &box);
    return box.Width;
  }

  // Clobber writes the source pixels, alpha included, over what is there; every other blend, or
  // none, composites over it.
  void SetComposition(const IBlend* blend)
  {
    graphics->SetCompositingMode(blend && blend->mMethod == EBlend::Clobber ? gp::CompositingModeSourceCopy
                                                                            : gp::CompositingModeSourceOver);
  }
};

GdiPlusBackend::GdiPlusBackend() : mImpl(std::make_unique<Impl>()) {}

GdiPlusBackend::~GdiPlusBackend() = default;

bool GdiPlusBackend::LoadFontFromMemory(const std::string& name, const void* data, size_t size)
{
  // A name already registered succeeds without looking at the new bytes.
  if (mImpl->fonts.count(name)) return true;
  // GDI+ takes the byte count as INT, so larger sizes are refused.
  if (!mImpl->session->Started() || !data || size == 0 || size > 0x7FFFFFFF) return false;
  const auto* bytes = static_cast<const uint8_t*>(data);
  return mImpl->AddFont(name, std::vector<uint8_t>(bytes, bytes + size));
}

bool GdiPlusBackend::LoadFont(const std::string& name, const std::string& path)
{
  std::ifstream file(path, std::ios::binary);
  // A path that cannot be opened gives an empty vector, which LoadFontFromMemory refuses.
  const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  return LoadFontFromMemory(name, bytes.data(), bytes.size());
}

bool GdiPlusBackend::DecodePNG(const void* data, size_t size, PixelImage& out)
{
  // Static, so it takes its own share of the session for the duration of the decode.
  const std::shared_ptr<GdiPlusSession> session = AcquireSession();
  if (!session->Started() || !data || size == 0 || size > 0x7FFFFFFF) return false;
  IStream* stream = SHCreateMemStream(static_cast<const BYTE*>(data), static_cast<UINT>(size));
  if (!stream) return false;
  bool decoded = false;
  {
    // Scoped so the bitmap, which reads from the stream, is destroyed before the stream is
    // released.
    gp::Bitmap image(stream, FALSE);
    gp::BitmapData locked{};
    const gp::Rect all(0, 0, static_cast<INT>(image.GetWidth()), static_cast<INT>(image.GetHeight()));
    // LockBits converts to 32-bit ARGB. In memory this is BGRA with straight alpha, hence ReadBGRA
    // is called with premultiplied set to false.
    if (image.GetLastStatus() == gp::Ok &&
        image.LockBits(&all, gp::ImageLockModeRead, PixelFormat32bppARGB, &locked) == gp::Ok)
    {
      ReadBGRA(static_cast<const uint8_t*>(locked.Scan0), locked.Stride, static_cast<int>(locked.Width),
               static_cast<int>(locked.Height), false, out);
      image.UnlockBits(&locked);
      decoded = true;
    }
  }
  stream->Release();
  return decoded;
}

// Premultiplies straight RGBA into BGRA with rounding, (c·a+127)/255; for example, 200 at alpha
// 128 gives 100. Source rows are read packed at width·4 bytes. The result is null when GDI+ cannot
// make or lock the bitmap, and the bitmap holds a share of the session.
std::shared_ptr<const APIBitmap> GdiPlusBackend::CreateBitmap(const PixelImage& pixels, int scale)
{
  auto bitmap = std::make_unique<gp::Bitmap>(pixels.width, pixels.height, PixelFormat32bppPARGB);
  gp::BitmapData locked{};
  const gp::Rect all(0, 0, pixels.width, pixels.height);
  if (bitmap->GetLastStatus() != gp::Ok ||
      bitmap->LockBits(&all, gp::ImageLockModeWrite, PixelFormat32bppPARGB, &locked) != gp::Ok)
    return nullptr;
  for (int y = 0; y < pixels.height; ++y)
  {
    auto* row = static_cast<uint8_t*>(locked.Scan0) + static_cast<ptrdiff_t>(y) * locked.Stride;
    const uint8_t* src = pixels.rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(pixels.width) * 4;
    for (int x = 0; x < pixels.width; ++x, src += 4, row += 4)
    {
      const uint32_t a = src[3];
      const auto pre = [a](uint32_t c) { return static_cast<uint8_t>((c * a + 127) / 255); };
      row[0] = pre(src[2]);
      row[1] = pre(src[1]);
      row[2] = pre(src[0]);
      row[3] = static_cast<uint8_t>(a);
    }
  }
  bitmap->UnlockBits(&locked);
  return std::make_shared<GdiPlusBitmap>(std::move(bitmap), pixels.width, pixels.height, scale,
                                         mImpl->session);
}

void GdiPlusBackend::BeginFrame(int pixelWidth, int pixelHeight, float scale)
{
  Impl& m = *mImpl;
  // The frame is remade only when the size changes, and is never smaller than 1×1. If that fails,
  // the frame is left unusable for this call.
  if (!m.graphics || m.width != pixelWidth || m.height != pixelHeight)
    if (!m.MakeFrame(std::max(1, pixelWidth), std::max(1, pixelHeight))) return;
  // Each frame starts with no clips and no transform, whatever the previous frame left open.
  m.clips.clear();
  m.graphics->ResetClip();
  m.graphics->ResetTransform();
  // SourceCopy makes the clear overwrite every pixel with transparent black, and normal
  // compositing is restored afterwards.
  m.graphics->SetCompositingMode(gp::CompositingModeSourceCopy);
  m.graphics->Clear(gp::Color(0, 0, 0, 0));
  m.graphics->SetCompositingMode(gp::CompositingModeSourceOver);
  m.graphics->SetCompositingQuality(gp::CompositingQualityHighQuality);
  // Pixel centres at half coordinates, as in the Linux backend; grey anti-aliased, unhinted text.
  m.graphics->SetPixelOffsetMode(gp::PixelOffsetModeHalf);
  m.graphics->SetSmoothingMode(gp::SmoothingModeAntiAlias);
  m.graphics->SetInterpolationMode(gp::InterpolationModeHighQualityBilinear);
  m.graphics->SetTextRenderingHint(gp::TextRenderingHintAntiAlias);
  // Maps points to pixels; at scale 2, a 100-point rectangle covers 200 pixels.
  m.graphics->ScaleTransform(scale, scale);
}

void GdiPlusBackend::EndFrame()
{
  // The synchronous GDI+ flush followed by GdiFlush makes the DIB hold the finished frame before
  // it is copied or read.
  if (mImpl->graphics) mImpl->graphics->Flush(gp::FlushIntentionSync);
  GdiFlush();
}

void GdiPlusBackend::PushClip(const IRECT& rect)
{
  Impl& m = *mImpl;
  m.EnsureGraphics();
  // The state is saved before intersecting, so nested clips only narrow and PopClip returns to the
  // outer clip.
  m.clips.push_back(m.graphics->Save());
  m.graphics->SetClip(ToRectF(rect), gp::CombineModeIntersect);
}

void GdiPlusBackend::PopClip()
{
  Impl& m = *mImpl;
  // Pops without a matching push are ignored.
  if (m.clips.empty()) return;
  m.graphics->Restore(m.clips.back());
  m.clips.pop_back();
}

void GdiPlusBackend::FillRect(const IColor& color, const IRECT& rect, const IBlend* blend)
{
  Impl& m = *mImpl;
  m.EnsureGraphics();
  m.SetComposition(blend);
  gp::SolidBrush brush(ToColor(color, blend));
  m.graphics->FillRectangle(&brush, ToRectF(rect));
}

void GdiPlusBackend::DrawRect(const IColor& color, const IRECT& rect, const IBlend* blend, float thickness)
{
  Impl& m = *mImpl;
  m.EnsureGraphics();
  m.SetComposition(blend);
  gp::Pen pen(ToColor(color, blend), thickness);
  // The pen is centred on the outline, so insetting by half the thickness keeps the stroke inside
  // rect. Thickness 2 on edges 0..10 strokes a rectangle from 1 to 9 and covers 0..10.
  const float inset = 0.5f * thickness;
  m.graphics->DrawRectangle(
      &pen, gp::RectF(rect.L + inset, rect.T + inset, rect.W() - thickness, rect.H() - thickness));
}

void GdiPlusBackend::DrawLine(const IColor& color, float x1, float y1, float x2, float y2,
                              const IBlend* blend, float thickness)
{
  Impl& m = *mImpl;
  m.EnsureGraphics();
  m.SetComposition(blend);
  // The line as a filled quadrilateral with butt ends: filled areas are anti-aliased everywhere GDI+ runs,
  // stroked ones not always (Wine).
  const float length = std::hypot(x2 - x1, y2 - y1);
  // A zero-length line has no direction and draws nothing.
  if (length <= 0.f) return;
  // The unit normal times half the thickness. For (0,0)–(10,0) at thickness 2 this is (0,1),
  // giving corners (0,1), (10,1), (10,-1) and (0,-1).
  const float nx = -(y2 - y1) / length * 0.5f * thickness, ny = (x2 - x1) / length * 0.5f * thickness;
  const gp::PointF corners[4] = {gp::PointF(x1 + nx, y1 + ny), gp::PointF(x2 + nx, y2 + ny),
                                 gp::PointF(x2 - nx, y2 - ny), gp::PointF(x1 - nx, y1 - ny)};
  gp::SolidBrush brush(ToColor(color, blend));
  m.graphics->FillPolygon(&brush, corners, 4);
}

void GdiPlusBackend::DrawBitmap(const APIBitmap& bitmap, const IRECT& dest, float srcX, float srcY,
                                const IBlend* blend)
{
  Impl& m = *mImpl;
  m.EnsureGraphics();
  const auto& image = static_cast<const GdiPlusBitmap&>(bitmap);
  // srcX and srcY are in points of the image, and its scale converts them to image pixels.
  const float s = static_cast<float>(image.Scale());
  // The part of the image that lands inside dest, in image pixels, and where it lands.
  const float left = std::max(0.f, srcX * s), top = std::max(0.f, srcY * s);
  // The source is clipped to the image, and the target is shifted by the same amount. For example,
  // at scale 2 with srcX 10, dest width 50 and image width 80: left is 20 and right is min(80,
  // 120) = 80, so 60 pixels fill 30 points starting at dest.L.
  const float right = std::min(static_cast<float>(image.Width()), (srcX + dest.W()) * s);
  const float bottom = std::min(static_cast<float>(image.Height()), (srcY + dest.H()) * s);
  if (right <= left || bottom <= top) return;
  const gp::RectF target(dest.L + (left / s - srcX), dest.T + (top / s - srcY), (right - left) / s,
                         (bottom - top) / s);

  // The weight scales the image's alpha (a disabled control is drawn at 0.25).
  gp::ColorMatrix matrix{};
  for (int i = 0; i < 5; ++i)
    matrix.m[i][i] = 1.f;
  // The diagonal makes an identity matrix; the alpha-to-alpha entry multiplies alpha by the
  // weight.
  matrix.m[3][3] = Weight(blend);
  gp::ImageAttributes attributes;
  attributes.SetColorMatrix(&matrix);
  // Filtering at the edges of the source part reads mirrored pixels of that part, never a neighbouring frame.
  attributes.SetWrapMode(gp::WrapModeTileFlipXY);

  // Save and Restore keep the dest clip from outliving this call.
  const gp::GraphicsState state = m.graphics->Save();
  m.graphics->SetClip(ToRectF(dest), gp::CombineModeIntersect);
  m.SetComposition(blend);
  m.graphics->DrawImage(&image.Get(), target, left, top, right - left, bottom - top, gp::UnitPixel,
                        &attributes);
  m.graphics->Restore(state);
}

void GdiPlusBackend::DrawText(const IText& text, const char* str, const IRECT& rect, const IBlend* blend)
{
  Impl& m = *mImpl;
  const Impl::Font* registered = m.FindFont(text);
  // An unregistered font or a null string draws nothing.
  if (!registered || !str) return;
  m.EnsureGraphics();
  const std::wstring wide = Widen(str);
  if (wide.empty()) return;
  const gp::FontFamily* family = registered->family.get();
  gp::Font font(family, text.mSize, gp::FontStyleRegular, gp::UnitPixel);
  const float ascent = text.mSize * registered->metrics.ascent;
  const float descent = text.mSize * registered->metrics.descent;
  const float windowsAscent = text.mSize * registered->metrics.windowsAscent;
  const float width = m.Measure(font, wide);

  // Horizontal placement uses the measured width; Center puts the text's midpoint on the rect's
  // midpoint.
  float x = rect.L;
  if (text.mAlign == EAlign::Center)
    x = rect.MW() - 0.5f * width;
  else if (text.mAlign == EAlign::Far)
    x = rect.R - width;
  // Top puts the baseline one ascent below the top, and Bottom puts it one descent above the
  // bottom. Middle centres the ascent-plus-descent box. For example, with size 20, ascent 0.9,
  // descent 0.2 and a rect from 0 to 40, the baseline is 20 + 0.5·(18−4) = 27, so the box spans
  // 9..31.
  float baseline = rect.T + ascent;
  if (text.mVAlign == EVAlign::Middle)
    baseline = rect.MH() + 0.5f * (ascent - descent);
  else if (text.mVAlign == EVAlign::Bottom)
    baseline = rect.B - descent;

  const gp::GraphicsState state = m.graphics->Save();
  // Rotates about the rect's centre by mAngle degrees; Restore undoes it after drawing.
  if (text.mAngle != 0.f)
  {
    m.graphics->TranslateTransform(rect.MW(), rect.MH());
    m.graphics->RotateTransform(text.mAngle);
    m.graphics->TranslateTransform(-rect.MW(), -rect.MH());
  }
  m.SetComposition(blend);
  gp::SolidBrush brush(ToColor(text.mFGColor, blend));
  m.graphics->DrawString(wide.c_str(), static_cast<INT>(wide.size()), &font,
                         gp::PointF(x, baseline - windowsAscent), &m.Format(), &brush);
  m.graphics->Restore(state);
}

float GdiPlusBackend::MeasureText(const IText& text, const char* str)
{
  Impl& m = *mImpl;
  const Impl::Font* registered = m.FindFont(text);
  // 0 for an unregistered font, a null string or an empty one.
  if (!registered || !str) return 0.f;
  m.EnsureGraphics();
  const std::wstring wide = Widen(str);
  if (wide.empty()) return 0.f;
  gp::Font font(registered->family.get(), text.mSize, gp::FontStyleRegular, gp::UnitPixel);
  return m.Measure(font, wide);
}

PixelImage GdiPlusBackend::ReadPixels() const
{
  PixelImage out;
  // Before any frame exists the image is empty.
  if (!mImpl->bits) return out;
  GdiFlush();
  // The DIB holds premultiplied BGRA with rows width·4 bytes apart, so it is un-premultiplied into
  // straight RGBA.
  ReadBGRA(mImpl->bits, mImpl->width * 4, mImpl->width, mImpl->height, true, out);
  return out;
}

void GdiPlusBackend::CopyToDevice(HDC dc, const RECT& area) const
{
  // Nothing is copied before the first frame. The source and destination use the same coordinates,
  // since the frame is as large as the window's client area.
  if (!mImpl->memoryDC) return;
  BitBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, mImpl->memoryDC, area.left,
         area.top, SRCCOPY);
}

} // namespace iplug::igraphics
