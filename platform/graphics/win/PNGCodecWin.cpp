// PNG files on Windows, through GDI+'s codecs.
#include "WinIncludes.h"

#include <algorithm>
using std::max;
using std::min;
#include <objidl.h>

#include <gdiplus.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "GdiPlusBackend.h"

namespace iplug::igraphics
{

namespace
{
namespace gp = Gdiplus;

// Asks GDI+ for the size of its encoder list, fills one buffer of that many bytes, and keeps the
// CLSID of the first entry whose MIME type is image/png. The byte count covers the entries and the
// strings they point to, so the buffer is sized by bytes, not by count. Returns false if a call
// fails or no PNG encoder is listed.
bool FindPNGEncoder(CLSID& clsid)
{
  UINT count = 0, bytes = 0;
  if (gp::GetImageEncodersSize(&count, &bytes) != gp::Ok || bytes == 0) return false;
  std::vector<uint8_t> buffer(bytes);
  auto* codecs = reinterpret_cast<gp::ImageCodecInfo*>(buffer.data());
  if (gp::GetImageEncoders(count, bytes, codecs) != gp::Ok) return false;
  for (UINT i = 0; i < count; ++i)
    if (codecs[i].MimeType && std::wstring(codecs[i].MimeType) == L"image/png")
    {
      clsid = codecs[i].Clsid;
      return true;
    }
  return false;
}
} // namespace

bool DecodePNGFile(const std::string& path, PixelImage& out)
{
  std::ifstream file(path, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  // A file that cannot be opened reads as no bytes, so it returns false without calling the
  // decoder.
  return !bytes.empty() && GdiPlusBackend::DecodePNG(bytes.data(), bytes.size(), out);
}

bool WritePNGFile(const std::string& path, const PixelImage& image)
{
  if (image.width <= 0 || image.height <= 0) return false;
  const GdiPlusBackend session; // keeps GDI+ running while the file is encoded
  CLSID png;
  if (!FindPNGEncoder(png)) return false;
  gp::Bitmap bitmap(image.width, image.height, PixelFormat32bppARGB);
  gp::BitmapData locked{};
  const gp::Rect all(0, 0, image.width, image.height);
  if (bitmap.LockBits(&all, gp::ImageLockModeWrite, PixelFormat32bppARGB, &locked) != gp::Ok) return false;
  for (int y = 0; y < image.height; ++y)
  {
    // Each locked row starts Stride bytes after the one before, and Stride may differ from width
    // times 4. The source rows are packed at exactly width times 4 bytes.
    auto* row = static_cast<uint8_t*>(locked.Scan0) + static_cast<ptrdiff_t>(y) * locked.Stride;
    const uint8_t* src = image.rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(image.width) * 4;
    for (int x = 0; x < image.width; ++x, src += 4, row += 4)
    {
      // The source is R, G, B, A, while 32bppARGB lies in memory as B, G, R, A, so bytes 0 and 2
      // swap: opaque red (255, 0, 0, 255) is written as 0, 0, 255, 255.
      row[0] = src[2];
      row[1] = src[1];
      row[2] = src[0];
      row[3] = src[3];
    }
  }
  bitmap.UnlockBits(&locked);
  // n counts the terminating null, and the second call writes it into the string. If the
  // conversion fails, n is 0 and the string holds a single null.
  const int n = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, nullptr, 0);
  std::wstring widePath(static_cast<size_t>(std::max(n, 1)), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, widePath.data(), n);
  return bitmap.Save(widePath.c_str(), &png, nullptr) == gp::Ok;
}

} // namespace iplug::igraphics
