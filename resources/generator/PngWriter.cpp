/*
 * Converts a cairo image surface into a PNG file. It first copies the pixels into a tightly packed
 * RGBA buffer with straight alpha, then writes that buffer row by row through libpng at maximum
 * compression. FileCloser and PngWriteStruct close the file and free the libpng structures on
 * every exit, including thrown errors.
 */
#include "PngWriter.h"

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

namespace quorvale::resources
{

namespace
{

struct FileCloser
{
  void operator()(std::FILE* file) const { std::fclose(file); }
};

struct PngWriteStruct
{
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngWriteStruct() { png_destroy_write_struct(&png, &info); }
};

// cairo keeps colour premultiplied by alpha; PNG wants it straight.
std::uint8_t Unpremultiply(std::uint32_t channel, std::uint32_t alpha)
{
  // Divides with rounding. For channel 64 and alpha 128: (16320 + 64) / 128 = 128. Alpha 0 yields
  // 0 and avoids dividing by zero.
  return alpha == 0 ? 0 : static_cast<std::uint8_t>((channel * 255 + alpha / 2) / alpha);
}

} // namespace

void WriteRgbaPng(cairo_surface_t* surface, const std::string& path)
{
  // Flushes pending drawing so the pixel data read below is complete.
  cairo_surface_flush(surface);
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);

  // The surface stride can be larger than width × 4. Rows are read by stride and written packed.
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y)
  {
    // ARGB32 pixels are native-endian 32-bit words, so alpha is the top byte, followed by red,
    // green and blue.
    const auto* source = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
    std::uint8_t* target = rows.data() + static_cast<std::size_t>(y) * width * 4;
    for (int x = 0; x < width; ++x)
    {
      const std::uint32_t pixel = source[x];
      const std::uint32_t a = pixel >> 24;
      target[4 * x + 0] = Unpremultiply((pixel >> 16) & 0xFF, a);
      target[4 * x + 1] = Unpremultiply((pixel >> 8) & 0xFF, a);
      target[4 * x + 2] = Unpremultiply(pixel & 0xFF, a);
      target[4 * x + 3] = static_cast<std::uint8_t>(a);
    }
  }

  const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) throw std::runtime_error("cannot write " + path);
  PngWriteStruct writer;
  writer.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (writer.png == nullptr) throw std::runtime_error("cannot start the PNG writer");
  writer.info = png_create_info_struct(writer.png);
  if (writer.info == nullptr) throw std::runtime_error("cannot start the PNG writer");
  // libpng jumps back here on an error. The throw then unwinds through the writer and file
  // holders, which release their resources.
  if (setjmp(png_jmpbuf(writer.png))) throw std::runtime_error("cannot write " + path);

  png_init_io(writer.png, file.get());
  png_set_compression_level(writer.png, 9);
  png_set_IHDR(writer.png, writer.info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(writer.png, writer.info);
  // Each row is handed to libpng in turn from the packed buffer; png_write_end then completes the
  // file.
  for (int y = 0; y < height; ++y)
    png_write_row(writer.png, rows.data() + static_cast<std::size_t>(y) * width * 4);
  png_write_end(writer.png, writer.info);
}

} // namespace quorvale::resources
