#pragma once

#include "WinIncludes.h"

#include <cstddef>
#include <memory>

#include "IDrawBackend.h"

namespace iplug::igraphics
{

/** The Windows drawing backend, on GDI+. Frames are drawn into a 32-bit DIB section, so a window can copy
 * them to the screen as they are and a capture reads the same pixels. One object per graphics object, one
 * thread. */
class GdiPlusBackend : public IDrawBackend
{
public:
  GdiPlusBackend();
  ~GdiPlusBackend() override;
  GdiPlusBackend(const GdiPlusBackend&) = delete;
  GdiPlusBackend& operator=(const GdiPlusBackend&) = delete;

  /** Registers a TrueType file held in memory (a module resource) under a name; the bytes are copied. */
  bool LoadFontFromMemory(const std::string& name, const void* data, size_t size);
  /** Decodes a PNG file held in memory into straight RGBA. */
  static bool DecodePNG(const void* data, size_t size, PixelImage& out);

  /** Copies the pixels of the last frame inside the rectangle (pixels) to the device context. */
  void CopyToDevice(HDC dc, const RECT& area) const;

  // IDrawBackend
  std::shared_ptr<const APIBitmap> CreateBitmap(const PixelImage& pixels, int scale) override;
  bool LoadFont(const std::string& name, const std::string& path) override;
  void BeginFrame(int pixelWidth, int pixelHeight, float scale) override;
  void EndFrame() override;
  void PushClip(const IRECT& rect) override;
  void PopClip() override;
  void FillRect(const IColor& color, const IRECT& rect, const IBlend* blend) override;
  void DrawRect(const IColor& color, const IRECT& rect, const IBlend* blend, float thickness) override;
  void DrawLine(const IColor& color, float x1, float y1, float x2, float y2, const IBlend* blend,
                float thickness) override;
  void DrawBitmap(const APIBitmap& bitmap, const IRECT& dest, float srcX, float srcY,
                  const IBlend* blend) override;
  void DrawText(const IText& text, const char* str, const IRECT& rect, const IBlend* blend) override;
  float MeasureText(const IText& text, const char* str) override;
  PixelImage ReadPixels() const override;

private:
  struct Impl;
  std::unique_ptr<Impl> mImpl;
};

} // namespace iplug::igraphics
