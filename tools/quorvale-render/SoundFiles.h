#pragma once

#include <sndfile.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class OutputFile;

/** A sound file read block by block as a stereo pair; a mono file gives the same samples on both sides. */
class SoundFileReader
{
public:
  /** Throws RenderError when the file cannot be read or has more than two channels. */
  explicit SoundFileReader(const std::string& path);
  ~SoundFileReader();
  SoundFileReader(const SoundFileReader&) = delete;
  SoundFileReader& operator=(const SoundFileReader&) = delete;

  int SampleRate() const { return mInfo.samplerate; }
  int Channels() const { return mInfo.channels; }
  sf_count_t Frames() const { return mInfo.frames; }
  const std::string& Path() const { return mPath; }

  /** Reads up to n frames into left and right; past the end the rest is silence. Returns the frames read. */
  int Read(double* left, double* right, int n);

private:
  std::string mPath;
  SF_INFO mInfo{};
  SNDFILE* mFile = nullptr;
  std::vector<double> mInterleaved;
};

/** A stereo 32-bit float WAV file, written through an OutputFile: a file is written under a temporary name
 * and put in place by Commit(), so a failed or interrupted render leaves no partial file and the file that
 * was there before untouched; a device or FIFO is written in place. The header is the one readers expect of
 * floating-point samples: an 18-byte format chunk followed by a fact chunk. */
class SoundFileWriter
{
public:
  /** expectedFrames goes into the header of an output that cannot be rewound (a FIFO); any other output's
   * header gets the frames written. Throws RenderError when the file cannot be created. */
  SoundFileWriter(const std::string& path, int sampleRate, int64_t expectedFrames);
  ~SoundFileWriter();
  SoundFileWriter(const SoundFileWriter&) = delete;
  SoundFileWriter& operator=(const SoundFileWriter&) = delete;

  void Write(const double* left, const double* right, int n);
  void Commit();

private:
  void Flush();

  std::unique_ptr<OutputFile> mOutput;
  int mSampleRate;
  int64_t mFrames = 0;
  std::vector<unsigned char> mPending;
};
