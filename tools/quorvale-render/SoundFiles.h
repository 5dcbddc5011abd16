#pragma once

#include <sndfile.h>

#include <memory>
#include <string>
#include <vector>

class ReplacementFile;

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

/** A 32-bit float WAV file written under a temporary name and put in place by Commit(); a writer that is
 * never committed removes what it wrote, so a failed or interrupted render leaves no partial file and the
 * file that was there before untouched. */
class SoundFileWriter
{
public:
  /** Throws RenderError when the file cannot be created. */
  SoundFileWriter(const std::string& path, int sampleRate);
  ~SoundFileWriter();
  SoundFileWriter(const SoundFileWriter&) = delete;
  SoundFileWriter& operator=(const SoundFileWriter&) = delete;

  void Write(const double* left, const double* right, int n);
  void Commit();

private:
  std::string mPath;
  std::unique_ptr<ReplacementFile> mReplacement;
  SNDFILE* mFile = nullptr;
  std::vector<float> mInterleaved;
};
