#pragma once

#include <memory>
#include <string>

namespace iplug::igraphics
{

/** A decoded image owned by a drawing backend, in pixels. */
class APIBitmap
{
public:
  APIBitmap(int width, int height, int scale) : mWidth(width), mHeight(height), mScale(scale) {}
  virtual ~APIBitmap() = default;
  APIBitmap(const APIBitmap&) = delete;
  APIBitmap& operator=(const APIBitmap&) = delete;

  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  /** The scale the file was made for: pixels per point. */
  int Scale() const { return mScale; }

private:
  int mWidth, mHeight, mScale;
};

/** A loaded bitmap with its frames, sizes in points. Copies share the decoded image. */
class IBitmap
{
public:
  IBitmap() = default;
  IBitmap(std::shared_ptr<const APIBitmap> image, int nFrames, bool framesAreHorizontal, std::string name)
      : mImage(std::move(image)), mN(nFrames < 1 ? 1 : nFrames), mFramesAreHorizontal(framesAreHorizontal),
        mName(std::move(name))
  {
    if (mImage)
    {
      mW = mImage->Width() / mImage->Scale();
      mH = mImage->Height() / mImage->Scale();
    }
  }

  bool IsValid() const { return mImage != nullptr; }
  const APIBitmap* GetAPIBitmap() const { return mImage.get(); }
  /** Width and height in points: the file's pixels divided by its scale, truncated. */
  int W() const { return mW; }
  int H() const { return mH; }
  int N() const { return mN; }
  bool GetFramesAreHorizontal() const { return mFramesAreHorizontal; }
  /** One frame, in points, truncated. */
  int FW() const { return mFramesAreHorizontal ? mW / mN : mW; }
  int FH() const { return mFramesAreHorizontal ? mH : mH / mN; }
  int GetScale() const { return mImage ? mImage->Scale() : 1; }
  const std::string& GetResourceName() const { return mName; }

private:
  std::shared_ptr<const APIBitmap> mImage;
  int mW = 0, mH = 0, mN = 1;
  bool mFramesAreHorizontal = false;
  std::string mName;
};

} // namespace iplug::igraphics
