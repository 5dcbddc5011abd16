#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "IBitmap.h"
#include "IGraphicsStructs.h"

namespace iplug::igraphics
{

/** Straight (not premultiplied) 8-bit RGBA pixels, rows top to bottom. */
struct PixelImage
{
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};

/** The drawing seam: everything the graphics layer asks of a rendering library. Coordinates are points;
 * the backend maps them to pixels by the frame's scale. One backend per graphics object, one thread. */
class IDrawBackend
{
public:
  virtual ~IDrawBackend() = default;

  /** An image for DrawBitmap; scale is the pixels per point the file was made for. */
  virtual std::shared_ptr<const APIBitmap> CreateBitmap(const PixelImage& pixels, int scale) = 0;
  /** Registers a TrueType file under a name for DrawText. False when the file cannot be used. */
  virtual bool LoadFont(const std::string& name, const std::string& path) = 0;

  /** Starts a frame of the given pixel size, drawing points at the given scale; the frame starts cleared. */
  virtual void BeginFrame(int pixelWidth, int pixelHeight, float scale) = 0;
  /** As BeginFrame, but drawing is limited to area (points) and the rest of the last frame stays, when the
   * last frame had this size; otherwise the whole frame starts cleared. */
  virtual void BeginFrameArea(int pixelWidth, int pixelHeight, float scale, const IRECT& /*area*/)
  {
    BeginFrame(pixelWidth, pixelHeight, scale);
  }
  virtual void EndFrame() = 0;
  /** True when the last frame may lack some of its drawing (the backend had to recover from a failure): the
   * next frame should cover everything. Cleared by a frame that does. */
  virtual bool LostFrame() const { return false; }

  virtual void PushClip(const IRECT& rect) = 0;
  virtual void PopClip() = 0;

  virtual void FillRect(const IColor& color, const IRECT& rect, const IBlend* blend) = 0;
  virtual void DrawRect(const IColor& color, const IRECT& rect, const IBlend* blend, float thickness) = 0;
  virtual void DrawLine(const IColor& color, float x1, float y1, float x2, float y2, const IBlend* blend,
                        float thickness) = 0;
  /** Draws the image so that its point (srcX, srcY) lands on dest's top-left corner, clipped to dest. */
  virtual void DrawBitmap(const APIBitmap& bitmap, const IRECT& dest, float srcX, float srcY,
                          const IBlend* blend) = 0;
  /** Draws one line of UTF-8 text aligned in rect by the style's alignment. */
  virtual void DrawText(const IText& text, const char* str, const IRECT& rect, const IBlend* blend) = 0;
  /** Width in points of the text in the style; 0 when the font is unknown. */
  virtual float MeasureText(const IText& text, const char* str) = 0;

  /** The last frame's pixels. */
  virtual PixelImage ReadPixels() const = 0;
};

/** Decodes a PNG file into straight RGBA; false when it cannot be read. */
bool DecodePNGFile(const std::string& path, PixelImage& out);
/** Straight RGBA as the bytes of an 8-bit RGBA PNG; empty for an empty image. */
std::vector<unsigned char> EncodePNG(const PixelImage& image);
/** Writes straight RGBA as an 8-bit RGBA PNG; false when the file cannot be written. */
bool WritePNGFile(const std::string& path, const PixelImage& image);

} // namespace iplug::igraphics
