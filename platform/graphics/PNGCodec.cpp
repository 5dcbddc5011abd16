// PNG decoding and encoding with stb, shared by every backend.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb_image.h>
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include "IDrawBackend.h"

namespace iplug::igraphics
{

// stb is asked for four channels, so rgba always holds width × height × 4 bytes whatever the file
// stores; on failure out is left untouched.
bool DecodePNGFile(const std::string& path, PixelImage& out)
{
  int w = 0, h = 0, channels = 0;
  stbi_uc* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
  if (!data) return false;
  out.width = w;
  out.height = h;
  out.rgba.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  stbi_image_free(data);
  return true;
}

std::vector<unsigned char> EncodePNG(const PixelImage& image)
{
  std::vector<unsigned char> png;
  // An empty image, like a failed encoding, yields an empty vector.
  if (image.width <= 0 || image.height <= 0) return png;
  // stb calls this for each chunk it writes; context is the png vector, which the chunk is
  // appended to.
  const auto append = [](void* context, void* data, int size)
  {
    auto* bytes = static_cast<unsigned char*>(data);
    static_cast<std::vector<unsigned char>*>(context)->insert(
        static_cast<std::vector<unsigned char>*>(context)->end(), bytes, bytes + size);
  };
  // A row stride of width × 4 means rows are packed with no padding.
  if (!stbi_write_png_to_func(append, &png, image.width, image.height, 4, image.rgba.data(), image.width * 4))
    png.clear();
  return png;
}

bool WritePNGFile(const std::string& path, const PixelImage& image)
{
  if (image.width <= 0 || image.height <= 0) return false;
  // Returns true only when stb reports that the file was written.
  return stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4) != 0;
}

} // namespace iplug::igraphics
