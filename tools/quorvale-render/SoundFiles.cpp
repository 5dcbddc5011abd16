#include "SoundFiles.h"

#include "RenderError.h"
#include "ReplacementFile.h"

SoundFileReader::SoundFileReader(const std::string& path) : mPath(path)
{
  mFile = sf_open(path.c_str(), SFM_READ, &mInfo);
  if (!mFile) throw RenderError("cannot read \"" + path + "\": " + sf_strerror(nullptr));
  if (mInfo.channels < 1 || mInfo.channels > 2)
  {
    const int channels = mInfo.channels;
    sf_close(mFile);
    mFile = nullptr;
    throw RenderError("\"" + path + "\" has " + std::to_string(channels) +
                      " channels; Quorvale takes a stereo file (a mono file is duplicated to both sides)");
  }
}

SoundFileReader::~SoundFileReader()
{
  if (mFile) sf_close(mFile);
}

int SoundFileReader::Read(double* left, double* right, int n)
{
  mInterleaved.resize(static_cast<size_t>(n) * static_cast<size_t>(mInfo.channels));
  const sf_count_t got = sf_readf_double(mFile, mInterleaved.data(), n);
  if (got < 0 || sf_error(mFile) != SF_ERR_NO_ERROR)
    throw RenderError("reading \"" + mPath + "\" failed: " + sf_strerror(mFile));
  const int frames = static_cast<int>(got);
  for (int i = 0; i < frames; ++i)
  {
    left[i] = mInterleaved[static_cast<size_t>(i * mInfo.channels)];
    right[i] = mInterleaved[static_cast<size_t>(i * mInfo.channels + mInfo.channels - 1)];
  }
  for (int i = frames; i < n; ++i)
    left[i] = right[i] = 0.0;
  return frames;
}

SoundFileWriter::SoundFileWriter(const std::string& path, int sampleRate)
    : mPath(path), mReplacement(std::make_unique<ReplacementFile>(path))
{
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  mFile = sf_open_fd(mReplacement->Descriptor(), SFM_WRITE, &info, SF_FALSE);
  if (!mFile) throw RenderError("cannot write \"" + path + "\": " + sf_strerror(nullptr));
}

SoundFileWriter::~SoundFileWriter()
{
  if (mFile) sf_close(mFile);
}

void SoundFileWriter::Write(const double* left, const double* right, int n)
{
  mInterleaved.resize(static_cast<size_t>(n) * 2);
  for (int i = 0; i < n; ++i)
  {
    // The engine's results are single precision already, so this conversion loses nothing.
    mInterleaved[static_cast<size_t>(2 * i)] = static_cast<float>(left[i]);
    mInterleaved[static_cast<size_t>(2 * i + 1)] = static_cast<float>(right[i]);
  }
  if (sf_writef_float(mFile, mInterleaved.data(), n) != n)
    throw RenderError("writing \"" + mPath + "\" failed: " + sf_strerror(mFile));
}

void SoundFileWriter::Commit()
{
  const int closeError = sf_close(mFile);
  mFile = nullptr;
  if (closeError != 0) throw RenderError("cannot write \"" + mPath + "\": " + sf_error_number(closeError));
  mReplacement->Commit();
}
